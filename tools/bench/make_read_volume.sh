#!/usr/bin/env bash
# make_read_volume.sh WORK_DIR: the read-benchmark volume, WORK_DIR/image.img: one
# ext2 image (1 KiB blocks) with a 300 MB file, big, and a directory, many, of
# 20,000 empty entries; the source tree stays in WORK_DIR/tree. Made once; later
# calls find WORK_DIR/image.done and leave it as it is.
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
