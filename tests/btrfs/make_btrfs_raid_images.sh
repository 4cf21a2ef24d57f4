#!/usr/bin/env bash
# Btrfs volumes over several devices, made by mkfs.btrfs on loop devices and
# written by the kernel, with what it shows mounted read-only with subvolid=5:
#   NAME.N.img      device N of the volume (1, 2, ...)
#   NAME.manifest   every item in readdir order (manifest.py)
#   NAME.ref/N      the bytes of each regular file
# Variants: raid0, raid1, raid10, raid1c3, raid1c4 (data and metadata alike),
# raid1z (raid1, written with compress-force=zstd), raid5, raid6.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$1"
source "$here/../support/fixture_output.sh"
fixture_output "$out"

mounted=""
loops=()
cleanup() {
  [ -n "$mounted" ] && umount "$mounted" 2>/dev/null || true
  for l in "${loops[@]}"; do losetup -d "$l" 2>/dev/null || true; done
}
trap cleanup EXIT

volume() {  # name profile devices [mount options]
  local name="$1" profile="$2" count="$3" options="${4:-}"
  local devices=() i
  for i in $(seq 1 "$count"); do
    truncate -s 160M "$name.$i.img"
    devices+=("$(losetup -f --show "$name.$i.img")")
    loops+=("${devices[-1]}")
  done
  mkfs.btrfs -q -f -L "$name" -d "$profile" -m "$profile" "${devices[@]}" >/dev/null
  local with_all
  with_all="$(printf 'device=%s,' "${devices[@]}")"
  mkdir -p mnt
  mount -o "${with_all}${options}" "${devices[0]}" mnt
  mounted="$PWD/mnt"
  numbered_pattern 3000000 21 > mnt/striped
  head -c 700000 /dev/urandom > mnt/random
  printf 'small\n' > mnt/small
  mkdir mnt/folder
  numbered_pattern 200000 23 > mnt/folder/middle
  btrfs -q subvolume create mnt/sub
  numbered_pattern 500000 25 > mnt/sub/inside
  truncate -s 2M mnt/sub/sparse
  umount mnt
  mount -o "${with_all}ro,subvolid=5" "${devices[0]}" mnt
  python3 "$here/manifest.py" mnt "$name.manifest" "$name.ref"
  umount mnt
  mounted=""
  btrfs device scan --forget "${devices[@]}" 2>/dev/null || true
  for l in "${devices[@]}"; do losetup -d "$l"; done
  loops=()
}

volume raid0 raid0 2
volume raid1 raid1 2
volume raid10 raid10 4
volume raid1c3 raid1c3 3
volume raid1c4 raid1c4 4
volume raid1z raid1 2 compress-force=zstd,
volume raid5 raid5 3
volume raid6 raid6 4
