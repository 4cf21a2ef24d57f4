#!/usr/bin/env bash
# fennrook-cli copy end to end on the copy fixture's images: the copied tree
# against its source, the overwrite choices, reported errors, Ctrl+C, exit codes.
# Usage: copy_cli_test.sh CLI IMAGES_DIR WORK_DIR [EMULATOR...]   (EMULATOR: wine)
set -uo pipefail
cli="$1"
images="$2"
work="$3"
shift 3
emulator=("$@")

rm -rf "$work"
mkdir -p "$work"
cd "$work"

failures=0
fail() { printf 'FAIL: %s\n' "$*" >&2; failures=$((failures + 1)); }
check_eq() {  # NAME EXPECTED ACTUAL
  [ "$2" == "$3" ] || fail "$1: expected [$2], got [$3]"
}

native_path() {
  if [ ${#emulator[@]} -gt 0 ]; then winepath -w "$1" 2>/dev/null; else printf '%s' "$1"; fi
}
# run ARGS... < input: stderr in err (line ends made \n), exit code in rc.
run() {
  "${emulator[@]}" "$cli" "$@" > out.raw 2> err.raw
  rc=$?
  tr -d '\r' < err.raw > err
}
tree_1k=$(native_path "$images/tree_1k.img")
tree_4k=$(native_path "$images/tree_4k.img")
tree_ext4=$(native_path "$images/tree_ext4.img")
hostile=$(native_path "$images/hostile.img")
P=Harddisk0_Partition1

# What a copy of a source directory must give: directories and regular files
# (no links, no fifos) with sizes and modification times, ':' made '_'.
listing() {  # DIR
  (cd "$1" && find . -mindepth 1 \( -type f -o -type d \) -printf '%y %s %T@ %P\n' | sed 's/ [0-9]*\.[0-9]* / /' |
    awk '$1 == "d" { $2 = "-" } { print }' | LC_ALL=C sort -k4)
}
listing_with_times() {  # DIR
  (cd "$1" && find . -mindepth 1 -type f -printf '%T@ %P\n' | sed 's/\.[0-9]* / /' | LC_ALL=C sort -k2)
}
mapped() { tr ':' '_'; }

# ---------------------------------------------------------------- whole partitions
for image in tree_1k tree_4k tree_ext4; do
  rm -rf out && mkdir out
  run -i "${!image}" copy out "$P" < /dev/null
  check_eq "$image: exit code" 0 "$rc"
  check_eq "$image: plain lines without a terminal" \
    "$(printf 'Prepare file list...\nMakeing directory tree...\nCopying files...')" "$(cat err)"
  for part in top answers progress; do
    check_eq "$image: $part listing" "$(listing "$images/tree/$part" | mapped)" "$(listing "out/$P/$part")"
    check_eq "$image: $part times" "$(listing_with_times "$images/tree/$part" | mapped)" \
      "$(listing_with_times "out/$P/$part")"
    while IFS= read -r file; do
      cmp -s "$images/tree/$part/$file" "out/$P/$part/$(printf '%s' "$file" | mapped)" ||
        fail "$image: content of $part/$file"
    done < <(cd "$images/tree/$part" && find . -type f -printf '%P\n')
  done
  if [ "$image" == tree_ext4 ]; then
    check_eq "$image: the partition folder" "answers lost+found progress top wide" "$(ls "out/$P" | xargs)"
    check_eq "$image: a time past 2038" 4107819967 "$(stat -c %Y "out/$P/wide/future.txt")"
  else
    check_eq "$image: the partition folder" "answers lost+found progress top" "$(ls "out/$P" | xargs)"
  fi
done

# ---------------------------------------------------------------- existing targets
prepare_existing() {
  rm -rf out && mkdir -p out/answers
  printf 'old\n' > out/answers/f2
  printf 'old\n' > out/answers/f4
}
state_of_answers() {  # one word per file: new, old or none
  local f words=()
  for f in f1 f2 f3 f4 f5; do
    if [ ! -e "out/answers/$f" ]; then words+=(none)
    elif [ "$(cat "out/answers/$f")" == old ]; then words+=(old)
    else words+=(new); fi
  done
  printf '%s' "${words[*]}"
}
# option, typed answers, expected states, expected questions
while IFS='|' read -r option typed expected questions; do
  prepare_existing
  if [ -n "$option" ]; then
    printf "$typed" | run -i "$tree_1k" copy "$option" out "$P/answers"
  else
    printf "$typed" | run -i "$tree_1k" copy out "$P/answers"
  fi
  check_eq "${option:-default}/$typed: exit code" 0 "$rc"
  check_eq "${option:-default}/$typed: targets" "$expected" "$(state_of_answers)"
  check_eq "${option:-default}/$typed: questions" "$questions" "$(grep -c 'already exists' err)"
done <<'CASES'
|y\n|new old new old new|0
--overwrite=none||new old new old new|0
--overwrite=all||new new new new new|0
--overwrite=ask|y\nn\n|new new new old new|2
--overwrite=ask|maybe\nyes to all\n|new new new new new|2
--overwrite=ask|l\n|new old new old new|1
--overwrite=ask|b\n|new old none old none|1
--overwrite=ask||new old none old none|1
CASES

# ---------------------------------------------------------------- reported errors
rm -rf out && mkdir out
run -i "$hostile" copy out "$P/cycle" "$P/mended/con" < /dev/null
check_eq "cycle: exit code" 1 "$rc"
grep -q "is met again, its directories form a cycle, may be your filesystem corrupt.' occured while scaning directory '\\\\cycle\\\\inner\\\\loop'." err ||
  fail "cycle: message: $(cat err)"
check_eq "cycle: the copy goes on" "con_ cycle/inner/file.txt" "$(cd out && find . -type f -printf '%P\n' | LC_ALL=C sort | xargs)"

rm -rf out && mkdir out
run -i "$tree_1k" copy out "$P/top/small.txt" "$P/no/such" "$P/top/epoch.txt" < /dev/null
check_eq "missing item: exit code" 1 "$rc"
grep -q "No such item '$P/no/such'" err || fail "missing item: message: $(cat err)"
check_eq "missing item: the others are copied" "epoch.txt small.txt" "$(ls out | xargs)"

# ---------------------------------------------------------------- usage and target
while IFS='|' read -r args code; do
  # shellcheck disable=SC2086
  run -i "$tree_1k" copy $args < /dev/null
  check_eq "copy $args: exit code" "$code" "$rc"
done <<'CASES'
|2
out|2
--overwrite=some out Harddisk0_Partition1|2
--force out Harddisk0_Partition1|2
not_a_folder Harddisk0_Partition1/top|1
CASES
[ -e not_a_folder ] && fail "a missing target folder is made"

# ---------------------------------------------------------------- Ctrl+C
# At the question about f2: f1 is copied, f2 stays, nothing after it is made.
if [ ${#emulator[@]} -eq 0 ]; then
  prepare_existing
  rm -f answers.fifo && mkfifo answers.fifo
  "$cli" -i "$tree_1k" copy --overwrite=ask out "$P/answers" < answers.fifo 2> err &
  pid=$!
  exec 7> answers.fifo
  for _ in $(seq 100); do grep -q 'already exists' err && break; sleep 0.05; done
  kill -INT "$pid"
  wait "$pid"
  rc=$?
  exec 7>&-
  check_eq "Ctrl+C: exit code" 130 "$rc"
  check_eq "Ctrl+C: a cancel, not the end of the process" "Copy cancelled" "$(tail -n 1 err)"
  check_eq "Ctrl+C: targets" "new old none old none" "$(state_of_answers)"
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "all copy command checks passed"
