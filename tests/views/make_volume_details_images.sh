#!/usr/bin/env bash
# Bare volumes of the three kinds as mke2fs makes them, each with a label and
# UUID of its own, and what dumpe2fs says of each: the partition page's facts.
# Usage: make_volume_details_images.sh OUT_DIR
set -euo pipefail
source "$(dirname "$0")/../support/fixture_output.sh"
fixture_output "$1"
mkdir -p tree
pattern 300000 4 > tree/some.bin
make() {  # kind label uuid block_size
  mke2fs -q -F -t "$1" -b "$4" -L "$2" -U "$3" -d tree "$1.img" 8M >/dev/null 2>&1
  dumpe2fs -h "$1.img" 2>/dev/null |
    sed -n -e 's/^Block count: */blocks=/p' -e 's/^Free blocks: */free=/p' -e 's/^Block size: */block_size=/p' \
      -e 's/^Filesystem UUID: */uuid=/p' -e 's/^Filesystem volume name: */label=/p' > "$1.txt"
  [ "$(wc -l < "$1.txt")" -eq 5 ] || { echo "dumpe2fs gave no superblock for $1" >&2; exit 1; }
}
make ext2 plain_two 11111111-2222-4333-8444-555555555555 1024
make ext3 journalled 0a0b0c0d-0e0f-4a1b-9c2d-3e4f5a6b7c8d 2048
make ext4 sixteen_chars_ab ffffffff-0000-4000-8000-000000000001 4096
rm -rf tree
echo ok > done
