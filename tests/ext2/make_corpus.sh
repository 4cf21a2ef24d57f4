#!/usr/bin/env bash
# Makes the damaged-image corpus in tests/data/ext2-corpus: one tiny valid
# volume made by mke2fs, and copies of it damaged in one place each. The
# images are committed; run this again only to change them, then check
# expected.tsv (what the corpus test asserts of each image) by hand.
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
  debugfs -R "bmap <$1> $2" base.img 2>/dev/null
}
inode_of() {  # path
  debugfs -R "stat $1" base.img 2>/dev/null | awk '/^Inode:/ { print $2 }'
}
# poke name offset width value: a copy of the base with a little-endian value written.
poke() {
  local name="$1" offset="$2" width="$3" value="$4" bytes="" i
  [ -f "$out/$name.img" ] || cp base.img "$out/$name.img"
  for ((i = 0; i < width; i++)); do bytes+=$(printf '\\x%02x' $(((value >> (8 * i)) & 0xFF))); done
  printf "$bytes" | dd of="$out/$name.img" bs=1 seek="$offset" conv=notrunc status=none
}

inode_offset() {  # inode number: byte offset of the inode in the image
  local line block offset
  line=$(debugfs -R "imap <$1>" base.img 2>/dev/null | grep 'located at block')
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

echo "wrote $(ls "$out"/*.img | wc -l) images to $out"
