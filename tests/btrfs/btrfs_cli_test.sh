#!/usr/bin/env bash
# fennrook-cli on the Btrfs fixtures, against the kernel's read-only mount
# (subvolid=5) that made their manifests: ls of the top level in its order,
# stat, cat, and copy of whole volumes (compare_copy.py); a volume over several
# devices shown once and copied from all of them, or from those left when one
# is missing where a copy is kept; a damaged data block refused by name.
# Usage: btrfs_cli_test.sh CLI IMAGES RAID_IMAGES WORK_DIR [EMULATOR...]
set -uo pipefail
cli="$1"
images="$2"
raid="$3"
work="$4"
shift 4
emulator=("$@")
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../support/script_checks.sh"
require_fixture "$images"
require_fixture "$raid"
rm -rf "$work" && mkdir -p "$work" && cd "$work"

volume=Harddisk0_Partition1
ref_of() {  # fixture-folder name path: the reference bytes of path
  printf '%s/%s.ref/%s' "$1" "$2" "$(awk -F'\t' -v p="$3" '$1 == p { print $8 }' "$1/$2.manifest")"
}
for name in rootdir xxhash zstd lzo; do
  img="$(native_path "$images/$name.img")"
  run -i "$img" ls --tsv "$volume"
  check_eq "$name: ls of the top level" "$(awk -F'\t' 'index($1, "/") == 0 { print $1 }' "$images/$name.manifest")" \
    "$(cut -f6 out)"
  run -i "$img" cat "$volume/sub/deeper/nested"
  cmp -s out.raw "$(ref_of "$images" "$name" sub/deeper/nested)" || fail "$name: cat of sub/deeper/nested"
  rm -rf copy && mkdir copy
  run -i "$img" copy "$(native_path "$work/copy")" "$volume" < /dev/null
  check_eq "$name: copy's exit code (links left out)" 3 "$rc"
  python3 "$here/compare_copy.py" "$images/$name.manifest" "$images/$name.ref" "copy/$volume" ||
    fail "$name: the copy differs from the mount"
done

run -i "$(native_path "$images/zstd.img")" stat "$volume/home-snapshot/doomed"
check_eq "stat of a file only a snapshot keeps" 0 "$rc"
grep -q "24" out || fail "stat names its size: $(cat out)"

# An fsync log left in place is not replayed: the copy finishes with what the
# trees hold, says so naming the volume, and ends with exit code 3.
rm -rf copy && mkdir copy
run -i "$(native_path "$images/log.img")" copy "$(native_path "$work/copy")" "$volume" < /dev/null
check_eq "copy of a volume with an fsync log: exit code" 3 "$rc"
grep -q "$volume: the Btrfs volume .*fsync log that is not replayed" err ||
  fail "the log is not told, naming the volume: $(cat err)"
check_eq "the committed file is copied" "before" "$(cat "copy/$volume/before" 2>&1)"
run -i "$(native_path "$images/log.img")" ls "$volume"
check_eq "ls of a volume with an fsync log: exit code" 3 "$rc"

# One volume over two devices: shown on the first, the second named as its member.
one="$(native_path "$raid/raid1.1.img")"
two="$(native_path "$raid/raid1.2.img")"
run -i "$one" -i "$two" ls
check_eq "raid1 ls" 0 "$rc"
for members in "$one $two" "$one" "$two"; do
  args=()
  for m in $members; do args+=(-i "$m"); done
  rm -rf copy && mkdir copy
  run "${args[@]}" copy "$(native_path "$work/copy")" "$volume" < /dev/null
  check_eq "raid1 copy from [$members]: exit code" 0 "$rc"
  python3 "$here/compare_copy.py" "$raid/raid1.manifest" "$raid/raid1.ref" "copy/$volume" ||
    fail "raid1 copy from [$members] differs from the mount"
done
# RAID6 with two of its four devices missing: rebuilt from P and Q.
rm -rf copy && mkdir copy
run -i "$(native_path "$raid/raid6.2.img")" -i "$(native_path "$raid/raid6.4.img")" copy "$(native_path "$work/copy")" "$volume" < /dev/null
check_eq "raid6 copy without devices 1 and 3: exit code" 0 "$rc"
for lost in 1 3; do
  grep -q "device $lost of the Btrfs volume 'raid6' .* is missing" err || fail "device $lost is not named missing: $(cat err)"
done
python3 "$here/compare_copy.py" "$raid/raid6.manifest" "$raid/raid6.ref" "copy/$volume" ||
  fail "raid6 copy without devices 1 and 3 differs from the mount"
# Which tree blocks lie on the missing device depends on where the kernel put
# them, so the listing may work; the striped file's data always spans both.
rm -rf copy && mkdir copy
run -i "$(native_path "$raid/raid0.1.img")" copy "$(native_path "$work/copy")" "$volume" < /dev/null
[ "$rc" -ne 0 ] || fail "raid0 without its second device is read"

# A damaged data block of a file: refused by name, never other bytes.
cp --sparse=always "$images/single.img" damaged.img
offset=$(python3 - "$(ref_of "$images" single sub/deeper/nested)" damaged.img <<'PY'
import sys
needle = open(sys.argv[1], "rb").read()[:4096]
data = open(sys.argv[2], "rb").read()
print(data.find(needle))
PY
)
[ "$offset" -gt 0 ] || fail "the file's data was not found in the image"
printf '\x00' | dd of=damaged.img bs=1 seek=$((offset + 100)) conv=notrunc status=none
run -i "$(native_path "$work/damaged.img")" cat "$volume/sub/deeper/nested"
[ "$rc" -ne 0 ] || fail "a damaged file is read with exit code 0"
grep -q "nested" err || fail "the damaged file is not named: $(cat err)"

[ "$failures" -eq 0 ] && echo "btrfs cli: all passed"
exit $((failures > 0))
