#!/usr/bin/env bash
# Ext4 images made by mke2fs -t ext4 from one generated tree, in the variants
# that modern mode reads, changed with debugfs -w (device nodes, times before
# 1970 and after 2038, uninitialised extents, an inline directory) and indexed
# by e2fsck -D, and what debugfs and dumpe2fs say of each:
#   NAME.img          the image (6 GiB, sparse)
#   NAME.listing      dir TAB name TAB inode TAB mode (octal), every directory
#                     from the root down, records in on-disk order
#   NAME.inodes       inode TAB type TAB size TAB atime TAB ctime TAB mtime TAB
#                     flags (hex): 64-bit sizes and times, epoch bits applied
#   NAME.dump/N       the content of regular file inode N, for sizes from 1 byte
#                     to 16 MiB (the 5 GiB file is compared with the tree instead)
#   NAME.descriptors  the block of each group descriptor block, in order
#   NAME.htree        "levels N" of the hashed directory /many
#   NAME.extents      debugfs's extent listing of /fragmented and /prealloc
#   tree/             the source tree, kept for the 5 GiB file (sparse)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../support/debugfs_reference.sh"
out="$1"
source "$here/../support/fixture_output.sh"
fixture_output "$out"


put() {  # file offset text: text written at offset, the file extended as needed
  printf '%s' "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

make_tree() {  # dir entries-in-many
  local t="$1" many="$2" i
  mkdir -p "$t/sub/deeper" "$t/small" "$t/many" "$t/kinds" "$t/dates" "$t/empty"
  # Around the 60 bytes of i_block and the room of a 256-byte inode beyond it.
  for size in 0 1 59 60 61 100 150 160 200 1023 1024 1025 4095 4096 4097 49153 $((300 * 1024 + 17)); do
    pattern "$size" "$size" > "$t/size_$size"
  done
  for i in $(seq 300); do pattern $((i % 190)) "$i" > "$t/small/file_$i"; done
  (cd "$t/many" && seq -w 1 "$many" | sed 's/^/entry_with_a_fairly_long_name_/' | xargs touch)
  pattern 5000 1 > "$t/sub/deeper/nested file"
  pattern 100 4 > "$t/$(printf 'na\xc3\xafve-\xe6\x97\xa5\xe6\x9c\xac')"
  pattern 10 7 > "$t/$(printf 'n%.0s' $(seq 255))"
  ln "$t/size_100" "$t/sub/hard link"
  ln -s size_1 "$t/short link"
  ln -s "$(printf 'a/long/symlink/target/%.0s' $(seq 10))" "$t/long link"
  mkfifo "$t/kinds/fifo"
  python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$t/kinds/socket"
  mknod "$t/kinds/chardev" c 4 64
  mknod "$t/kinds/blockdev" b 8 1
  for name in old older future far; do pattern 20 3 > "$t/dates/$name"; done
  # 400 one-block pieces between holes: more extents than a leaf block of 1 KiB
  # holds, so the tree grows index levels.
  : > "$t/fragmented"
  for i in $(seq 0 399); do put "$t/fragmented" $((i * 8192)) "piece $i"; done
  # Data at the start, across the 4 GiB boundary, past it and at the end: 5 GiB + 3 bytes.
  : > "$t/huge"
  put "$t/huge" 0 "head of the huge file"
  put "$t/huge" $((4 * 1024 * 1024 * 1024 - 10)) "across 4 GiB"
  put "$t/huge" $((4 * 1024 * 1024 * 1024 + 1024 * 1024)) "past 4 GiB"
  put "$t/huge" $((5 * 1024 * 1024 * 1024 - 13)) "end of huge!!"
  truncate -s $((5 * 1024 * 1024 * 1024 + 3)) "$t/huge"
  # Data in its first and last blocks; debugfs preallocates the hole between.
  : > "$t/prealloc"
  put "$t/prealloc" 0 "first block"
  put "$t/prealloc" $((64 * 4096)) "last block"
}

# What a tree cannot carry: times outside 1970 to 2038 (mke2fs -d keeps only
# their low 32 bits; given as seconds, since debugfs 1.47 reads a date before
# 1970 a day late), uninitialised extents, an inline directory.
debugfs_changes() {  # image
  cat > "$1.changes.cmd" <<'EOF'
sif /dates/old mtime @-302443200
sif /dates/old atime @-777909600
sif /dates/older mtime @-2147483640
sif /dates/future mtime @4107819967
sif /dates/future atime @2214129600
sif /dates/future ctime @4102444799
sif /dates/far mtime @13569465600
fallocate /prealloc 4 40
mkdir /made_by_debugfs
write /etc/hostname /made_by_debugfs/first
write /etc/hostname /made_by_debugfs/second
EOF
  debugfs -w -f "$1.changes.cmd" "$1" >/dev/null 2>&1
  rm -f "$1.changes.cmd"
}


describe_image() {  # name
  local img="$1.img"
  list_directory "$img" / > "$1.listing"
  cut -f3 "$1.listing" | sort -n -u | sed 's/^/stat </; s/$/>/' > "$1.stat.cmd"
  debugfs -f "$1.stat.cmd" "$img" 2>/dev/null | awk "$debugfs_time_functions"'
    function row() { printf "%s\t%s\t%s\t%s\t%s\t%s\t%s\n", inode, type, size, a, c, m, flags }
    /^Inode:/ { if (inode) row()
                inode = $2; type = $4; if ($5 != "Mode:") type = type " " $5
                flags = ""; for (i = 1; i < NF; i++) if ($i == "Flags:") flags = $(i + 1) }
    /^User:/ { for (i = 1; i < NF; i++) if ($i == "Size:") size = $(i + 1) }
    /^ *atime:/ { a = seconds($2) } /^ *ctime:/ { c = seconds($2) } /^ *mtime:/ { m = seconds($2) }
    END { if (inode) row() }' > "$1.inodes"
  mkdir -p "$1.dump"
  awk -F'\t' '$2 == "regular" && $3 > 0 && $3 <= 16777216 { print "dump <" $1 "> '"$1"'.dump/" $1 }' \
    "$1.inodes" > "$1.dump.cmd"
  debugfs -f "$1.dump.cmd" "$img" >/dev/null 2>&1
  # debugfs 1.47 dumps an inline file of under 60 bytes as all of i_block: cut
  # each dump to the size debugfs's own stat gives.
  awk -F'\t' '$2 == "regular" && $3 > 0 && $3 <= 16777216 { print $1 " " $3 }' "$1.inodes" |
    while read -r inode size; do
      if [ "$(stat -c %s "$1.dump/$inode")" -gt "$size" ]; then truncate -s "$size" "$1.dump/$inode"; fi
    done
  for f in "$1.dump"/*; do fallocate -d "$f" 2>/dev/null || true; done
  debugfs -R "htree /many" "$img" 2>/dev/null | awk '/Indirect levels:/ { print "levels " $3 }' > "$1.htree"
  { debugfs -R "ex /fragmented" "$img"; debugfs -R "ex /prealloc" "$img"; } > "$1.extents" 2>/dev/null
  describe_descriptors "$1"
  rm -f "$1.stat.cmd" "$1.dump.cmd"
}

# Primary descriptor blocks: the table after the superblock, or with meta_bg the
# block in the first group of each group of groups.
describe_descriptors() {  # name
  dumpe2fs "$1.img" 2>/dev/null | awk '
    /^Block size:/ { bs = $3 } /^Group descriptor size:/ { ds = $4 }
    /^Filesystem features:/ { meta = / meta_bg/ }
    /^Blocks count:/ { blocks = $3 } /^Blocks per group:/ { bpg = $4 }
    /^Group [0-9]+:/ { group = $2 + 0 }
    /Group descriptors? at/ {
      if (!ds) ds = 32
      per_block = bs / ds
      for (i = 1; i <= NF; i++) if ($i == "at") at = $(i + 1)
      sub(/,$/, "", at); n = split(at, range, "-"); if (n == 1) range[2] = range[1]
      if (!meta && group == 0) for (b = range[1]; b <= range[2]; b++) print b
      if (meta && group % per_block == 0) print range[1]
    }' > "$1.descriptors"
}

build_variant() {  # name tree mke2fs-options...
  local name="$1" tree="$2"; shift 2
  rm -f "$name.img"
  truncate -s 6G "$name.img"
  mke2fs -q -F -t ext4 -N 40000 -E lazy_itable_init=1,lazy_journal_init=1 "$@" -d "$tree" "$name.img" \
    >/dev/null 2>&1
  e2fsck -fyD "$name.img" >/dev/null 2>&1 || [ $? -le 1 ]
  debugfs_changes "$name.img"
  describe_image "$name"
  fallocate -d "$name.img" 2>/dev/null || true
}

make_tree tree 20000
make_tree tree_small 2000

# The two hashed directories of 20,000 entries take mke2fs most of a minute
# each; the variants are made side by side.
pids=()
build_variant defaults tree & pids+=($!)
build_variant k1 tree -b 1024 & pids+=($!)
build_variant no64bit tree_small -O ^64bit & pids+=($!)
build_variant inline tree_small -O inline_data & pids+=($!)
build_variant meta_bg tree_small -b 1024 -O meta_bg,^resize_inode & pids+=($!)
build_variant k4 tree_small -b 4096 & pids+=($!)
build_variant sparse_super2 tree_small -b 4096 -g 4096 -O meta_bg,^resize_inode,sparse_super2 & pids+=($!)
for pid in "${pids[@]}"; do wait "$pid"; done

rm -rf tree_small
echo ok > done
