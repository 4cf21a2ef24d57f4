#!/usr/bin/env bash
# Reading through virtual machine disks against the raw image they hold: the
# read benchmark's tree (a 300 MB file, a directory of 20,000 entries) on ext4,
# as a raw image and converted by qemu-img to a dynamic VHDX, a QCOW2, a
# compressed QCOW2 and a streamOptimized VMDK.
#   cat:  fennrook-cli cat of the 300 MB file
#   copy: fennrook-cli copy of the file and the directory
#   peer: 7zz x of the same container (7-Zip's whole extraction of it)
# Prints each time (best of several runs, warm page cache) and the ratios to raw.
# Targets: within 1.3x of raw (2x for the compressed ones).
#
# Run after a native build:  tools/bench/vm_disk_bench.sh [BUILD_DIR] [WORK_DIR]
#   WORK_DIR defaults to BUILD_DIR/bench-read (shared with read_bench.sh; about
#   2 GB more for the containers, kept for later runs).
set -euo pipefail
# shellcheck source=bench_common.sh
source "$(dirname "$0")/bench_common.sh"
bench_native_setup read "$@"
runs="${RUNS:-3}"
"$root/tools/bench/read_image.sh" "$work" >/dev/null
if [ ! -f vm_disks.done ]; then
  qemu-img convert -f raw -O vhdx -o subformat=dynamic image_ext4.img bench.vhdx
  qemu-img convert -f raw -O qcow2 image_ext4.img bench.qcow2
  qemu-img convert -f raw -O qcow2 -c image_ext4.img bench_compressed.qcow2
  qemu-img convert -f raw -O vmdk -o subformat=streamOptimized image_ext4.img bench_stream.vmdk
  touch vm_disks.done
fi
label=Harddisk0_Partition1


cat image_ext4.img bench.vhdx bench.qcow2 bench_compressed.qcow2 bench_stream.vmdk > /dev/null

copy_out() {  # IMAGE
  rm -rf copied && mkdir copied
  "$cli" -i "$1" copy copied "$label/big" "$label/many"
}
for image in image_ext4.img bench.vhdx bench.qcow2 bench_compressed.qcow2 bench_stream.vmdk; do
  "$cli" -i "$image" cat "$label/big" | cmp -s - tree/big || { echo "cat gives other bytes on $image" >&2; exit 1; }
done

fennrook_cat() { "$cli" -i "$1" cat "$label/big"; }
sevenzip_x() { rm -rf extracted && 7zz x -y -oextracted "$1"; }
t_raw_cat=$(best_of fennrook_cat image_ext4.img)
t_raw_copy=$(best_of copy_out image_ext4.img)
t_raw_7zz=$(best_of sevenzip_x image_ext4.img)
printf 'raw ext4 image (best of %d, seconds): cat %s  copy %s  7zz x %s\n' "$runs" "$t_raw_cat" "$t_raw_copy" "$t_raw_7zz"
for image in bench.vhdx bench.qcow2 bench_compressed.qcow2 bench_stream.vmdk; do
  t_cat=$(best_of fennrook_cat "$image")
  t_copy=$(best_of copy_out "$image")
  t_7zz=$(best_of sevenzip_x "$image")
  printf '%-22s cat %7s (x%s of raw)  copy %7s (x%s of raw)  7zz x %7s (fennrook copy / 7zz x %s)\n' \
    "$image" "$t_cat" "$(ratio "$t_cat" "$t_raw_cat")" "$t_copy" "$(ratio "$t_copy" "$t_raw_copy")" \
    "$t_7zz" "$(ratio "$t_copy" "$t_7zz")"
done
rm -rf copied extracted
