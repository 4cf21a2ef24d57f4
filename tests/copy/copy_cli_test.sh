#!/usr/bin/env bash
# fennrook-cli copy end to end on the copy fixture's images: the copied tree
# against its source, the overwrite choices and when they are asked, how a
# copy ends (counts, Abort, the end of the input), reported errors, the
# progress line on a terminal, Ctrl+C, exit codes.
# Usage: copy_cli_test.sh CLI IMAGES_DIR WORK_DIR [EMULATOR...]   (EMULATOR: wine)
set -uo pipefail
cli="$1"
images="$2"
work="$3"
shift 3
emulator=("$@")
source "$(cd "$(dirname "$0")" && pwd)/../support/script_checks.sh"
require_fixture "$images"

rm -rf "$work"
mkdir -p "$work"
cd "$work"

# run ARGS... < input: stderr in err (line ends made \n), exit code in rc; stdout
# stays raw in out.raw (out is the copies' folder here).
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
# Classic says nothing of the link and the fifo it leaves out; modern tells them at the end.
for mode in classic modern; do
images_of_mode=(tree_1k tree_4k)
[ "$mode" == modern ] && images_of_mode+=(tree_ext4)
for image in "${images_of_mode[@]}"; do
  rm -rf out && mkdir out
  phases='Prepare file list...\nMakeing directory tree...\nCopying files...'
  if [ "$mode" == classic ]; then
    run --classic -i "${!image}" copy out "$P" < /dev/null
  else
    run -i "${!image}" copy out "$P" < /dev/null
    phases="$phases\\nNot copied: 1 link, 1 fifo"
  fi
  label="$image ($mode)"
  if [ "$mode" == classic ]; then
    check_eq "$label: exit code" 0 "$rc"
    check_eq "$label: plain lines without a terminal" "$(printf "$phases")" "$(cat err)"
  else
    # The link, the fifo and the names with ':' are in the report.
    check_eq "$label: exit code" 3 "$rc"
    check_eq "$label: plain lines without a terminal" "$(printf "$phases")" "$(head -n 4 err)"
    grep -qxF "  $P\top\link_to_small: a link to 'small.txt'" err || fail "$label: the link in the report: $(cat err)"
    grep -qxF "  $P\top\colon:name.txt: 'colon:name.txt' -> 'colon_name.txt'" err ||
      fail "$label: the mapped name in the report: $(cat err)"
  fi
  for part in top answers progress; do
    check_eq "$label: $part listing" "$(listing "$images/tree/$part" | mapped)" "$(listing "out/$P/$part")"
    check_eq "$label: $part times" "$(listing_with_times "$images/tree/$part" | mapped)" \
      "$(listing_with_times "out/$P/$part")"
    while IFS= read -r file; do
      cmp -s "$images/tree/$part/$file" "out/$P/$part/$(printf '%s' "$file" | mapped)" ||
        fail "$label: content of $part/$file"
    done < <(cd "$images/tree/$part" && find . -type f -printf '%P\n')
  done
  if [ "$image" == tree_ext4 ]; then
    check_eq "$label: the partition folder" "answers lost+found progress top wide" "$(ls "out/$P" | xargs)"
    check_eq "$label: a time past 2038" 4107819967 "$(stat -c %Y "out/$P/wide/future.txt")"
  else
    check_eq "$label: the partition folder" "answers lost+found progress top" "$(ls "out/$P" | xargs)"
  fi
done
done

# ---------------------------------------------------------------- Unicode target folders
# The tool takes its arguments as UTF-8 (on Windows from the wide command line);
# a classic copy hands its folder to the ANSI calls in the ANSI code page, which
# has 'ä' but not '日本'.
for mode in classic modern; do
  rm -rf out_* && mkdir out_ä out_日本
  flags=()
  [ "$mode" == classic ] && flags=(--classic)
  LC_ALL=C.UTF-8 run "${flags[@]}" -i "$tree_1k" copy out_ä "$P/top/small.txt" < /dev/null
  check_eq "folder out_ä ($mode): exit code" 0 "$rc"
  check_eq "folder out_ä ($mode): the file" hello "$(cat out_ä/small.txt 2>/dev/null)"
