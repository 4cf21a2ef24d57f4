#!/usr/bin/env bash
# A seeded run of one-byte damages over the metadata of a volume image, each
# damaged copy copied whole by the console tool (modern mode) and judged
# against the copy of the undamaged image:
#   same      exit 0, the same files, bytes and output
#   reported  exit 1 with a message on standard error
#   WRONG     exit 0 with other files, bytes or output
#   BAD       any other end: a crash, a hang (60 s), exit 1 without a message
# The damages are those of tests/ext2/damage_plan.cpp over the structures
# tests/ext2/locate_metadata.sh finds (superblock, descriptors, inodes, extent
# nodes, directory blocks), so a seed gives the same run on every machine.
# Usage: tools/damage/damage_run.sh [-j JOBS] [-k KEEP_DIR] BUILD_DIR IMAGE SEED COUNT
#   BUILD_DIR  a native build with fennrook-cli and damage_plan
#   KEEP_DIR   receives the damaged images of every WRONG and BAD case, and of
#              the first reported case of each kind, as KIND-OFFSET-VALUE.img
# Prints one line per case, then the counts.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
jobs=4
keep=""
while getopts "j:k:" option; do
  case "$option" in
    j) jobs="$OPTARG" ;;
    k) keep="$OPTARG" ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -eq 4 ] || { sed -n 's/^# Usage: //p' "$0" >&2; exit 2; }
build="$(cd "$1" && pwd)"
image="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"
seed="$3"
count="$4"
[ -x "$build/cli/fennrook-cli" ] && [ -x "$build/tools/damage/damage_plan" ] ||
  { echo "damage_run: build fennrook-cli and damage_plan in $build" >&2; exit 2; }
[ -z "$keep" ] || mkdir -p "$keep"
export keep
export work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Copies, so that a rebuild during the run changes nothing.
cp "$build/cli/fennrook-cli" "$build/tools/damage/damage_plan" "$work/"
export cli="$work/fennrook-cli"
plan="$work/damage_plan"

# The tree a copy leaves, with the bytes of each file.
manifest() {  # dir
  (cd "$1" && find . -mindepth 1 -printf '%p\t%y\t%s\t%m\t%T@\t%l\n' | sort && find . -type f -exec sha256sum {} + | sort -k2)
}
export -f manifest

copy_of() {  # image dir: the copy's exit code; its output in dir.out, dir.err
  mkdir -p "$2"
  local rc=0
  timeout 60 "$cli" -i "$1" copy --overwrite=none "$2" Harddisk0_Partition1 > "$2.out" 2> "$2.err" < /dev/null || rc=$?
  echo "$rc"
}
export -f copy_of

bash "$root/tests/ext2/locate_metadata.sh" "$image" > "$work/table"
[ "$(copy_of "$image" "$work/intact")" = 0 ] || { echo "damage_run: the undamaged image does not copy" >&2; exit 1; }
manifest "$work/intact" > "$work/intact.manifest"
cp "$work/intact.out" "$work/intact.stdout"
export image

run_case() {  # index kind offset value
  local n="$1" kind="$2" offset="$3" value="$4" dir="$work/case$1" outcome
  cp --sparse=always "$image" "$dir.img"
  printf "$(printf '\\x%02x' "$value")" | dd of="$dir.img" bs=1 seek="$offset" conv=notrunc status=none
  local rc
  rc=$(copy_of "$dir.img" "$dir")
  if [ "$rc" = 0 ]; then
    if [ "$(manifest "$dir")" = "$(cat "$work/intact.manifest")" ] && cmp -s "$dir.out" "$work/intact.stdout"; then
      outcome=same
    else
      outcome=WRONG
    fi
  elif [ "$rc" = 1 ] && [ -s "$dir.err" ]; then
    outcome=reported
  else
    outcome=BAD
  fi
  local kept="$keep/$kind-$offset-$value.img"
  if [ -n "$keep" ]; then
    case "$outcome" in
      WRONG | BAD) cp "$dir.img" "$kept" ;;
      reported) mkdir "$keep/.first-$kind" 2>/dev/null && cp "$dir.img" "$kept" ;;
    esac
  fi
  printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$n" "$kind" "$offset" "$value" "$outcome" "$(head -c 200 "$dir.err" | tr '\n\t' '  ')"
  rm -rf "$dir" "$dir.img" "$dir.out" "$dir.err"
}
export -f run_case

"$plan" "$image" "$work/table" "$seed" "$count" | awk '{ print NR, $1, $2, $3 }' |
  xargs -P "$jobs" -n 4 bash -c 'run_case "$@"' _ | sort -n > "$work/results"
[ -z "$keep" ] || rmdir "$keep"/.first-* 2>/dev/null || true
cat "$work/results"
echo
awk -F'\t' '{ n[$5]++; total++ } END {
  printf "%d cases: %d same, %d reported, %d WRONG, %d BAD\n", total, n["same"], n["reported"], n["WRONG"], n["BAD"] }' "$work/results"
