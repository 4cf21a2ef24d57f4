#!/usr/bin/env bash
# Partition tables made by sfdisk for the layout tests. Images are sparse.
set -euo pipefail
out="$1"
source "$(dirname "$0")/../support/fixture_output.sh"
fixture_output "$out"

make_disk() {  # name size-in-MiB sfdisk-script
  rm -f "$1"
  truncate -s "$2M" "$1"
  printf '%s\n' "$3" | sfdisk -q "$1" >/dev/null
}

# Partitions that start inside the extended one are logical.
make_disk fat_extended_two_linux.img 32 "label: dos
start=2048, size=4096, type=6
start=8192, size=40960, type=5
start=10240, size=4096, type=83
start=16384, size=4096, type=83"

make_disk no_linux.img 16 "label: dos
start=2048, size=8192, type=7
start=10240, size=4096, type=82"

# Three primaries, then logical partitions: the Linux one is number 5.
make_disk linux_is_number_5.img 32 "label: dos
start=2048, size=2048, type=6
start=4096, size=2048, type=6
start=6144, size=2048, type=6
start=8192, size=40960, type=5
size=2048, type=6
size=2048, type=83"

# Thirty logical partitions: four table entries each, 124 in all.
script="label: dos
start=2048, size=200000, type=5"
for i in $(seq 0 29); do script+=$'\n'"start=$((4096 + i * 4096)), size=2048, type=83"; done
make_disk thirty_logical.img 128 "$script"

