#!/usr/bin/env bash
# Makes the damaged-image corpus in tests/data/ext2-corpus: one tiny valid
# ext2 volume and one tiny ext4 volume (extents, 64-bit descriptors, inline
# data, 256-byte inodes) made by mke2fs, and copies of each damaged in one
# place. The images are committed; run this again only to change them, then
# check expected.tsv (what the corpus test asserts of each image, in both
# modes) by hand.
# Usage: tests/ext2/make_corpus.sh [output-dir]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="${1:-$here/../data/ext2-corpus}"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

# The tree: a file that needs the single index block, a subdirectory, a link.
mkdir -p tree/sub
printf 'hello\n' > tree/hello
awk 'BEGIN { for (i = 0; i < 14 * 1024 + 5; i++) printf "%c", 65 + i % 26 }' > tree/big
printf 'inner' > tree/sub/inner
ln -s hello tree/link
touch -h -d '2020-01-01 00:00:00 UTC' tree tree/* tree/sub/*
E2FSPROGS_FAKE_TIME=1577836800 mke2fs -q -F -t ext2 -b 1024 -I 128 -N 16 -m 0 -O none \
  -U 11111111-2222-3333-4444-555555555555 -E hash_seed=11111111-2222-3333-4444-555555555555 \
  -d tree base.img 64 >/dev/null 2>&1
truncate -s 64K base.img
for n in 2 11 12 13 14 15 16; do echo "sif <$n> ctime 20200101000000"; done > ctime.cmd
debugfs -w -f ctime.cmd base.img >/dev/null 2>&1

block_of() {  # inode logical-block: physical block
  debugfs -R "bmap <$1> $2" "$base_image" 2>/dev/null
}
inode_of() {  # path
  debugfs -R "stat $1" "$base_image" 2>/dev/null | awk '/^Inode:/ { print $2 }'
}
peek() {  # offset width: the little-endian value in the base
  od -An -tu"$2" -j "$1" -N "$2" "$base_image" | tr -d ' '
}
# poke name offset width value: a copy of the base with a little-endian value written.
base_image=base.img
poke() {
  local name="$1" offset="$2" width="$3" value="$4" bytes="" i
  [ -f "$out/$name.img" ] || cp "$base_image" "$out/$name.img"
  for ((i = 0; i < width; i++)); do bytes+=$(printf '\\x%02x' $(((value >> (8 * i)) & 0xFF))); done
  printf "$bytes" | dd of="$out/$name.img" bs=1 seek="$offset" conv=notrunc status=none
}

inode_offset() {  # inode number: byte offset of the inode in the image
  local line block offset
  line=$(debugfs -R "imap <$1>" "$base_image" 2>/dev/null | grep 'located at block')
  block=$(echo "$line" | sed 's/.*block \([0-9]*\),.*/\1/')
  offset=$(echo "$line" | sed 's/.*offset \(0x[0-9a-f]*\).*/\1/')
  echo $((block * 1024 + offset))
}

sb=1024
root=$(inode_offset 2)
root_block=$(block_of 2 0)
big=$(inode_of /big)
big_inode=$(inode_offset "$big")
big_index=$(debugfs -R "stat /big" base.img 2>/dev/null | sed -n 's/.*(IND):\([0-9]*\).*/\1/p')
sub=$(inode_of /sub)
sub_block=$(block_of "$sub" 0)
descriptor=$((2 * 1024))

