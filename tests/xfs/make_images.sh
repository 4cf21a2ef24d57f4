#!/usr/bin/env bash
# XFS images made by mkfs.xfs, their trees written by the kernel through a loop
# mount, and what the kernel shows of each, read-only mounted again:
#   NAME.img        the image (sparse, 16 to 64 MiB)
#   NAME.listing    reference_listing.py of the read-only mount
#   NAME.metadata   byte offsets of metadata blocks and inodes (xfs_db), for damage runs
#   features.tree   the tree of features.img as the kernel reads it (cp -a)
#   features.uuid   its UUID as xfs_db gives it
#   gpt-linux.img, gpt-home.img, mbr.img, gpt-linux.qcow2, gpt-linux.vhdx
#                   features.img as the first partition of a disk
#   lvm.img         features.img as the logical volume "root" of the group
#                   named in lvm.vg, on a whole-disk physical volume
#   luks.img, luks.pass   features.img in a LUKS1 container and its passphrase
#   v4.img, v4.tree-listing   a version 4 volume and the listing of the tree it was made from
# NAME: default, features (rmapbt, nrext64, a label), block1k, dir64k, inode1k, dirty (not cleanly unmounted).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$1"
source "$here/../support/fixture_output.sh"
fixture_output "$out"

# mkfs.xfs refuses volumes under 300 MB unless it believes it runs under the
# XFS test suite; these variables tell it so.
export TEST_DIR="$out" TEST_DEV=none QA_CHECK_FS=1

mnt="$out/mnt"
mkdir -p "$mnt"
lvm_loop=""
lvm_group="fkxfs$$x$(date +%s)"  # unique on a shared machine
lvm_config() {
  printf 'devices { filter = [ "a|^%s$|", "r|.*|" ] use_devicesfile = 0 hints = "none" }
           backup { backup = 0 archive = 0 }' "$lvm_loop"
}
cleanup() {
  mountpoint -q "$mnt" && umount "$mnt"
  if [ -n "$lvm_loop" ]; then
    vgremove -q -f --config "$(lvm_config)" "$lvm_group" >/dev/null 2>&1
    losetup -d "$lvm_loop"
  fi
  true
}
trap cleanup EXIT

# awk may still be writing when head has its bytes: its SIGPIPE is no failure.
numbered() { ( set +o pipefail; numbered_pattern "$@" ); }

