#!/usr/bin/env bash
# Read benchmark of fennrook-cli through LVM2: cat of a 300 MB file from one
# ext4 image written into (a) a plain MBR partition, (b) a logical volume
# striped over two PV images in 64 KiB chunks, (c) a linear volume in two
# segments across both. The PVs are written by lvm2 (pvcreate, vgcreate,
# vgcfgrestore) on loop devices, so this needs root.
# Prints each time (best of several runs, warm page cache) and the ratios to
# the plain partition. Target: the striped and linear volumes no slower than
# the plain partition (ratio <= 1.1).
#
# Run after a native build:  tools/bench/lvm_read_bench.sh [BUILD_DIR] [WORK_DIR]
#   BUILD_DIR defaults to build/native, WORK_DIR to BUILD_DIR/bench-lvm
#   (about 1.3 GB of disk; the images are kept for later runs).
set -euo pipefail
# shellcheck source=bench_common.sh
source "$(dirname "$0")/bench_common.sh"
bench_native_setup lvm "$@"

big_mb=300
fs_mb=$((big_mb + 40))
extent_mb=4
extents=$(((fs_mb + extent_mb - 1) / extent_mb))   # the volume's extents; even, for two stripes
extents=$((extents + extents % 2))
vg=fkbench$$

if [ ! -f images.done ]; then
  rm -rf tree ./*.img
  mkdir tree
  head -c $((big_mb * 1048576)) /dev/urandom > tree/big
  mke2fs -q -F -t ext4 -d tree ref.img $((extents * extent_mb))M >/dev/null
  # (a) the plain partition
  truncate -s $((extents * extent_mb + 2))M plain.img
  printf 'label: dos\nstart=2048, type=83\n' | sfdisk -q plain.img >/dev/null
  dd if=ref.img of=plain.img bs=1M seek=1 conv=notrunc,sparse status=none
  # (b), (c): two PVs, each with room for half of each volume
  pv_mb=$((extents * extent_mb + 8))
  truncate -s ${pv_mb}M pv1.img pv2.img
  loops=()
  trap 'for l in "${loops[@]}"; do losetup -d "$l"; done' EXIT
  for f in pv1.img pv2.img; do loops+=("$(losetup -f --show "$f")"); done
  config="devices { filter = [ \"a|^${loops[0]}\$|\", \"a|^${loops[1]}\$|\", \"r|.*|\" ] use_devicesfile = 0 hints = \"none\" }
          backup { backup = 0 archive = 0 }"
  quiet() { "$@" --config "$config" >/dev/null 2>&1; }
  quiet pvcreate -q "${loops[@]}"
  quiet vgcreate -q -s ${extent_mb}M "$vg" "${loops[@]}"
  quiet vgcfgbackup -q -f vg.txt "$vg"
  half=$((extents / 2))
  python3 - vg.txt "$extents" "$half" <<'PY'
import sys
path, extents, half = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
def lv(name, n, segments):
    text = f'{name} {{\nid = "{n}aaaaa-aaaa-aaaa-aaaa-aaaa-aaaa-aaaaaa"\nstatus = ["READ", "WRITE", "VISIBLE"]\nflags = []\nsegment_count = {len(segments)}\n'
    for i, seg in enumerate(segments, 1):
        text += f"segment{i} {{\n{seg}\n}}\n"
    return text + "}\n"
striped = lv("striped", 1, [f'start_extent = 0\nextent_count = {extents}\ntype = "striped"\nstripe_count = 2\nstripe_size = 128\nstripes = ["pv0", 0, "pv1", 0]'])
linear = lv("linear", 2, [f'start_extent = 0\nextent_count = {half}\ntype = "striped"\nstripe_count = 1\nstripes = ["pv1", {half}]',
                          f'start_extent = {half}\nextent_count = {extents - half}\ntype = "striped"\nstripe_count = 1\nstripes = ["pv0", {half}]'])
text = open(path).read()
open(path, "w").write(text.replace("\n}\n", "\nlogical_volumes {\n" + striped + linear + "}\n}\n", 1))
PY
  quiet vgcfgrestore -q -f vg.txt "$vg"
  pe_start=$(pvs --config "$config" --noheadings --units b --nosuffix -o pe_start "${loops[0]}" 2>/dev/null | tr -d ' ')
  # The reference image into the stripes, chunk by chunk, and into the linear volume's two segments.
  python3 - "$pe_start" "$extents" "$half" $((extent_mb * 1048576)) <<'PY'
import sys
pe_start, extents, half, extent = (int(a) for a in sys.argv[1:])
chunk = 128 * 512
ref = open("ref.img", "rb")
pvs = [open("pv1.img", "r+b"), open("pv2.img", "r+b")]
for n in range(extents * extent // chunk):
    data = ref.read(chunk)
    pv = pvs[n % 2]
    pv.seek(pe_start + (n // 2) * chunk)
    pv.write(data)
ref.seek(0)
pvs[1].seek(pe_start + half * extent); pvs[1].write(ref.read(half * extent))
pvs[0].seek(pe_start + half * extent); pvs[0].write(ref.read((extents - half) * extent))
PY
  for l in "${loops[@]}"; do losetup -d "$l"; done
  loops=()
  printf '%s\n' "$vg" > vg.name
  touch images.done
fi
vg=$(cat vg.name)

cat tree/big plain.img pv1.img pv2.img > /dev/null

plain_cat() { "$cli" -i plain.img cat Harddisk0_Partition1/big; }
striped_cat() { "$cli" -i pv1.img -i pv2.img cat "$vg-striped/big"; }
linear_cat() { "$cli" -i pv1.img -i pv2.img cat "$vg-linear/big"; }
for reader in plain_cat striped_cat linear_cat; do
  "$reader" | cmp -s - tree/big || { echo "$reader gives other bytes" >&2; exit 1; }
done
t_plain=$(best_of plain_cat)
t_striped=$(best_of striped_cat)
t_linear=$(best_of linear_cat)
printf 'cat of a %d MB file from ext4 (best of %d, seconds)\n' "$big_mb" "$runs"
printf '  plain partition              %8s\n' "$t_plain"
printf '  striped LV, 2 x 64 KiB       %8s   striped/plain %s  (target <= 1.1)\n' "$t_striped" "$(ratio "$t_striped" "$t_plain")"
printf '  linear LV, 2 segments        %8s   linear/plain  %s  (target <= 1.1)\n' "$t_linear" "$(ratio "$t_linear" "$t_plain")"
