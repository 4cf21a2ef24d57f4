#!/usr/bin/env bash
# fennrook-cli find on a volume mke2fs made from a tree of mixed-case and
# non-ASCII names: the same set as find -iname on its read-only loop mount, for
# words, wildcards and several words; --tsv as ls --tsv plus the path; names
# escaped as ls escapes them; a damaged folder named and the rest searched.
# Usage: find_cli_test.sh CLI WORK_DIR [EMULATOR...]
set -uo pipefail
cli="$1"
work="$2"
shift 2
emulator=("$@")
source "$(cd "$(dirname "$0")" && pwd)/../support/script_checks.sh"
export WINEDEBUG="${WINEDEBUG:--all}" TZ=UTC0 LC_ALL=C.UTF-8
rm -rf "$work"
mkdir -p "$work/tree" "$work/mnt"
cd "$work"
mnt="$work/mnt"
trap 'umount "$mnt" 2>/dev/null' EXIT

# ---------------------------------------------------------------- the tree
(
  cd tree
  mkdir -p docs/Reports/2020 docs/archive "Ünïcode ordner" deep/a/b/c/d/e many
  for f in Report.txt ANNUAL_REPORT.pdf annual-summary.pdf notes.TXT report; do printf '%s\n' "$f" > "docs/$f"; done
  printf 'q\n' > docs/Reports/2020/q1-report.xlsx
  printf 'q\n' > docs/Reports/2020/Q2.txt
  printf 'a\n' > docs/archive/old_reports.tar
  printf 'u\n' > "Ünïcode ordner/Bericht-report-ÄÖÜ.txt"
  printf 'u\n' > "Ünïcode ordner/日本語レポートreport.md"
  printf 'u\n' > "Ünïcode ordner/café.txt"
  printf 'd\n' > deep/a/b/c/d/e/DeepReport
  ln -s docs deep/report-link   # not followed
  ln -s /nowhere dangling-REPORT
  mkfifo report.fifo
  for i in $(seq 1 120); do : > "many/file-with-a-long-name-$i"; done
  : > many/many-report
)
mke2fs -q -F -t ext4 -b 1024 -d tree tree.img 8192 >/dev/null
mount -o loop,ro tree.img "$mnt" || { fail "loop mount of tree.img"; exit 1; }
image=$(native_path "$work/tree.img")
P=Harddisk0_Partition1

run_find() {  # IMAGE_PATH ARGS...: stdout in out, stderr in err, code in rc
  local img="$1"
  shift
  "${emulator[@]}" "$cli" -i "$img" find "$@" > out.raw 2> err.raw
  rc=$?
  tr -d '\r' < err.raw > err
  cp out.raw out
}
# What find gives on the mount, as item paths, sorted.
expected() {  # DIR FIND_TESTS...
  local dir="$1"
  shift
  find "$mnt$dir" -mindepth 1 "$@" | sed "s|^$mnt|$P|" | LC_ALL=C sort
}

# fennrook's words | find's tests | the folder below the volume's root
while IFS='|' read -r words tests dir; do
  read -ra word_array <<< "$words"
  read -ra test_array <<< "$tests"
  run_find "$image" "$P$dir" "${word_array[@]}"
  got=$(LC_ALL=C sort out)
  want=$(expected "$dir" "${test_array[@]}")
  [ "$rc" -eq 0 ] || fail "find $words in '$dir': rc=$rc, $(cat err)"
  [ -n "$want" ] || fail "find $words in '$dir': the reference found nothing"
  check_eq "find $words in '$dir'" "$want" "$got"
done <<'CASES'
report|-iname *report*|
REPORT|-iname *report*|/docs
*.txt|-iname *.txt|
*.TXT|-iname *.txt|/docs
q?-*|-iname q?-*|
annual report|-iname *annual* -iname *report*|
ünïcode|-iname *ünïcode*|
*report* *.txt|-iname *report* -iname *.txt|
CASES

# Accents as typed: cafe finds no café, café finds it.
run_find "$image" "$P" cafe
check_eq "cafe finds no café" "0:" "$rc:$(cat out)"
run_find "$image" "$P" CAFÉ
check_eq "CAFÉ finds café" "0:$P/Ünïcode ordner/café.txt" "$rc:$(cat out)"

# No match still ran: exit 0, nothing printed.
run_find "$image" "$P" no-such-name-anywhere
check_eq "no match" "0::" "$rc:$(cat out):$(cat err)"

# --tsv: ls --tsv's fields of the item, then its path.
"${emulator[@]}" "$cli" -i "$image" ls --tsv "$P/docs" > ls.raw 2>/dev/null
want=$(grep -P '\tReport\.txt$' ls.raw)$'\t'"$P/docs/Report.txt"
run_find "$image" --tsv "$P/docs" 'report.txt'
check_eq "--tsv row" "$want" "$(cat out)"

# Names with an escape byte, and a backslash that reads as an escape, written as ls writes them.
cp tree.img odd.img
printf 'cd docs\nln Report.txt "esc\033 report"\nln Report.txt back\\x41report\n' |
  debugfs -w -f - odd.img >/dev/null 2>&1
run_find "$(native_path "$work/odd.img")" "$P/docs" 'esc'
check_eq "escape byte escaped" "0:$P/docs/esc\\x1b report" "$rc:$(cat out)"
run_find "$(native_path "$work/odd.img")" "$P/docs" 'back*'
check_eq "backslash escaped" "0:$P/docs/back\\\\x41report" "$rc:$(cat out)"
"${emulator[@]}" "$cli" -i "$(native_path "$work/odd.img")" ls "$P/docs" > ls.raw 2>/dev/null
grep -qF 'back\\x41report ' ls.raw && grep -qF 'esc\x1b report ' ls.raw || fail "ls writes the names otherwise: $(cat ls.raw)"

# A damaged folder: named on stderr, exit 1, every other match still printed.
cp tree.img damaged.img
block=$(debugfs -R "blocks /many" tree.img 2>/dev/null | awk '{print $2}')
dd if=/dev/zero of=damaged.img bs=1024 seek="$block" count=1 conv=notrunc status=none
run_find "$(native_path "$work/damaged.img")" "$P" report
[ "$rc" -eq 1 ] || fail "damaged folder: rc=$rc"
grep -q "reading folder '$P/many'" err || fail "damaged folder not named: $(cat err)"
got=$(LC_ALL=C sort out)
want=$(expected "" -iname '*report*' -not -path '*/many/*')
check_eq "the rest still searched" "$want" "$got"

# Usage errors come before anything is read.
run_find "$image" "$P"
[ "$rc" -eq 2 ] || fail "no PATTERN: rc=$rc"
run_find "$image" "$P" "   "
[ "$rc" -eq 2 ] || fail "blank PATTERN: rc=$rc"
run_find "$image" "$P/missing" report
[ "$rc" -eq 1 ] && grep -q "missing" err || fail "missing ITEM: rc=$rc, $(cat err)"

[ "$failures" -eq 0 ] || { echo "$failures failure(s)" >&2; exit 1; }
echo "find: all cases passed"
