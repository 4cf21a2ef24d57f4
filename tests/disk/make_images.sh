#!/usr/bin/env bash
# Partition tables made by sfdisk for the layout tests. Images are sparse.
set -euo pipefail
out="$1"
mkdir -p "$out"
cd "$out"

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
echo ok > done
