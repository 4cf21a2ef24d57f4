#!/usr/bin/env bash
# Virtual machine disks made by qemu-img from two raw images (an MBR disk with
# several partitions, a bare ext4 volume), each with its raw reference as
# qemu-img converts it back; then damaged copies, loops and missing parents.
# Usage: make_vm_disks.sh DIR
set -euo pipefail
out="$1"
here="$(cd "$(dirname "$0")" && pwd)"
source "$(dirname "$0")/../support/fixture_output.sh"
fixture_output "$out"

# ---------------------------------------------------------------- raw sources
mkdir -p tree/dir/sub tree/empty_dir
head -c 700000 /dev/urandom > tree/big
head -c 5000 /dev/urandom > tree/dir/small
printf 'hello\n' > tree/dir/sub/readme
truncate -s 3M tree/sparse && printf 'tail' >> tree/sparse

# A primary ext4 volume, an extended partition holding a logical ext2 volume,
# a FAT slot without a file system.
truncate -s 24M mbr.raw
sfdisk -q mbr.raw >/dev/null <<'TABLE'
label: dos
start=2048, size=12288, type=83
start=14336, size=20480, type=5
start=36864, size=4096, type=6
start=16384, size=16384, type=83
TABLE
mke2fs -q -F -t ext4 -d tree -E offset=$((2048 * 512)) mbr.raw 6144 >/dev/null
mke2fs -q -F -t ext2 -b 1024 -d tree -E offset=$((16384 * 512)) mbr.raw 8192 >/dev/null
# A whole-disk ext4, as WSL keeps it.
mke2fs -q -F -t ext4 -d tree bare.raw 8M >/dev/null

convert() {  # SOURCE TARGET qemu-img-convert-options...
  local source="$1" target="$2"
  shift 2
  qemu-img convert -f raw "$@" "$source" "$target"
}

# ---------------------------------------------------------------- variants
convert mbr.raw qcow2_v3.qcow2 -O qcow2 -o compat=1.1
convert mbr.raw qcow2_v2.qcow2 -O qcow2 -o compat=0.10
convert mbr.raw qcow2_compressed.qcow2 -O qcow2 -c
convert mbr.raw qcow2_extended_l2.qcow2 -O qcow2 -o extended_l2=on,cluster_size=64k
convert mbr.raw qcow2_small_clusters.qcow2 -O qcow2 -o cluster_size=4096
# Written after an internal snapshot: the active state differs from the snapshot.
convert mbr.raw qcow2_snapshot.qcow2 -O qcow2
qemu-img snapshot -c before qcow2_snapshot.qcow2
qemu-io -f qcow2 -c 'write -P 0x5a 18874368 65536' qcow2_snapshot.qcow2 >/dev/null
# A chain: base < middle < top, each overlay writing over part of the one below,
# one zeroing a range; and an overlay over the raw disk itself.
convert mbr.raw chain_base.qcow2 -O qcow2
qemu-img create -q -f qcow2 -b chain_base.qcow2 -F qcow2 chain_middle.qcow2
qemu-io -f qcow2 -c 'write -P 0x11 18874368 131072' chain_middle.qcow2 >/dev/null
qemu-io -f qcow2 -c 'write -z 19005440 65536' chain_middle.qcow2 >/dev/null
mkdir -p top
qemu-img create -q -f qcow2 -b ../chain_middle.qcow2 -F qcow2 top/chain_top.qcow2
qemu-io -f qcow2 -c 'write -P 0x22 18939904 4096' top/chain_top.qcow2 >/dev/null
qemu-img create -q -f qcow2 -b mbr.raw -F raw over_raw.qcow2
qemu-io -f qcow2 -c 'write -P 0x33 18874368 512' over_raw.qcow2 >/dev/null

convert mbr.raw vhdx_dynamic.vhdx -O vhdx -o subformat=dynamic
convert mbr.raw vhdx_fixed.vhdx -O vhdx -o subformat=fixed
convert bare.raw wsl_ext4.vhdx -O vhdx -o subformat=dynamic,block_size=1048576
convert mbr.raw vhd_dynamic.vhd -O vpc -o subformat=dynamic
convert mbr.raw vhd_fixed.vhd -O vpc -o subformat=fixed
convert mbr.raw vmdk_sparse.vmdk -O vmdk -o subformat=monolithicSparse
convert mbr.raw vmdk_stream.vmdk -O vmdk -o subformat=streamOptimized
convert bare.raw bare_stream.vmdk -O vmdk -o subformat=streamOptimized
mkdir -p split
convert mbr.raw split/vmdk_flat.vmdk -O vmdk -o subformat=twoGbMaxExtentFlat
convert mbr.raw split/vmdk_split_sparse.vmdk -O vmdk -o subformat=twoGbMaxExtentSparse
convert mbr.raw vmdk_base.vmdk -O vmdk
qemu-img create -q -f vmdk -b vmdk_base.vmdk -F vmdk vmdk_delta.vmdk
qemu-io -f vmdk -c 'write -P 0x44 18874368 65536' vmdk_delta.vmdk >/dev/null
convert mbr.raw vdi_static.vdi -O vdi -o static=on
convert mbr.raw vdi_dynamic.vdi -O vdi
convert bare.raw bare_dynamic.vdi -O vdi

