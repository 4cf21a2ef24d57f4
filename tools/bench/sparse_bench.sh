#!/usr/bin/env bash
# Sparse benchmark of fennrook-cli copy (modern mode): a file of 5 GiB with 300 KiB
# of data (at its start, in its middle and at its end), the rest holes, in an
# ext4 image (extents) and an ext2 image with 4 KiB blocks (block maps), copied
# out and looked at: the target's size, the blocks it takes, and the time, beside
# cp of the same file from the source tree (cp keeps holes by default too).
# Target: the copied 5 GiB file takes less than 1 MiB of blocks.
#
# Run after a native build:  tools/bench/sparse_bench.sh [BUILD_DIR] [WORK_DIR]
#   BUILD_DIR defaults to build/native, WORK_DIR to /dev/shm/fennrook-sparse-bench
#   (a few MB; the tree and images are kept for later runs).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(realpath "${1:-$root/build/native}")"
default_work=/dev/shm/fennrook-sparse-bench
[ -d /dev/shm ] || default_work="$build/bench-sparse"
work="$(realpath -m "${2:-$default_work}")"
cli="$build/cli/fennrook-cli"
[ -x "$cli" ] || { echo "no fennrook-cli in $build (build it first)" >&2; exit 1; }
mkdir -p "$work"
cd "$work"
label=Harddisk0_Partition1
size=$((5 * 1024 * 1024 * 1024))

if [ ! -f images.done ]; then
  rm -rf tree && mkdir tree
  truncate -s "$size" tree/sparse5g.bin
  for at in 0 $((size / 2)) $((size - 102400)); do
    head -c 102400 /dev/urandom | dd of=tree/sparse5g.bin oflag=seek_bytes seek="$at" conv=notrunc status=none
  done
  mke2fs -q -F -t ext4 -d tree image_ext4.img 64M
  mke2fs -q -F -t ext2 -b 4096 -d tree image_4096.img 64M
  touch images.done
fi

printf 'a file of %s bytes with 300 KiB of data (%s)\n\n' "$size" "$(uptime | sed 's/.*load/load/')"
printf '%-7s %-12s %9s %14s %16s\n' image tool seconds "size" "blocks KiB"
verdict=0
for kind in ext4 4096; do
  for tool in fennrook cp; do
    rm -rf out && mkdir out
    start=$(date +%s%N)
    if [ "$tool" = fennrook ]; then
      "$cli" -i "image_$kind.img" copy out "$label/sparse5g.bin" < /dev/null 2> err.log ||
        { echo "fennrook-cli failed on image $kind:" >&2; cat err.log >&2; exit 1; }
    else
      cp tree/sparse5g.bin out/
    fi
    end=$(date +%s%N)
    cmp -s tree/sparse5g.bin out/sparse5g.bin || { echo "$tool on image $kind: another file" >&2; exit 1; }
    read -r bytes blocks <<< "$(stat -c '%s %b' out/sparse5g.bin)"
    kib=$((blocks / 2))
    printf '%-7s %-12s %9s %14s %16s\n' "$kind" "$tool" "$(awk -v ns="$((end - start))" 'BEGIN { printf "%.3f", ns / 1e9 }')" \
      "$bytes" "$kib"
    if [ "$tool" = fennrook ] && [ "$kib" -ge 1024 ]; then verdict=1; fi
  done
done
rm -rf out
echo
[ "$verdict" -eq 0 ] && echo "target met: less than 1 MiB of blocks" || echo "target missed"