done
LC_ALL=C.UTF-8 run -i "$tree_1k" copy out_日本 "$P/top/small.txt" < /dev/null
check_eq "folder out_日本: exit code" 0 "$rc"
check_eq "folder out_日本: the file" hello "$(cat out_日本/small.txt 2>/dev/null)"
rm -rf out_*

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
# The lines that end a copy: the counts and why it ended early, ';' between.
summary_of() { grep -aE 'skipped because|^Copy (aborted|cancelled|ended)|not reached$' err | paste -sd ';'; }
# option, typed answers (from a pipe: no terminal), expected states, expected
# questions, exit code, summary
while IFS='|' read -r option typed expected questions code summary; do
  prepare_existing
  what="${option:-default}/$typed"
  # Not through a pipe: run must set rc in this shell.
  if [ -n "$option" ]; then
    run -i "$tree_1k" copy "$option" out "$P/answers" < <(printf "$typed")
  else
    run -i "$tree_1k" copy out "$P/answers" < <(printf "$typed")
  fi
  check_eq "$what: exit code" "$code" "$rc"
  check_eq "$what: targets" "$expected" "$(state_of_answers)"
  check_eq "$what: questions" "$questions" "$(grep -c 'already exists' err)"
  check_eq "$what: summary" "$summary" "$(summary_of)"
done <<'CASES'
|y\n|new old new old new|0|3|2 files skipped because they existed
||new old new old new|0|3|2 files skipped because they existed
--overwrite=none||new old new old new|0|3|2 files skipped because they existed
--overwrite=all||new new new new new|0|0|
--overwrite=ask|y\nn\n|new new new old new|2|3|1 file skipped because it existed
--overwrite=ask|maybe\nyes to all\n|new new new new new|2|0|
--overwrite=ask|l\n|new old new old new|1|3|2 files skipped because they existed
--overwrite=ask|b\n|new old none old none|1|1|Copy aborted;4 items not reached
--overwrite=ask||new old none old none|1|1|Copy aborted: the input ended before an answer;4 items not reached
--overwrite=ask|n\n|new old new old none|2|1|1 file skipped because it existed;Copy aborted: the input ended before an answer;2 items not reached
CASES

# Standard input from the null device is no terminal either (the C runtime on
# Windows counts it as one): nothing is asked, the existing files are kept.
prepare_existing
run -i "$tree_1k" copy out "$P/answers" < /dev/null
check_eq "from /dev/null: exit code" 3 "$rc"
check_eq "from /dev/null: nothing asked" 0 "$(grep -c 'already exists' err)"
check_eq "from /dev/null: targets" "new old new old new" "$(state_of_answers)"
check_eq "from /dev/null: summary" "2 files skipped because they existed" "$(summary_of)"
prepare_existing
run -i "$tree_1k" copy --overwrite=ask out "$P/answers" < /dev/null
check_eq "--overwrite=ask from /dev/null: exit code" 1 "$rc"
check_eq "--overwrite=ask from /dev/null: summary" "Copy aborted: the input ended before an answer;4 items not reached" \
  "$(summary_of)"

