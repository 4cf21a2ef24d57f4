#!/usr/bin/env bash
# Images for the navigation tree and folder box tests under the real window, made by
# mke2fs, debugfs and sfdisk, with the inode numbers debugfs gives their directories.
# Usage: make_tree_images.sh OUT_DIR
set -euo pipefail
out="$1"
source "$(dirname "$0")/../support/fixture_output.sh"
fixture_output "$out"

# The first volume: a few levels of directories, one that holds only "." and "..",
# a name of 255 bytes, a name in UTF-8, and files the tree must not show.
long_name=$(printf 'n%.0s' $(seq 255))
mkdir -p first/usr/bin first/usr/share/doc "first/usr/share/doc/$long_name" first/empty "first/caf$(printf '\xc3\xa9')"
printf 'tool' > first/usr/bin/tool
printf 'read me' > first/usr/share/doc/readme
printf 'top' > first/readme
mkdir -p second/etc
printf 'demo\n' > second/etc/hostname

make_volume() {  # file source size-in-KiB
  rm -f "$1"
  mke2fs -q -F -t ext2 -b 1024 -I 128 -d "$2" "$1" "$3" >/dev/null 2>&1
}
make_volume first.img first 4096
make_volume second.img second 4096

# /gaps: a hundred directories in one directory; d83 is the first record of the
# second block, so unlinking it leaves an unused record (inode 0) in its place.
{
  echo "mkdir gaps"
  for i in $(seq -w 0 99); do echo "mkdir gaps/d$i"; done
  echo "unlink gaps/d83"
} | debugfs -w -f - first.img >/dev/null 2>&1
debugfs -R "ls -l /gaps" first.img 2>/dev/null | awk '$1 == 0 && $NF == "d83" { found = 1 } END { exit !found }' || {
  echo "gaps/d83 did not become an unused record" >&2
  exit 1
}

# Inode numbers of the first volume's directories, for the tests to compare with.
for p in /usr /usr/bin /usr/bin/tool /usr/share /usr/share/doc /empty /gaps; do
  inode=$(debugfs -R "stat \"$p\"" first.img 2>/dev/null | sed -n 's/^Inode: \([0-9]*\).*/\1/p')
  printf '%s\t%s\n' "$p" "$inode"
done > first_inodes.tsv

# The subdirectories of a few directories in record order, as debugfs lists them
# (it writes bytes above 0x7F as \xNN, which printf turns back into bytes).
directories_of() {  # path
  debugfs -R "ls -l \"$1\"" first.img 2>/dev/null |
    awk '$2 ~ /^4/ && $NF != "." && $NF != ".." { print $NF }' |
    while IFS= read -r name; do printf '%b\n' "$name"; done
}
directories_of / > first_root_directories.txt
directories_of /usr > first_usr_directories.txt
grep -q '^usr$' first_root_directories.txt

# A disk: the first volume, a FAT partition, the second volume (partitions 1, 2, 3).
rm -f tree_disk.img
truncate -s 16M tree_disk.img
printf '%s\n' "label: dos
start=2048, size=8192, type=83
start=10240, size=2048, type=c
start=12288, size=8192, type=83" | sfdisk -q tree_disk.img >/dev/null
dd if=first.img of=tree_disk.img bs=512 seek=2048 conv=notrunc status=none
dd if=second.img of=tree_disk.img bs=512 seek=12288 conv=notrunc status=none
rm -f second.img
echo ok > done
