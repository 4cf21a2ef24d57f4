#!/usr/bin/env bash
# fennrook-cli copy in modern mode of real trees, as a new user would try it:
# /etc and /usr/share/doc (snapshots, so that nothing changes under the test)
# made into ext2 images, copied out, and compared with the snapshots by
# compare_copied_tree.py: the documented name mapping, a distinct name for each
# name that meets another (one report line each), every link, fifo, socket and
# device counted in the closing line, contents and times of files and folders.
# Usage: real_trees_test.sh CLI WORK_DIR [EMULATOR...]   (EMULATOR: wine)
set -euo pipefail
cli="$1"
work="$2"
shift 2
emulator=("$@")
here="$(cd "$(dirname "$0")" && pwd)"

source "$here/../support/script_checks.sh"
# Windows reads names that are not UTF-8 in its ANSI code page, 1252 under Wine here.
codepage=()
[ ${#emulator[@]} -gt 0 ] && codepage=(--ansi-codepage cp1252)

failures=0
for source in /etc /usr/share/doc; do
  [ -d "$source" ] || continue
  name="$(basename "$source")"
  rm -rf "$work/$name" && mkdir -p "$work/$name/out"
  snapshot="$work/$name/tree"
  cp -a "$source" "$snapshot"
  kb=$(du -sk "$snapshot" | cut -f1)
  count=$(find "$snapshot" | wc -l)
  mke2fs -q -F -t ext2 -I 128 -N $((count * 2 + 1000)) -d "$snapshot" "$work/$name/image.img" \
    "$((kb * 3 / 2 / 1024 + 32))M" > /dev/null 2>&1
  status=0
  "${emulator[@]}" "$cli" -i "$(native_path "$work/$name/image.img")" copy "$(native_path "$work/$name/out")" \
    Harddisk0_Partition1 < /dev/null > /dev/null 2> "$work/$name/err.raw" || status=$?
  tr -d '\r' < "$work/$name/err.raw" > "$work/$name/err"
  printf '%s: exit code %s; ' "$source" "$status"
  python3 "$here/compare_copied_tree.py" "$snapshot" "$work/$name/out/Harddisk0_Partition1" "$work/$name/err" \
    "${codepage[@]}" || failures=$((failures + 1))
  # A report of items left out (links, devices) or names mapped ends in 3.
  changed=$(find "$snapshot" -mindepth 1 \( ! -type f ! -type d -o -name '*[:<>"|?*\\]*' \) -print -quit)
  expected=0
  [ -n "$changed" ] && expected=3
  [ "$status" -eq "$expected" ] || { echo "FAIL: $source: exit code $status, expected $expected" >&2; failures=$((failures + 1)); }
  rm -rf "$work/$name"
done
[ "$failures" -eq 0 ] || { echo "$failures failure(s)" >&2; exit 1; }
echo "real trees copied as they are"
