#!/usr/bin/env bash
# Read benchmark of fennrook-cli against its peers on two images of one tree,
# a 300 MB file and a directory of 20,000 entries: ext2 with 1 KiB blocks
# (classic mode reads it) and ext4 as mke2fs makes it by default (modern mode):
#   cat:     fennrook-cli cat  vs  host cat of the source file, 7zz e -so, debugfs dump
#   listing: fennrook-cli ls --tsv  vs  debugfs ls -l
# Prints each time (best of several runs, warm page cache) and the ratios.
# Targets: cat within 1.5x of host cat and faster than 7zz; listing no slower
# than debugfs.
#
# Run after a native build:  tools/bench/read_bench.sh [BUILD_DIR] [WORK_DIR]
#   BUILD_DIR defaults to build/native, WORK_DIR to BUILD_DIR/bench-read
#   (about 1 GB of disk; the images are kept for later runs).
set -euo pipefail
# shellcheck source=bench_common.sh
source "$(dirname "$0")/bench_common.sh"
bench_native_setup read "$@"

big_mb=300
entries=20000
"$root/tools/bench/read_image.sh" "$work" >/dev/null
label=Harddisk0_Partition1


# Everything once, so that every run starts from a warm page cache.
cat tree/big image.img image_ext4.img > /dev/null

host_cat() { cat tree/big; }
t_host_cat=$(best_of host_cat)

for image in image.img image_ext4.img; do
  mode=(); [ "$image" = image.img ] && mode=(--classic)
  # A check that the tool reads what the others read.
  "$cli" "${mode[@]}" -i "$image" cat "$label/big" | cmp -s - tree/big ||
    { echo "fennrook-cli cat gives other bytes on $image" >&2; exit 1; }
  fennrook_cat() { "$cli" "${mode[@]}" -i "$image" cat "$label/big"; }
  sevenzip_cat() { 7zz e -so "$image" big; }
  debugfs_cat() { debugfs -R "dump /big /dev/null" "$image"; }
  fennrook_ls() { "$cli" "${mode[@]}" -i "$image" ls --tsv "$label/many"; }
  debugfs_ls() { debugfs -R "ls -l /many" "$image"; }

  t_fennrook_cat=$(best_of fennrook_cat)
  t_7zz=$(best_of sevenzip_cat)
  t_debugfs_cat=$(best_of debugfs_cat)
  t_fennrook_ls=$(best_of fennrook_ls)
  t_debugfs_ls=$(best_of debugfs_ls)

  if [ "$image" = image.img ]; then what="ext2, 1 KiB blocks, classic mode"; else what="ext4, mke2fs defaults, modern mode"; fi
  printf '%s: cat of a %d MB file (best of %d, seconds)\n' "$what" "$big_mb" "$runs"
  printf '  fennrook-cli cat   %8s\n' "$t_fennrook_cat"
  printf '  host cat           %8s   fennrook/host    %s  (target <= 1.5)\n' "$t_host_cat" "$(ratio "$t_fennrook_cat" "$t_host_cat")"
  printf '  7zz e -so          %8s   fennrook/7zz     %s  (target < 1)\n' "$t_7zz" "$(ratio "$t_fennrook_cat" "$t_7zz")"
  printf '  debugfs dump       %8s   fennrook/debugfs %s\n' "$t_debugfs_cat" "$(ratio "$t_fennrook_cat" "$t_debugfs_cat")"
  printf '%s: listing of %d entries (best of %d, seconds)\n' "$what" "$entries" "$runs"
  printf '  fennrook-cli ls --tsv %8s\n' "$t_fennrook_ls"
  printf '  debugfs ls -l         %8s   fennrook/debugfs %s  (target <= 1)\n' "$t_debugfs_ls" "$(ratio "$t_fennrook_ls" "$t_debugfs_ls")"
done