# An active log, replayed by qemu-img check for the reference.
python3 "$here/vhdx_edit.py" log vhdx_dynamic.vhdx vhdx_logged.vhdx
cp vhdx_logged.vhdx replayed.tmp
qemu-img check -q -f vhdx -r all replayed.tmp >/dev/null
qemu-img convert -f vhdx -O raw replayed.tmp vhdx_logged.vhdx.ref
rm replayed.tmp

# The raw bytes of each, as qemu-img reads them, told the format: it takes a
# fixed VHD for a raw file by its first sector.
for image in *.qcow2 top/*.qcow2 vhdx_dynamic.vhdx vhdx_fixed.vhdx wsl_ext4.vhdx *.vhd *.vmdk split/vmdk_flat.vmdk split/vmdk_split_sparse.vmdk *.vdi; do
  case "$image" in
    *.qcow2) fmt=qcow2 ;; *.vhdx) fmt=vhdx ;; *.vhd) fmt=vpc ;; *.vmdk) fmt=vmdk ;; *.vdi) fmt=vdi ;;
  esac
  qemu-img convert -f "$fmt" -O raw "$image" "$image.ref"
done

# A differencing VHD over the dynamic one: its own bytes in part of one block.
cp mbr.raw child.tmp
qemu-io -f raw -c 'write -P 0x66 18874368 2097152' child.tmp >/dev/null
qemu-img convert -f raw -O vpc -o subformat=dynamic child.tmp child.vhd.tmp
python3 "$here/vhd_edit.py" child.vhd.tmp child.tmp vhd_dynamic.vhd vhd_dynamic.vhd.ref \
  vhd_differencing.vhd vhd_differencing.vhd.ref
rm child.vhd.tmp
# A differencing VHDX over the dynamic one, its parent found by its relative path.
qemu-io -f raw -c 'write -P 0x77 18874368 3145728' child.tmp >/dev/null
qemu-img convert -f raw -O vhdx -o subformat=dynamic,block_size=1048576 child.tmp child.vhdx.tmp
python3 "$here/vhdx_edit.py" differencing child.vhdx.tmp child.tmp vhdx_dynamic.vhdx vhdx_dynamic.vhdx.ref \
  vhdx_differencing.vhdx vhdx_differencing.vhdx.ref
# The same over parents whose names lie beyond any ANSI code page, in a folder named so too.
mkdir -p wide/親フォルダ
cp vhd_dynamic.vhd "wide/親フォルダ/親ディスク.vhd"
cp vhdx_dynamic.vhdx "wide/親フォルダ/Γονέας.vhdx"
qemu-img convert -f raw -O vpc -o subformat=dynamic child.tmp child.vhd.tmp
python3 "$here/vhd_edit.py" child.vhd.tmp child.tmp "親ディスク.vhd" vhd_dynamic.vhd.ref \
  "wide/親フォルダ/子ディスク.vhd" "wide/親フォルダ/子ディスク.vhd.ref"
qemu-img convert -f raw -O vhdx -o subformat=dynamic,block_size=1048576 child.tmp child.vhdx.tmp
python3 "$here/vhdx_edit.py" differencing child.vhdx.tmp child.tmp "Γονέας.vhdx" vhdx_dynamic.vhdx.ref \
  "wide/親フォルダ/Παιδί.vhdx" "wide/親フォルダ/Παιδί.vhdx.ref"
rm child.tmp child.vhd.tmp child.vhdx.tmp
# A backing file named so, one folder up; a raw image named so for the plain case.
convert mbr.raw "wide/基盤.qcow2" -O qcow2
qemu-img create -q -f qcow2 -b "../基盤.qcow2" -F qcow2 "wide/親フォルダ/上層.qcow2"
qemu-io -f qcow2 -c 'write -P 0x55 18874368 65536' "wide/親フォルダ/上層.qcow2" >/dev/null
qemu-img convert -f qcow2 -O raw "wide/親フォルダ/上層.qcow2" "wide/親フォルダ/上層.qcow2.ref"
ln mbr.raw "wide/映像.img"

# ---------------------------------------------------------------- damage
python3 "$here/vhdx_edit.py" bat_outside vhdx_dynamic.vhdx vhdx_bat_outside.vhdx
python3 "$here/vhdx_edit.py" log_far vhdx_dynamic.vhdx vhdx_log_far.vhdx

# ---------------------------------------------------------------- broken chains
qemu-img create -q -f qcow2 -u -b loop_b.qcow2 -F qcow2 loop_a.qcow2 24M
qemu-img create -q -f qcow2 -u -b loop_a.qcow2 -F qcow2 loop_b.qcow2 24M
# qemu-img will not name an image its own backing file: the name is patched in.
qemu-img create -q -f qcow2 -u -b XXXX_self.qcow2 -F qcow2 loop_self.qcow2 24M
python3 - <<'PY'
data = open('loop_self.qcow2', 'rb').read().replace(b'XXXX_self.qcow2', b'loop_self.qcow2', 1)
open('loop_self.qcow2', 'wb').write(data)
PY
qemu-img create -q -f qcow2 -u -b gone.qcow2 -F qcow2 missing_parent.qcow2 24M
qemu-img create -q -f vmdk -u -b gone.vmdk -F vmdk missing_parent.vmdk 24M 2>/dev/null ||
  qemu-img create -q -f vmdk -b vmdk_base.vmdk -F vmdk missing_parent.vmdk
cp vmdk_base.vmdk moved_base.vmdk
qemu-img create -q -f vmdk -b moved_base.vmdk -F vmdk orphan_delta.vmdk
rm moved_base.vmdk
