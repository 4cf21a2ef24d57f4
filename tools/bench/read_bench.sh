#!/usr/bin/env bash
# Read benchmark of fennrook-cli against its peers on one image with a 300 MB
# file (1 KiB blocks) and a directory of 20,000 entries:
#   cat:     fennrook-cli cat  vs  host cat of the source file, 7zz e -so, debugfs dump
#   listing: fennrook-cli ls --tsv  vs  debugfs ls -l
# Prints each time (best of several runs, warm page cache) and the ratios.
# Targets: cat within 2x of host cat and faster than 7zz; listing no slower
# than debugfs.
#
# Run after a native build:  tools/bench/read_bench.sh [BUILD_DIR] [WORK_DIR]
#   BUILD_DIR defaults to build/native, WORK_DIR to BUILD_DIR/bench-read
#   (about 650 MB of disk; the image is kept for later runs).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(realpath "${1:-$root/build/native}")"
work="$(realpath -m "${2:-$build/bench-read}")"
cli="$build/cli/fennrook-cli"
runs=5
[ -x "$cli" ] || { echo "no fennrook-cli in $build (build it first)" >&2; exit 1; }
mkdir -p "$work"
cd "$work"
export DEBUGFS_PAGER=__none__ PAGER=__none__

big_mb=300
entries=20000
"$root/tools/bench/read_image.sh" "$work" >/dev/null
label=Harddisk0_Partition1

# shellcheck source=bench_common.sh
source "$root/tools/bench/bench_common.sh"

# Everything once, so that every run starts from a warm page cache, and a
# check that the tool reads what the others read.
cat tree/big image.img > /dev/null
"$cli" -i image.img cat "$label/big" | cmp -s - tree/big || { echo "fennrook-cli cat gives other bytes" >&2; exit 1; }

fennrook_cat() { "$cli" -i image.img cat "$label/big"; }
host_cat() { cat tree/big; }
sevenzip_cat() { 7zz e -so image.img big; }
debugfs_cat() { debugfs -R "dump /big /dev/null" image.img; }
fennrook_ls() { "$cli" -i image.img ls --tsv "$label/many"; }
debugfs_ls() { debugfs -R "ls -l /many" image.img; }

t_fennrook_cat=$(best_of fennrook_cat)
t_host_cat=$(best_of host_cat)
t_7zz=$(best_of sevenzip_cat)
t_debugfs_cat=$(best_of debugfs_cat)
t_fennrook_ls=$(best_of fennrook_ls)
t_debugfs_ls=$(best_of debugfs_ls)

printf 'cat of a %d MB file (best of %d, seconds)\n' "$big_mb" "$runs"
printf '  fennrook-cli cat   %8s\n' "$t_fennrook_cat"
printf '  host cat           %8s   fennrook/host    %s  (target <= 2)\n' "$t_host_cat" "$(ratio "$t_fennrook_cat" "$t_host_cat")"
printf '  7zz e -so          %8s   fennrook/7zz     %s  (target < 1)\n' "$t_7zz" "$(ratio "$t_fennrook_cat" "$t_7zz")"
printf '  debugfs dump       %8s   fennrook/debugfs %s\n' "$t_debugfs_cat" "$(ratio "$t_fennrook_cat" "$t_debugfs_cat")"
printf 'listing of %d entries (best of %d, seconds)\n' "$entries" "$runs"
printf '  fennrook-cli ls --tsv %8s\n' "$t_fennrook_ls"
printf '  debugfs ls -l         %8s   fennrook/debugfs %s  (target <= 1)\n' "$t_debugfs_ls" "$(ratio "$t_fennrook_ls" "$t_debugfs_ls")"
