#!/usr/bin/env bash
# Copying a whole volume out of compressed containers: a tree of real files
# (/usr/bin and /usr/share/doc, about 600 MB, which deflate shrinks to half) on
# ext4, as a raw image, a compressed QCOW2 and a streamOptimized VMDK, both
# written by qemu-img.
#   fennrook-cli copy with its default writers and with --jobs 1
#   peers: the same copy from the raw image, and 7zz x of the container
# Prints each time (best of several runs, warm page cache) and the ratios.
# Targets: the compressed containers within 1.5x of the raw image and ahead
# of 7zz x; the default writers never slower than one.
#
# Run after a native build:  tools/bench/compressed_image_bench.sh [BUILD_DIR] [WORK_DIR]
#   WORK_DIR defaults to BUILD_DIR/bench-compressed (about 2 GB, kept).
set -euo pipefail
# shellcheck source=bench_common.sh
source "$(dirname "$0")/bench_common.sh"
bench_native_setup compressed "$@"
runs="${RUNS:-3}"
if [ ! -f images.done ]; then
  rm -rf tree && mkdir tree
  cp -a /usr/bin /usr/share/doc tree/
  mke2fs -q -F -t ext4 -d tree raw.img "$(( $(du -sm tree | cut -f1) * 2 + 200 ))M"
  qemu-img convert -f raw -O qcow2 -c raw.img compressed.qcow2
  qemu-img convert -f raw -O vmdk -o subformat=streamOptimized raw.img stream.vmdk
  touch images.done
fi
label=Harddisk0_Partition1
cat raw.img compressed.qcow2 stream.vmdk > /dev/null

copy_out() {  # IMAGE [OPTIONS]
  rm -rf copied && mkdir copied
  "$cli" -i "$1" copy "${@:2}" copied "$label"
}
sevenzip_x() { rm -rf extracted && 7zz x -y -oextracted "$1"; }

copy_out raw.img > /dev/null 2>&1 || true
mv copied reference
for image in compressed.qcow2 stream.vmdk; do
  copy_out "$image" > /dev/null 2>&1 || true
  diff -r reference copied > /dev/null || { echo "the copy from $image differs from the raw image's" >&2; exit 1; }
done
rm -rf reference

t_raw=$(best_of copy_out raw.img)
printf 'a %s tree on ext4 (best of %d, seconds); raw image copy %s\n' "$(du -sh tree | cut -f1)" "$runs" "$t_raw"
for image in compressed.qcow2 stream.vmdk; do
  t_copy=$(best_of copy_out "$image")
  t_one=$(best_of copy_out "$image" --jobs 1)
  # 7-Zip opens no streamOptimized VMDK: then there is no peer to measure. (It
  # exits 2 for the links it will not make, having extracted the rest.)
  sevenzip_x "$image" > /dev/null 2>&1 || true
  if [ -n "$(ls -A extracted 2>/dev/null)" ]; then
    t_7zz=$(best_of sevenzip_x "$image")
    peer="7zz x $t_7zz (copy/7zz $(ratio "$t_copy" "$t_7zz"), target < 1)"
  else
    peer="7zz x cannot open it"
  fi
  printf '  %-17s copy %6s (x%s of raw, target 1.5)  --jobs 1 %6s (default/one %s)  %s\n' \
    "$image" "$t_copy" "$(ratio "$t_copy" "$t_raw")" "$t_one" "$(ratio "$t_copy" "$t_one")" "$peer"
done
rm -rf copied extracted
