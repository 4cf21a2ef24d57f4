#!/usr/bin/env bash
# The read benchmarks' images of one tree, a 300 MB file and a directory "many"
# of 20,000 entries: image.img (ext2, 1 KiB blocks) and image_ext4.img (ext4 as
# mke2fs makes it by default), made once in WORK_DIR and kept for later runs.
# Usage: read_image.sh WORK_DIR   (prints the image's path)
set -euo pipefail
work="$1"
big_mb=300
entries=20000
mkdir -p "$work"
cd "$work"
if [ ! -f image.done ]; then
  rm -rf tree image.img
  mkdir -p tree/many
  head -c "$((big_mb * 1024 * 1024))" /dev/urandom > tree/big
  (cd tree/many && seq -w 1 "$entries" | sed 's/^/entry_/' | xargs touch)
  mke2fs -q -F -t ext2 -b 1024 -I 128 -N $((entries + 1000)) -d tree image.img $(((big_mb + 40) * 1024)) >/dev/null
  touch image.done
fi
# The same tree as ext4, as mke2fs makes it by default, for modern mode.
if [ ! -f image_ext4.done ]; then
  rm -f image_ext4.img
  mke2fs -q -F -t ext4 -N $((entries + 1000)) -d tree image_ext4.img $(((big_mb + 100) * 1024))k >/dev/null
  touch image_ext4.done
fi
echo "$work/image.img"