# A partition that starts beyond 4 GiB, with a marker at its byte 512.
rm -f beyond_4g.img
truncate -s 6G beyond_4g.img
printf 'label: dos\nstart=9437184, size=2097152, type=83\n' | sfdisk -q beyond_4g.img >/dev/null
printf 'far-partition-sector-1' | dd of=beyond_4g.img bs=1 seek=$((9437184 * 512 + 512)) conv=notrunc status=none
# And one whose own offsets pass 4 GiB: marker at partition byte 4 GiB + 1 MiB.
rm -f big_partition.img
truncate -s 6G big_partition.img
printf 'label: dos\nstart=2048, size=11534336, type=83\n' | sfdisk -q big_partition.img >/dev/null
printf 'beyond-4-gib' | dd of=big_partition.img bs=1 seek=$((2048 * 512 + 4294967296 + 1048576)) conv=notrunc status=none
# GUID partition tables. Types by name: Linux data, basic data, EFI system, Linux swap.
linux=0FC63DAF-8483-4772-8E79-3D69D8477DE4
basic=EBD0A0A2-B9E5-4433-87C0-68B6B72699C7
efi=C12A7328-F81F-11D2-BA4B-00A0C93EC93B
swap=0657FD6D-A4AB-43C4-84E5-0933C84B4F4F
mark() {  # image byte-offset text
  printf '%s' "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

# Every kind of entry: only 2 (Linux data), 3 (basic data holding ext2) and
# 6 (Linux data) are Linux partitions. Markers at byte 512 of the Linux ones.
make_disk gpt_mixed.img 24 "label: gpt
label-id: 6F1E0A8C-3B5D-4E2F-9A71-2C4B8D6E0F13
start=2048, size=4096, type=$efi
start=6144, size=8192, type=$linux, name=\"root\"
start=14336, size=8192, type=$basic
start=22528, size=8192, type=$basic
start=30720, size=4096, type=$swap
start=34816, size=8192, type=$linux"
mke2fs -q -F -t ext2 -b 1024 -E offset=$((14336 * 512)) gpt_mixed.img 4096 >/dev/null
mark gpt_mixed.img $((6144 * 512 + 512)) gpt-partition-2
mark gpt_mixed.img $((34816 * 512 + 512)) gpt-partition-6

# Used entries in slots 1, 2 and 4, out of disk order; slots 0 and 3 empty.
make_disk gpt_gaps.img 16 "label: gpt
gpt_gaps.img2 : start=2048, size=2048, type=$linux
gpt_gaps.img3 : start=10240, size=2048, type=$basic
gpt_gaps.img5 : start=6144, size=2048, type=$linux"
mke2fs -q -F -t ext2 -b 1024 -E offset=$((10240 * 512)) gpt_gaps.img 1024 >/dev/null

# A small table for the damage cases, which copy it: 2048 sectors, the usable
# ones 34 to 2014, three entries.
rm -f gpt_small.img
truncate -s 1M gpt_small.img
printf '%s\n' "label: gpt" "label-id: 0A1B2C3D-4E5F-4607-8899-AABBCCDDEEFF" \
  "start=40, size=100, type=$linux" "start=140, size=100, type=$efi" "start=240, size=100, type=$linux" |
  sfdisk -q gpt_small.img >/dev/null

# More entries than the first extended layout request has room for.
script="label: gpt
table-length: 160"
for i in $(seq 0 129); do script+=$'\n'"start=$((2048 + i * 8)), size=8, type=$linux"; done
make_disk gpt_many.img 2 "$script"

# One partition of every Linux data type sfdisk knows by name, then types that
# are never file systems though each holds an ext2 volume here, then other
# types with and without one. Beside it, each partition's number, whether it is
# a Linux partition, and its type's name.
types=$(sfdisk --label gpt -T)
script="label: gpt"
: > gpt_linux_types.txt
n=0
add_typed() {  # name-pattern linux(0|1) ext2(0|1)
  local row guid name
  row=$(printf '%s\n' "$types" | grep -E "^ *[0-9A-Fa-f-]{36} +$1\$")
  [ "$(printf '%s\n' "$row" | wc -l)" = 1 ] || { echo "no single type $1" >&2; exit 1; }
  guid=$(printf '%s' "$row" | awk '{ print $1 }')
  name=$(printf '%s' "$row" | sed -E 's/^ *[^ ]+ +//')
  n=$((n + 1))
  script+=$'\n'"start=$((n * 2048)), size=2048, type=$guid"
  printf '%s %s %s\n' "$n" "$2" "$name" >> gpt_linux_types.txt
  [ "$3" = 0 ] || ext2_at+=("$n")
}
ext2_at=()
while read -r name; do add_typed "$(printf '%s' "$name" | sed 's/[()/]/\\&/g')" 1 0
done < <(printf '%s\n' "$types" | sed -E 's/^ *[^ ]+ +//' |
         grep -E '^Linux (filesystem|server data|root \(|home$|variable data|temporary data|/usr \(|extended boot|reserved)' |
         grep -v verity)
add_typed "Linux swap" 0 1
add_typed "Linux LVM" 0 1
add_typed "Linux RAID" 0 1
luks=CA7D7CCB-63ED-4C53-861C-1742536059CC  # not in this sfdisk's list
n=$((n + 1)); script+=$'\n'"start=$((n * 2048)), size=2048, type=$luks"; ext2_at+=("$n")
printf '%s 0 Linux LUKS\n' "$n" >> gpt_linux_types.txt
add_typed "Linux root verity \(x86-64\)" 1 1
add_typed "EFI System" 1 1
add_typed "Linux user's home" 0 0
make_disk gpt_linux_types.img $((n * 2 + 4)) "$script"
for k in "${ext2_at[@]}"; do
  mke2fs -q -F -t ext2 -b 1024 -E offset=$((k * 2048 * 512)) gpt_linux_types.img 1024 >/dev/null
done

# A disk of 4096-byte logical sectors, as many USB enclosures present theirs:
# sfdisk writes its table through a loop device of that sector size. Linux data
# at sector 256, home at 1280, each holding ext2 with a marker at byte 512.
rm -f gpt_4k.img
truncate -s 16M gpt_4k.img
loop=$(losetup -b 4096 -f --show gpt_4k.img)
trap 'losetup -d "$loop"' EXIT
printf 'label: gpt\nstart=256, size=1024, type=%s\nstart=1280, size=1024, type=933AC7E1-2EB4-4F13-B844-0E14E2AEF915\n' \
  "$linux" | sfdisk -q --no-reread "$loop" >/dev/null 2>&1
losetup -d "$loop"
trap - EXIT
for start in 256 1280; do
  mke2fs -q -F -t ext2 -b 1024 -E offset=$((start * 4096)) gpt_4k.img 4096 >/dev/null
  mark gpt_4k.img $((start * 4096 + 512)) "4k-partition-at-$start"
done

echo ok > done