rm -f "$out"/*.img
cp base.img "$out/valid.img"

# The superblock.
poke bad_magic $((sb + 56)) 2 0x1234
poke inode_size_256 $((sb + 88)) 2 256
poke log_block_size_7 $((sb + 24)) 4 7
poke log_block_size_22 $((sb + 24)) 4 22
poke log_frag_size_minus_1 $((sb + 28)) 4 0xFFFFFFFF
poke zero_blocks_per_group $((sb + 32)) 4 0
poke zero_inodes_per_group $((sb + 40)) 4 0
poke blocks_below_first_data_block $((sb + 4)) 4 0
poke descriptors_past_the_volume $((sb + 4)) 4 2
poke blocks_count_huge $((sb + 4)) 4 0xFFFFFFFF
poke descriptors_past_the_device $((sb + 4)) 4 0xFFFFFFFF
poke descriptors_past_the_device $((sb + 32)) 4 0x10000
poke inodes_count_beyond_groups $((sb + 0)) 4 100000

# Group descriptor: the inode table moved out of the volume.
poke inode_table_out_of_range $((descriptor + 8)) 4 0xFFFFFF00

# Root directory records: "." at 0 (12 bytes), ".." at 12 (12 bytes), then lost+found at 24.
poke root_rec_len_0 $((root_block * 1024 + 24 + 4)) 2 0
poke root_rec_len_short_of_name $((root_block * 1024 + 24 + 4)) 2 12
poke root_record_past_the_end $((root_block * 1024 + 24 + 4)) 2 2000
poke root_name_past_its_record $((root_block * 1024 + 24 + 6)) 1 255
poke root_child_inode_1 $((root_block * 1024 + 24)) 4 1
poke root_child_inode_beyond_count $((root_block * 1024 + 24)) 4 17
poke inodes_count_beyond_groups $((root_block * 1024 + 24)) 4 40

# Root inode: sizes the data cannot back, and a root that is not a directory.
poke root_size_huge $((root + 4)) 4 0xFFFFFF00
poke root_size_beyond_its_blocks $((root + 4)) 4 8192
poke root_not_a_directory $((root + 0)) 2 0x81A4
poke root_block_out_of_range $((root + 40)) 4 0xFFFFFFF0
poke root_block_zero $((root + 40)) 4 0

# The big file: a data block, its index pointer and an entry of its index block out of range.
poke file_block_out_of_range $((big_inode + 40 + 4 * 3)) 4 70000
poke file_index_pointer_out_of_range $((big_inode + 40 + 4 * 12)) 4 64
poke file_index_entry_out_of_range $((big_index * 1024 + 4)) 4 0xFFFFFFFF
poke file_size_huge $((big_inode + 4)) 4 0xFFFFFFFF

# The subdirectory's "inner" record (at 24) made to name the root: a cycle.
poke directory_cycle $((sub_block * 1024 + 24)) 4 2

# Half an image: the later blocks cannot be read.
head -c 20480 base.img > "$out/truncated.img"

# ---------------------------------------------------------------- the ext4 volume
# Its tree: an inline file, a file of one extent, one of six extents (a tree
# with an index level), an inline directory, a link.
rm -rf tree ext4.img
mkdir -p tree/sub
printf 'hello\n' > tree/hello
awk 'BEGIN { for (i = 0; i < 14 * 1024 + 5; i++) printf "%c", 65 + i % 26 }' > tree/big
: > tree/frag
for i in 0 1 2 3 4 5; do printf 'piece %s' "$i" | dd of=tree/frag bs=1 seek=$((i * 3072)) conv=notrunc status=none; done
printf 'inner' > tree/sub/inner
ln -s hello tree/link
touch -h -d '2020-01-01 00:00:00 UTC' tree tree/* tree/sub/*
truncate -s 128K ext4.img
E2FSPROGS_FAKE_TIME=1577836800 mke2fs -q -F -t ext4 -b 1024 -I 256 -N 32 -m 0 \
  -O ^has_journal,^resize_inode,inline_data -U 11111111-2222-3333-4444-555555555555 \
  -E hash_seed=11111111-2222-3333-4444-555555555555 -d tree ext4.img 128 >/dev/null 2>&1
for n in 2 11 12 13 14 15 16 17; do echo "sif <$n> ctime 20200101000000"; done > ctime.cmd
debugfs -w -f ctime.cmd ext4.img >/dev/null 2>&1
base_image=ext4.img
cp ext4.img "$out/modern_valid.img"

incompat=$(peek $((sb + 96)) 4)
hello=$(inode_offset "$(inode_of /hello)")
big=$(inode_offset "$(inode_of /big)")
frag=$(inode_offset "$(inode_of /frag)")
frag_leaf=$(debugfs -R "ex /frag" ext4.img 2>/dev/null | awk '$1 == "0/" { print $8; exit }')
sub=$(inode_offset "$(inode_of /sub)")
# The inode's attribute area follows i_extra_isize (32): magic, then system.data's entry.
entry=$((hello + 128 + 32 + 4))
[ "$(dd if=ext4.img bs=1 skip=$((entry + 16)) count=4 status=none)" = data ] ||
  { echo "system.data is not the first attribute of /hello" >&2; exit 1; }

# The superblock: features, sizes, the block count's high half.
poke modern_incompat_unknown $((sb + 96)) 4 $((incompat | 0x40000))
poke modern_encrypt $((sb + 96)) 4 $((incompat | 0x10000))
poke modern_needs_recovery $((sb + 96)) 4 $((incompat | 0x4))
poke modern_inode_size_384 $((sb + 88)) 2 384
poke modern_desc_size_32 $((sb + 254)) 2 32
poke modern_blocks_count_high $((sb + 336)) 4 1
# Group descriptor: the inode table's high half.
poke modern_inode_table_high $((descriptor + 40)) 4 1

# Extents: the root of /big, the index and leaf of /frag.
poke modern_extent_root_magic $((big + 40)) 2 0
poke modern_extent_root_max $((big + 40 + 4)) 2 5
poke modern_extent_root_depth $((big + 40 + 6)) 2 6
poke modern_extent_start_outside $((big + 40 + 12 + 8)) 4 0xFFFFFF
poke modern_extent_index_outside $((frag + 40 + 12 + 4)) 4 5000
poke modern_extent_leaf_magic $((frag_leaf * 1024)) 2 0
poke modern_extent_leaf_depth $((frag_leaf * 1024 + 6)) 2 1
poke modern_extent_leaf_overlap $((frag_leaf * 1024 + 12 + 12)) 4 0
poke modern_size_high_huge $((big + 108)) 4 0xFFFFFFFF

# The extra fields and inline data of /hello; the inline records of /sub.
poke modern_extra_isize_odd $((hello + 128)) 2 30
poke modern_extra_isize_past $((hello + 128)) 2 132
poke modern_inline_value_past $((entry + 8)) 4 200
poke modern_inline_name_past $((entry)) 1 255
poke modern_inline_size_huge $((hello + 4)) 4 200
poke modern_inline_dir_rec_len_0 $((sub + 40 + 4 + 4)) 2 0
poke modern_inline_dir_record_past $((sub + 40 + 4 + 4)) 2 400

# ---------------------------------------------------------------- checksummed volumes
# A volume with metadata_csum whose directory of 80 entries e2fsck -D indexes,
# and one with gdt_csum; the damaged copies are cases tools/damage/damage_run.sh
# found over them (-k), each now reported by the checksum it breaks.
rm -rf tree
mkdir -p tree/dir
printf 'hello\n' > tree/hello
: > tree/frag
for i in 0 1 2 3 4 5; do printf 'piece %s' "$i" | dd of=tree/frag bs=1 seek=$((i * 3072)) conv=notrunc status=none; done
(cd tree/dir && seq -w 1 80 | sed 's/^/entry_with_a_long_name_/' | xargs touch)
touch -h -d '2020-01-01 00:00:00 UTC' tree tree/* tree/dir/*
for variant in csum gdt; do
  features=^has_journal,^resize_inode
  [ "$variant" = gdt ] && features="$features,^metadata_csum,^64bit,uninit_bg"
  rm -f "$variant.img"
  E2FSPROGS_FAKE_TIME=1577836800 mke2fs -q -F -t ext4 -b 1024 -I 256 -N 128 -m 0 -O "$features" \
    -U 11111111-2222-3333-4444-555555555555 -E hash_seed=11111111-2222-3333-4444-555555555555 \
    -d tree "$variant.img" 256 >/dev/null 2>&1
  E2FSPROGS_FAKE_TIME=1577836800 e2fsck -fyD "$variant.img" >/dev/null 2>&1 || [ $? -le 1 ]
  # e2fsck stamps the indexed directory and the superblock with the clock.
  # mke2fs gives every inode the clock as its ctime, and e2fsck stamps the
  # directory it indexes and the superblock.
  { (cd tree && find . | sed 's|^\.||; s|^$|/|') | while read -r p; do
      for t in atime ctime mtime; do echo "sif \"$p\" $t 20200101000000"; done
    done
    echo "sif <11> ctime 20200101000000"
    echo "ssv wtime 20200101000000"; echo "ssv lastcheck 20200101000000"; } > times.cmd
  E2FSPROGS_FAKE_TIME=1577836800 debugfs -w -f times.cmd "$variant.img" >/dev/null 2>&1
  cp "$variant.img" "$out/${variant}_valid.img"
done
base_image=csum.img
dir_inode=$(inode_of /dir)
# Found by tools/damage/damage_run.sh -k over csum_valid.img, seed 16.
poke csum_superblock $((1208)) 1 159
poke csum_descriptor $((2100)) 1 182
poke csum_inode $((40332)) 1 216
poke csum_extent_block $((27115)) 1 116
poke csum_directory_block $((9095)) 1 61
# The htree root of /dir and a leaf below it, each changed in one entry.
poke csum_htree_root $(($(block_of "$dir_inode" 0) * 1024 + 40)) 1 0x5A
poke csum_htree_leaf $(($(block_of "$dir_inode" 2) * 1024 + 8)) 1 0x5A
base_image=gdt.img
poke gdt_descriptor $((2060)) 1 43

echo "wrote $(ls "$out"/*.img | wc -l) images to $out"
