#!/usr/bin/env bash
# Small volumes made by mke2fs with each kind of metadata checksum, their
# directories indexed by e2fsck -D, and where each checksummed structure lies
# with the checksum dumpe2fs and debugfs give for it:
#   NAME.img        the image
#   NAME.checksums  where its metadata lies (locate_metadata.sh)
#   NAME.features   dumpe2fs's feature line
# Variants: csum4k (metadata_csum, 4 KiB blocks, 4 groups), csum1k (1 KiB
# blocks, a two-level htree), csum128 (128-byte inodes: 16-bit inode
# checksums), seed (csum_seed, the UUID changed after mke2fs), gdt32 and gdt64
# (gdt_csum, 32- and 64-byte descriptors), plain4k (ext4 without checksums),
# ext2 (no flex_bg: each group's tables inside the group).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$1"
source "$here/../support/fixture_output.sh"
fixture_output "$out"


mkdir -p tree/sub/deeper tree/many
printf 'hello\n' > tree/hello
pattern 100000 3 > tree/big
pattern 5000 5 > tree/sub/deeper/nested
pattern 300 9 > tree/sub/inner
# Pieces between holes: more extents than a root holds, so index levels.
: > tree/frag
for i in $(seq 0 399); do printf 'piece %s' "$i" | dd of=tree/frag bs=1 seek=$((i * 8192)) conv=notrunc status=none; done
(cd tree/many && seq -w 1 2500 | sed 's/^/entry_with_a_fairly_long_name_/' | xargs touch)
ln -s hello tree/link
touch -h -d '2020-01-01 00:00:00 UTC' tree tree/* tree/sub/* tree/sub/deeper/*

uuid=11111111-2222-3333-4444-555555555555
make() {  # name block-size mke2fs-options...
  local name="$1" bs="$2"
  shift 2
  E2FSPROGS_FAKE_TIME=1577836800 mke2fs -q -F -t "${type:-ext4}" -b "$bs" -U "$uuid" -E hash_seed="$uuid" "$@" \
    -d tree "$name.img" 16M >/dev/null 2>&1
  e2fsck -fyD "$name.img" >/dev/null 2>&1 || [ $? -le 1 ]
}

make csum4k 4096 -g 1024 -O ^has_journal
make csum1k 1024 -O ^has_journal
make csum128 1024 -I 128 -O ^has_journal
make seed 4096 -g 1024 -O ^has_journal,metadata_csum_seed
tune2fs -U 99999999-8888-7777-6666-555555555555 seed.img >/dev/null 2>&1
make gdt32 4096 -g 1024 -O ^has_journal,^metadata_csum,^64bit,uninit_bg
make gdt64 1024 -O ^has_journal,^metadata_csum,64bit,uninit_bg
make plain4k 4096 -g 1024 -O ^has_journal,^metadata_csum
type=ext2 make ext2 1024

for img in *.img; do
  dumpe2fs -h "$img" 2>/dev/null | grep "^Filesystem features:" > "${img%.img}.features"
  bash "$here/locate_metadata.sh" "$img" > "${img%.img}.checksums"
done
rm -rf tree