put() {  # file offset text
  printf '%s' "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

fill_tree() {  # dir [attributes: on an XFS mount, with attribute forks]
  local t="$1" i
  mkdir -p "$t/forms/short" "$t/forms/block" "$t/forms/leaf" "$t/forms/node" "$t/forms/tree" "$t/sub/deeper" "$t/kinds"
  for i in $(seq 5); do pattern 10 "$i" > "$t/forms/short/s$i"; done
  for i in $(seq 40); do : > "$t/forms/block/name_$i"; done
  for i in $(seq 400); do : > "$t/forms/leaf/a_somewhat_longer_name_$i"; done
  # Thousands of names: a node directory; then one written in turns with
  # files, so that its blocks scatter and its extents need a B+tree.
  for i in $(seq 3000); do : > "$t/forms/node/entry_with_a_fairly_long_name_$i"; done
  for i in $(seq 3000); do
    : > "$t/forms/tree/another_entry_with_a_long_name_$i"
    if (( i % 40 == 0 )); then pattern 3000 "$i" > "$t/forms/tree/filler_$i"; fi
  done
  for size in 0 1 100 1023 1024 1025 4095 4096 4097 65537 300017; do
    numbered "$size" "$size" > "$t/size_$size"
  done
  # Hundreds of pieces between holes: a B+tree extent map.
  : > "$t/fragmented"
  for i in $(seq 0 299); do put "$t/fragmented" $((i * 16384)) "piece $i"; done
  : > "$t/sparse"
  put "$t/sparse" 0 "head"
  put "$t/sparse" $((5 * 1024 * 1024)) "tail"
  truncate -s $((8 * 1024 * 1024 + 5)) "$t/sparse"
  xfs_io -f -c "falloc 0 1m" -c "pwrite -q -S 0x61 65536 4096" "$t/preallocated"
  xfs_io -f -c "falloc -k 0 256k" -c "pwrite -q -S 0x62 0 100" "$t/prealloc_past_end"
  numbered 200000 9 > "$t/original"
  cp --reflink=auto "$t/original" "$t/reflinked copy"
  numbered 100 4 > "$t/$(printf 'na\xc3\xafve-\xe6\x97\xa5\xe6\x9c\xac')"
  numbered 10 7 > "$t/$(printf 'n%.0s' $(seq 255))"
  numbered 5000 1 > "$t/sub/deeper/nested file"
  ln "$t/size_100" "$t/sub/hard link"
  ln -s size_1 "$t/short link"
  ln -s "$(printf 'a/long/symlink/target/%.0s' $(seq 40))" "$t/long link"
  # Attribute forks of each form beside the data forks: SELinux labels (short
  # form), a leaf and a node of names, values in blocks of their own, a B+tree
  # fork; on a short-form directory and a local symlink, whose data forks they
  # shrink.
  python3 - "$t/attrs" "${2:-}" <<'PY'
import os, sys
d, with_attributes = sys.argv[1], sys.argv[2] == "attributes"
os.makedirs(d + "/labelled")
def attribute(path, name, value):
    # mkfs.xfs's prototype keeps none, and the host's file system would not hold them all.
    if with_attributes:
        os.setxattr(path, name, value, follow_symlinks=False)
def made(name, text):
    path = os.path.join(d, name)
    open(path, "w").write(text)
    attribute(path, "security.selinux", b"system_u:object_r:etc_t:s0\0")
    return path
made("labelled/one", "one\n")
made("labelled/two", "two\n")
os.symlink("one", d + "/labelled/link")
attribute(d + "/labelled/link", "trusted.label", b"l" * 100)
attribute(d + "/labelled", "user.note", b"n" * 200)
leaf = made("leaf", "a leaf block of attribute names\n" * 50)
for i in range(60):
    attribute(leaf, f"user.name_{i:03}", b"v" * 40)
node = made("node", "a node of attribute names\n" * 300)
for i in range(1500):
    attribute(node, f"user.a_longer_attribute_name_{i:04}", bytes([i % 251]) * 48)
remote = made("remote values", "values in blocks of their own\n")
for i in range(3):
    attribute(remote, f"user.big_{i}", bytes([65 + i]) * 30000)
# Values written between the blocks of files beside it (so in its allocation
# group) scatter the fork: a B+tree of them.
scattered = made("scattered", "attributes in a B+tree fork\n")
for i in range(60):
    attribute(scattered, f"user.scattered_{i:02}", bytes([i]) * 5000)
    gap = os.open(f"{d}/gap_{i:02}", os.O_WRONLY | os.O_CREAT)
    os.write(gap, b"g" * 8192)
    os.fsync(gap)
    os.close(gap)
PY
  mkfifo "$t/kinds/fifo"
  mknod "$t/kinds/chardev" c 4 64
  mknod "$t/kinds/blockdev" b 8 1
  touch -d '2001-02-03 04:05:06.123456789 UTC' "$t/size_1"
  touch -h -d '1960-01-01 00:00:00.5 UTC' "$t/short link"
  touch -d '2100-06-07 08:09:10.987654321 UTC' "$t/size_0" 2>/dev/null || true
}

metadata_offsets() {  # image: byte offsets of blocks xfs_db finds (inodes, dir and map blocks, links)
  local img="$1" bs path
  bs=$(xfs_db -r -c "sb 0" -c "print blocksize" "$img" | awk '{print $3}')
  echo "superblock 0 512"
  for path in / forms/short forms/block forms/leaf forms/node forms/tree fragmented "long link" sub/deeper; do
    local stack ino
    stack=$(xfs_db -r -c "path /$path" -c "stack" "$img")
    ino=$(sed -n 's/.*inode \([0-9]*\), dir inode.*/\1/p' <<< "$stack")
    sed -n 's/.*byte offset \([0-9]*\), length \([0-9]*\).*/inode \1 \2/p' <<< "$stack"
    # The first blocks of each extent of a directory's or a link's data fork.
    [ "$path" = fragmented ] ||
    xfs_db -r -c "inode $ino" -c "bmap" "$img" 2>/dev/null |
      sed -n 's/.*startblock \([0-9]*\) ([0-9]*\/[0-9]*) count \([0-9]*\).*/\1 \2/p' | awk 'NR <= 40' |
      while read -r fsb count; do
        local db k
        db=$(xfs_db -r -c "convert fsb $fsb daddr" "$img" | sed 's/.*(\([0-9]*\)).*/\1/')
        for k in $(seq 0 $(( (count < 4 ? count : 4) - 1 ))); do echo "block $((db * 512 + k * bs)) $bs"; done
      done
    # The extent map's own blocks, of a B+tree fork.
    xfs_db -r -c "inode $ino" -c "print u3.bmbt.ptrs u.bmbt.ptrs" "$img" 2>/dev/null |
      { grep -o '[0-9]*:[0-9]*' || true; } | cut -d: -f2 | while read -r fsb; do
        local db
        db=$(xfs_db -r -c "convert fsb $fsb daddr" "$img" | sed 's/.*(\([0-9]*\)).*/\1/')
        echo "tree $((db * 512)) $bs"
      done
  done
}

make_volume() {  # name size mkfs-options...
  local name="$1" size="$2"; shift 2
  truncate -s "$size" "$name.img"
  mkfs.xfs -q -f "$@" "$name.img"
  mount -o loop "$name.img" "$mnt"
  fill_tree "$mnt" attributes
  umount "$mnt"
  mount -o loop,ro,norecovery "$name.img" "$mnt"
  python3 "$here/reference_listing.py" "$mnt" > "$name.listing"
  umount "$mnt"
  metadata_offsets "$name.img" > "$name.metadata"
}

make_volume default 64M
make_volume features 64M -m rmapbt=1 -i nrext64=1 -L "Rocky root"

# The features volume's tree as the kernel reads it, and the volume inside the
# layouts a disk gives it: GPT with two Linux types, MBR type 0x83, a qcow2 and
# a dynamic VHDX of the GPT disk.
mount -o loop,ro features.img "$mnt"
cp -a --no-preserve=xattr --sparse=always "$mnt" features.tree
umount "$mnt"
xfs_db -r -c uuid features.img | awk '{ print $3 }' > features.uuid
in_layout() {  # image sfdisk-script
  truncate -s 66M "$1"
  sfdisk -q "$1" <<< "$2"
  dd if=features.img of="$1" bs=1M seek=1 conv=notrunc,sparse status=none
}
in_layout gpt-linux.img $'label: gpt\nstart=2048, size=131072, type=0FC63DAF-8483-4772-8E79-3D69D8477DE4'
in_layout gpt-home.img $'label: gpt\nstart=2048, size=131072, type=933AC7E1-2EB4-4F13-B844-0E14E2AEF915'
in_layout mbr.img $'label: dos\nstart=2048, size=131072, type=83'
qemu-img convert -O qcow2 gpt-linux.img gpt-linux.qcow2
qemu-img convert -O vhdx -o subformat=dynamic gpt-linux.img gpt-linux.vhdx

# On LVM as an installer sets it up: lvm2 writes the physical volume's label and
# the group's metadata on a loop device; the logical volume is restored into that
# metadata, since lvcreate would need device-mapper.
truncate -s 72M lvm-work.img
lvm_loop=$(losetup -f --show lvm-work.img)
pvcreate -q --config "$(lvm_config)" "$lvm_loop" >/dev/null 2>&1
vgcreate -q --config "$(lvm_config)" -s 1M "$lvm_group" "$lvm_loop" >/dev/null 2>&1
vgcfgbackup -q --config "$(lvm_config)" -f vg.txt "$lvm_group" >/dev/null 2>&1
python3 - vg.txt <<'PY'
import sys
path = sys.argv[1]
text = open(path).read()
root = """logical_volumes {
root {
id = "XfsRoo-t001-Ab01-cdef-ghij-klmn-opqrst"
status = ["READ", "WRITE", "VISIBLE"]
flags = []
segment_count = 1
segment1 {
start_extent = 0
extent_count = 64
type = "striped"
stripe_count = 1
stripes = ["pv0", 0]
}
}
}
}
"""
open(path, "w").write(text.replace("\n}\n", "\n" + root, 1))
PY
vgcfgrestore -q --config "$(lvm_config)" --force -f vg.txt "$lvm_group" >/dev/null 2>&1
pe_start=$(pvs --config "$(lvm_config)" --noheadings --units s --nosuffix -o pe_start "$lvm_loop" 2>/dev/null | tr -d ' ')
dd if=features.img of=lvm-work.img bs=512 seek="$pe_start" conv=notrunc,sparse status=none
cp --sparse=always lvm-work.img lvm.img
printf '%s\n' "$lvm_group" > lvm.vg
vgremove -q -f --config "$(lvm_config)" "$lvm_group" >/dev/null 2>&1
losetup -d "$lvm_loop"
lvm_loop=""
rm -f lvm-work.img vg.txt

# In a LUKS1 container: cryptsetup writes the header with a fixed count (qemu-img
# finds no CPU usage to time its own here), qemu-img encrypts the payload.
printf 'xfs on luks\n' > luks.pass
printf 'xfs on luks' > luks.key
truncate -s 66M luks.img
cryptsetup luksFormat --type luks1 --batch-mode --key-file luks.key --cipher aes-xts-plain64 --key-size 256 \
  --hash sha256 --pbkdf-force-iterations 1000 luks.img
qemu-img convert -n -f raw features.img --object secret,id=s0,file=luks.key \
  --target-image-opts "driver=luks,key-secret=s0,file.filename=luks.img"
rm luks.key

make_volume block1k 64M -b size=1024
make_volume dir64k 64M -n size=65536
make_volume inode1k 64M -i size=1024

# Version 4 (no checksums): the kernel here no longer mounts it, so mkfs.xfs
# itself writes the tree from a prototype, and the reference is the source
# tree (names, kinds, sizes, bytes and link targets; no hard links, no holes).
mkdir v4.tree
fill_tree "$PWD/v4.tree"
python3 "$here/proto_from_tree.py" v4.tree > v4.proto
truncate -s 64M v4.img
mkfs.xfs -q -f -m crc=0 -p v4.proto v4.img 2>/dev/null
python3 "$here/reference_listing.py" v4.tree | awk -F'\t' '$1 !~ / / { print }' > v4.tree-listing
rm -rf v4.tree

# Not cleanly unmounted: what was there at the last unmount is in place, what
# came after only in the log, and the filesystem is shut down with it unflushed.
truncate -s 32M dirty.img
mkfs.xfs -q -f dirty.img
mount -o loop dirty.img "$mnt"
mkdir "$mnt/before"; numbered 1000 3 > "$mnt/before/file"; ln -s file "$mnt/before/link"
umount "$mnt"
mount -o loop dirty.img "$mnt"
numbered 1000 5 > "$mnt/after"
sync
xfs_io -x -c "shutdown" "$mnt"
umount "$mnt"
mount -o loop,ro,norecovery dirty.img "$mnt"
python3 "$here/reference_listing.py" "$mnt" > dirty.listing
umount "$mnt"

# The name hash as xfs_db computes it, for names of each length modulo four.
for name in a ab abc abcd abcde "entry_with_a_fairly_long_name_17" "$(printf 'na\xc3\xafve')" "$(printf 'x%.0s' $(seq 255))"; do
  printf '%s\t%s\n' "$name" "$(xfs_db -r -c "hash $name" default.img)"
done > name.hashes
