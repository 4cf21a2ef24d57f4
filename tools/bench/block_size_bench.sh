#!/usr/bin/env bash
# One big file read through block maps of every block size: a 600 MB file on
# ext2 with 1, 2 and 4 KiB blocks (indirect blocks cut its runs), read by
# fennrook-cli cat in modern mode beside dd of the whole image.
# Prints each time (best of several runs, warm page cache) and the ratio.
# Target: cat within 1.1x of dd of the image on every block size.
#
# Run after a native build:  tools/bench/block_size_bench.sh [BUILD_DIR] [WORK_DIR]
#   WORK_DIR defaults to BUILD_DIR/bench-blocks (about 2.5 GB, kept).
set -euo pipefail
# shellcheck source=bench_common.sh
source "$(dirname "$0")/bench_common.sh"
bench_native_setup blocks "$@"
big_mb=600
if [ ! -f images.done ]; then
  rm -rf tree && mkdir tree
  head -c "$((big_mb * 1024 * 1024))" /dev/urandom > tree/big
  for b in 1024 2048 4096; do mke2fs -q -F -t ext2 -b "$b" -d tree "ext2_$b.img" "$((big_mb + 64))M"; done
  touch images.done
fi
label=Harddisk0_Partition1

printf 'cat of a %d MB file (best of %d, seconds)\n' "$big_mb" "$runs"
for b in 1024 2048 4096; do
  image="ext2_$b.img"
  cat "$image" > /dev/null
  "$cli" -i "$image" cat "$label/big" | cmp -s - tree/big || { echo "cat gives other bytes on $image" >&2; exit 1; }
  fennrook_cat() { "$cli" -i "$image" cat "$label/big"; }
  dd_image() { dd if="$image" bs=1M; }
  t_cat=$(best_of fennrook_cat)
  t_dd=$(best_of dd_image)
  printf '  %4d-byte blocks: fennrook-cli cat %6s  dd of the image %6s  cat/dd %s (target <= 1.1)\n' \
    "$b" "$t_cat" "$t_dd" "$(ratio "$t_cat" "$t_dd")"
done
