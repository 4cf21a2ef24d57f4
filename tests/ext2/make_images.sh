#!/usr/bin/env bash
# Ext2 images made by mke2fs from a generated tree, changed with debugfs -w
# (special files, modes, times, a deleted entry), and what debugfs says of each:
#   NAME.img       the image
#   NAME.listing   dir TAB name TAB inode TAB mode (octal), every directory from
#                  the root down, records in on-disk order, "." and ".." left out
#   NAME.inodes    inode TAB type TAB size TAB atime TAB ctime TAB mtime (signed)
#   NAME.dump/N    the content of regular file inode N, as debugfs dumps it
# plus far.img, a 4 KiB-block volume of 5 GiB with a marker in a block past 4 GiB.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../support/debugfs_reference.sh"
out="$1"
source "$here/../support/fixture_output.sh"
fixture_output "$out"


make_tree() {  # dir block-size
  local t="$1" bs="$2"
  mkdir -p "$t/sub/deeper/deepest" "$t/empty" "$t/sticky" "$t/big"
  for size in 0 1 $((bs - 1)) $bs $((bs + 1)) $((12 * bs)) $((12 * bs + 1)) $((300 * 1024 + 17)); do
    pattern "$size" "$size" > "$t/size_$size"
  done
  pattern 5000 1 > "$t/sub/deeper/deepest/nested file"
  pattern 100 2 > "$t/with space"
  pattern 100 3 > "$t/colon:name"
  pattern 100 4 > "$t/$(printf 'na\xc3\xafve-\xe6\x97\xa5\xe6\x9c\xac')"
  pattern 10 5 > "$t/.hidden"
  pattern 10 6 > "$t/..."
  pattern 10 7 > "$t/$(printf 'n%.0s' $(seq 255))"
  ln "$t/with space" "$t/sub/hard link"
  mkfifo "$t/fifo"
  ln -s "size_1" "$t/short link"
  ln -s "$(printf 'long/target/%.0s' $(seq 10))" "$t/long link"
  for i in $(seq 300); do : > "$t/big/entry_with_a_rather_long_name_$i"; done
  chmod 4755 "$t/size_1"; chmod 2750 "$t/size_0"; chmod 0000 "$t/.hidden"; chmod 1777 "$t/sticky"
  chmod 0777 "$t/with space"
  touch -h -d '1999-12-31 23:59:58' "$t/size_1" "$t/short link"
  touch -d '2038-01-19 03:14:07 UTC' "$t/colon:name"
  # Sparse: a piece of data in the direct blocks, at the start of the single,
  # double and (when it fits) triple index ranges, and at the end.
  local p=$((bs / 4)) offsets=() limit=$((80 * 1024 * 1024))
  offsets+=(0 $((12 * bs)) $(((12 + p) * bs)) $(((12 + p + p * p) * bs)))
  : > "$t/sparse"
  local end=0 o
  for o in "${offsets[@]}"; do
    if [ "$o" -ge "$limit" ]; then continue; fi
    pattern 3000 "$o" | dd of="$t/sparse" bs=1 seek="$o" conv=notrunc status=none
    end=$((o + 3000))
  done
  pattern 10 9 | dd of="$t/sparse" bs=1 seek=$((end + 5 * bs + 7)) conv=notrunc status=none
}

# Special files, kinds, modes and times that a tree cannot carry.
debugfs_changes() {  # image
  local first_of_second_block
  # The first record of the big directory's second block, deleted: its block
  # then starts with an unused record.
  first_of_second_block=$(debugfs -R "ls /big" "$1" 2>/dev/null | tr -s ' ' '\n' | awk -v bs="$2" '
    /^\(/ { gsub(/[()]/, ""); len = $0; getline name; if (pos == bs && !done) { print name; done = 1 } pos += len }')
  cat > changes.cmd <<EOF
cd /
mknod chardev c 4 64
mknod blockdev b 8 1
sif chardev mode 020620
sif blockdev mode 060660
write /dev/null socket
sif socket mode 0140755
write /dev/null oddkind
sif oddkind mode 0030644
sif size_0 mtime -100
sif size_0 atime 0x80000000
sif size_0 ctime 0
sif fifo mtime 0x7fffffff
rm /big/$first_of_second_block
rm /big/entry_with_a_rather_long_name_299
EOF
  debugfs -w -f changes.cmd "$1" >/dev/null 2>&1
}


describe_image() {  # name
  local img="$1.img"
  list_directory "$img" / > "$1.listing"
  cut -f3 "$1.listing" | sort -n -u | sed 's/^/stat </; s/$/>/' > stat.cmd
  debugfs -f stat.cmd "$img" 2>/dev/null | awk '
    function signed(hex,   v, i) {
      v = 0; hex = tolower(substr(hex, 3, 8))
      for (i = 1; i <= length(hex); i++) v = v * 16 + index("0123456789abcdef", substr(hex, i, 1)) - 1
      return v >= 2147483648 ? v - 4294967296 : v
    }
    function row() { printf "%s\t%s\t%s\t%.0f\t%.0f\t%.0f\n", inode, type, size, a, c, m }
    /^Inode:/ { if (inode) row()
                inode = $2; type = $4; if ($5 != "Mode:") type = type " " $5 }
    /^User:/ { for (i = 1; i < NF; i++) if ($i == "Size:") size = $(i + 1) }
    /^ *atime:/ { a = signed($2) } /^ *ctime:/ { c = signed($2) } /^ *mtime:/ { m = signed($2) }
    END { if (inode) row() }' > "$1.inodes"
  mkdir -p "$1.dump"
  awk -F'\t' '$2 == "regular" { print "dump <" $1 "> '"$1"'.dump/" $1 }' "$1.inodes" > dump.cmd
  debugfs -f dump.cmd "$img" >/dev/null 2>&1
  # Keep the dumps of sparse files sparse on the host too.
  for f in "$1.dump"/*; do fallocate -d "$f" 2>/dev/null || true; done
}

make_image() {  # name block-size mke2fs-options...
  local name="$1" bs="$2"; shift 2
  rm -rf tree; mkdir tree
  make_tree tree "$bs"
  mke2fs -q -F -t ext2 -b "$bs" "$@" -d tree "$name.img" 8M >/dev/null 2>&1
  debugfs_changes "$name.img" "$bs"
  describe_image "$name"
  rm -rf tree
}

make_image k1 1024 -I 128
make_image k2 2048 -I 128
make_image k4 4096 -I 128
make_image r0 1024 -r 0

# Block 1,310,720 of 4 KiB starts at byte 5 GiB; the volume spans 6 GiB, sparse.
truncate -s 6G far.img
mke2fs -q -F -t ext2 -I 128 -b 4096 -N 64 far.img >/dev/null 2>&1
printf 'block beyond 4 GiB' | dd of=far.img bs=1 seek=$((1310720 * 4096)) conv=notrunc status=none

rm -f changes.cmd stat.cmd dump.cmd
echo ok > done