# On a terminal (standard input and error) the tool asks by default, and the
# progress line is redrawn in place without escape sequences of its own.
tty_text() {
  # Carriage returns split the redrawn states; what a console adds of its own
  # (Wine's draws with escape sequences) goes.
  sed -e 's/\x1b\[[0-9;?]*[A-Za-z]//g' tty.raw | tr '\r' '\n' > tty
}
on_terminal() {  # ARGS...: run with nothing typed; the terminal's output in tty
  local command
  command=$(printf '%q ' "${emulator[@]}" "$cli" "$@")
  timeout 60 script -qec "stty cols 80; $command" /dev/null < /dev/null > tty.raw 2>&1
  rc=$?
  tty_text
}
# Each answer is typed once its question shows, as a person would (Wine's
# console takes what was typed before it started as raw bytes), and ends in
# CR, as Enter sends it.
answering_on_terminal() {  # ANSWER... -- ARGS...
  local answers=() command pid n=0
  while [ "$1" != -- ]; do answers+=("$1"); shift; done
  shift
  command=$(printf '%q ' "${emulator[@]}" "$cli" "$@")
  rm -f keys.fifo && mkfifo keys.fifo
  : > tty.raw
  timeout 60 script -qec "stty cols 80; $command" /dev/null < keys.fifo > tty.raw 2>&1 &
  pid=$!
  exec 7> keys.fifo
  for answer in "${answers[@]}"; do
    n=$((n + 1))
    for _ in $(seq 300); do [ "$(grep -ao 'a\[b\]ort?' tty.raw | wc -l)" -ge "$n" ] && break; sleep 0.1; done
    printf '%s\r' "$answer" >&7
  done
  wait "$pid"
  rc=$?
  exec 7>&-
  tty_text
}
prepare_existing
answering_on_terminal n l -- -i "$tree_1k" copy out "$P/answers"
check_eq "on a terminal: exit code" 3 "$rc"
check_eq "on a terminal: asked by default" 2 "$(grep -ac 'already exists' tty)"
check_eq "on a terminal: targets" "new old new old new" "$(state_of_answers)"
grep -aqx '2 files skipped because they existed' tty || fail "on a terminal: no summary: $(cat -v tty)"
rm -rf out && mkdir out
on_terminal -i "$tree_1k" copy out "$P/top"
check_eq "progress on a terminal: exit code" 3 "$rc"
grep -aq '\[K' tty && fail "progress on a terminal: a raw escape sequence shows: $(grep -a '\[K' tty | head -3)"
if [ ${#emulator[@]} -eq 0 ]; then
  grep -aq $'\x1b' tty.raw && fail "progress on a terminal: escape sequences written: $(cat -v tty.raw | head -3)"
fi
grep -aq '^Copying files\.\.\. 100% ' tty || fail "progress on a terminal: no full line at the end: $(cat -v tty)"
too_wide=$(while IFS= read -r line; do [ "$(printf '%s' "$line" | wc -L)" -gt 79 ] && printf '%s\n' "$line"; done < tty)
check_eq "progress on a terminal: no line wider than the terminal" "" "$too_wide"
check_eq "progress on a terminal: the tree" "$(listing "$images/tree/top" | mapped)" "$(listing out/top)"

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

# ---------------------------------------------------------------- hostile names
# A name that would rewrite the terminal reaches no terminal raw: not in the
# report, not in stat, not in ls; in the report file it is escaped UTF-8 text.
terminal_name=$'\e]0;owned\a\e[2J\rOK all files copied'
terminal_item='\x1b]0;owned\x07\x1b[2J\x0dOK all files copied'
rm -rf out && mkdir out
run -i "$hostile" copy --report report.txt out "$P/terminal" < /dev/null
check_eq "terminal name: exit code (mapped)" 3 "$rc"
grep -aq $'\e' err && fail "terminal name: a raw escape in the messages: $(cat -v err)"
# The separator before an escape is doubled, as ls writes a backslash there.
grep -qF '  terminal\\'"$terminal_item: '$terminal_item' -> '_]0;owned__[2J_OK all files copied'" report.txt ||
  fail "terminal name: the report file: $(cat -v report.txt)"
check_eq "terminal name: the report file is what was printed" "$(sed -n '/^Copy report/,$p' err)" "$(cat report.txt)"
run -i "$hostile" stat "$P/terminal/$terminal_item" < /dev/null
check_eq "terminal name: stat exit code" 0 "$rc"
grep -aq $'\e' out.raw && fail "terminal name: stat prints it raw: $(cat -v out.raw)"
grep -qF "$terminal_item" out.raw || fail "terminal name: stat shows no escaped name: $(cat -v out.raw)"

# NUL inside a name: mapped before any call, in both modes; never a device or a shorter name.
for mode in classic modern; do
  rm -rf out && mkdir out
  flags=()
  [ "$mode" == classic ] && flags=(--classic)
  run "${flags[@]}" -i "$hostile" copy out "$P/crafted" < /dev/null
  check_eq "NUL names ($mode): the targets" ".._zz COM1_.txt CON_x NUL_x" "$(cd out/crafted && ls -A | LC_ALL=C sort | xargs)"
  check_eq "NUL names ($mode): contents" "CONZx" "$(cat out/crafted/CON_x 2>/dev/null)"
done

# Records named "." and ".." that are not the directory's own are listed, and named as damage.
run -i "$hostile" ls "$P/strays" < /dev/null
check_eq "stray records: ls exit code" 1 "$rc"
grep -q "Directory '$P/strays' holds a record named '\.\.' (inode [0-9]*) that is not its own" err ||
  fail "stray records: ls message: $(cat err)"
grep -qE '^\.\. ' out.raw || fail "stray records: ls lists no '..': $(cat out.raw)"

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
--jobs 0 out Harddisk0_Partition1|2
--jobs=x out Harddisk0_Partition1|2
--jobs 65 out Harddisk0_Partition1|2
--jobs|2
CASES
[ -e not_a_folder ] && fail "a missing target folder is made"
run --classic -i "$tree_1k" copy --jobs 4 out "$P" < /dev/null
check_eq "classic --jobs 4: exit code" 2 "$rc"
grep -q "a classic copy has one worker" err || fail "classic --jobs 4: message: $(cat err)"

# ---------------------------------------------------------------- writers and holes
# Any number of writers gives the same tree, with its times; holes stay holes.
many=$(native_path "$images/many_ext4.img")
for jobs in 1 3 8; do
  rm -rf out && mkdir out
  run -i "$many" copy --jobs "$jobs" out "$P" < /dev/null
  check_eq "many --jobs $jobs: exit code" 0 "$rc"
  check_eq "many --jobs $jobs: listing" "$(listing "$images/many")" "$(listing "out/$P" | grep -v lost+found)"
  check_eq "many --jobs $jobs: times" "$(listing_with_times "$images/many")" "$(listing_with_times "out/$P")"
  cmp -s <(cd "$images/many" && find . -type f -exec md5sum {} + | sort) \
    <(cd "out/$P" && find . -type f -exec md5sum {} + | sort) || fail "many --jobs $jobs: contents differ"
done
rm -rf out && mkdir out
run -i "$(native_path "$images/holes_1k.img")" copy --jobs=2 out "$P/far.bin" < /dev/null
check_eq "holes: exit code" 0 "$rc"
cmp -s "$images/holes/far.bin" out/far.bin || fail "holes: far.bin differs"
[ "$(stat -c %b out/far.bin)" -lt 2048 ] || fail "holes: far.bin takes $(stat -c %b out/far.bin) blocks of 512 bytes"
# mke2fs -d stores a file of nothing but holes as inline data, 60 bytes held:
# read on as a hole, as Linux reads it, it is copied as 3 MiB of zeros, a hole.
rm -rf out inline_tree && mkdir out inline_tree
truncate -s 3M inline_tree/all_hole
mke2fs -q -F -t ext4 -b 4096 -O inline_data,^has_journal -I 512 -d inline_tree inline_hole.img 128M >/dev/null 2>&1
debugfs -R "stat /all_hole" inline_hole.img 2>/dev/null | grep -q "Size of inline data: 60" ||
  fail "inline hole: mke2fs did not store the file as inline data"
run -i "$(native_path "$work/inline_hole.img")" copy out "$P/all_hole" < /dev/null
check_eq "inline hole: exit code" 0 "$rc"
cmp -s inline_tree/all_hole out/all_hole || fail "inline hole: all_hole is not 3 MiB of zeros"
[ "$(stat -c %b out/all_hole)" -lt 2048 ] || fail "inline hole: all_hole takes $(stat -c %b out/all_hole) blocks of 512 bytes"
rm -rf inline_tree inline_hole.img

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
  check_eq "Ctrl+C: a cancel, not the end of the process" "Copy cancelled;4 items not reached" "$(summary_of)"
  check_eq "Ctrl+C: targets" "new old none old none" "$(state_of_answers)"
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "all copy command checks passed"
