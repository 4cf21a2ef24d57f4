#!/usr/bin/env bash
# Small volumes made by mke2fs with the features modern mode reads as the kernel
# does, and what debugfs says of each:
#   NAME.img      the image
#   NAME.listing  dir TAB name TAB inode TAB mode (octal), every directory from
#                 the root down, records in on-disk order
#   NAME.dump/N   the content of regular file inode N
# The volumes: k64 (64 KiB blocks without metadata_csum), bigalloc_k1 (bigalloc
# on 1 KiB blocks, first data block 0), encrypt (the encrypt feature, one
# directory and the file in it flagged encrypted by debugfs; encrypt_file, the
# same volume with one file of the root flagged instead), meta_bg_bigalloc_k1
# (meta_bg with bigalloc on 1 KiB blocks: 40 groups in three descriptor spans,
# inodes and data in groups of each, a sparse 160 MB).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../support/debugfs_reference.sh"
out="$1"
source "$here/../support/fixture_output.sh"
fixture_output "$out"

mkdir -p tree/sub/deeper tree/locked
for size in 1 1000 70000 200000; do
  head -c "$size" /dev/urandom > "tree/file_$size"
done
echo "nested" > tree/sub/deeper/nested
echo "behind a key" > tree/locked/secret

describe() {  # name
  list_directory "$1.img" / > "$1.listing"
  mkdir -p "$1.dump"
  awk -F'\t' '$4 ~ /^10/ { print "dump <" $3 "> '"$1"'.dump/" $3 }' "$1.listing" > "$1.dump.cmd"
  debugfs -f "$1.dump.cmd" "$1.img" >/dev/null 2>&1
  rm -f "$1.dump.cmd"
}

make_volume() {  # name size mke2fs-options...
  local name="$1" size="$2"; shift 2
  truncate -s "$size" "$name.img"
  mke2fs -q -F -t ext4 -O ^has_journal "$@" -d tree "$name.img" >/dev/null 2>&1
}

make_volume k64 16M -b 65536 -O ^metadata_csum
make_volume bigalloc_k1 16M -b 1024 -O bigalloc -C 16384
make_volume encrypt 8M -b 4096 -O encrypt
# Eight inodes a group and a directory each, so that the files spread over groups
# whose descriptors lie in every span.
mkdir -p spread
for i in $(seq 1 110); do
  mkdir "spread/d$i"
  head -c $((i * 300)) /dev/urandom > "spread/d$i/f"
done
truncate -s 160M meta_bg_bigalloc_k1.img
mke2fs -q -F -t ext4 -O ^has_journal,bigalloc,meta_bg,^resize_inode -b 1024 -C 2048 -g 2048 -N 150 -d spread \
  meta_bg_bigalloc_k1.img >/dev/null 2>&1
# Each as e2fsck finds it, clean; then the encrypted flags, which e2fsck would
# call damage without the keys' contexts that a kernel writes.
for name in k64 bigalloc_k1 encrypt meta_bg_bigalloc_k1; do
  e2fsck -fn "$name.img" >/dev/null 2>&1
  describe "$name"
done
cp encrypt.img encrypt_file.img
debugfs -w -f - encrypt.img >/dev/null 2>&1 <<'CMDS'
sif /locked flags 0x80800
sif /locked/secret flags 0x80800
CMDS
debugfs -w -R "sif /file_1000 flags 0x80800" encrypt_file.img >/dev/null 2>&1
echo ok > done
