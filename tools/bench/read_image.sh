#!/usr/bin/env bash
# The read benchmarks' image: a 300 MB file (1 KiB blocks) and a directory
# "many" of 20,000 entries, made once in WORK_DIR and kept for later runs.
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
echo "$work/image.img"
