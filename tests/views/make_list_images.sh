#!/usr/bin/env bash
# Images for the item list tests, made by mke2fs, debugfs and sfdisk, with the
# listings debugfs gives of them.
# Usage: make_list_images.sh OUT_DIR
set -euo pipefail
out="$1"
source "$(dirname "$0")/../support/fixture_output.sh"
fixture_output "$out"

# /kinds holds one entry of every kind and a few modes worth showing;
# /sort holds entries whose sizes, dates and modes tie in pairs.
mkdir -p tree/kinds/dir tree/kinds/sticky tree/sort/charlie tree/empty
head -c 1500 /dev/zero > tree/kinds/file
head -c 1024 /dev/zero > tree/kinds/setuid
printf 'ten bytes!' > "tree/kinds/caf$(printf '\303\251')"
: > tree/kinds/socket
: > tree/kinds/unknown
ln -s file tree/kinds/link
mkfifo tree/kinds/fifo
chmod 0644 tree/kinds/file tree/kinds/caf* tree/kinds/fifo tree/kinds/socket tree/kinds/unknown
chmod 4755 tree/kinds/setuid
chmod 0755 tree/kinds/dir
chmod 1777 tree/kinds/sticky

head -c 300 /dev/zero > tree/sort/alpha
head -c 300 /dev/zero > tree/sort/bravo
head -c 1024 /dev/zero > tree/sort/delta
head -c 70000 /dev/zero > tree/sort/golf
mkfifo tree/sort/echo
ln -s alpha tree/sort/foxtrot
chmod 0644 tree/sort/alpha tree/sort/delta tree/sort/echo
chmod 0600 tree/sort/bravo
chmod 0755 tree/sort/golf tree/sort/charlie

mke2fs -q -F -t ext2 -b 1024 -I 128 -d tree list.img 4096 >/dev/null 2>&1
t=1600000000
debugfs -w -f - list.img >/dev/null 2>&1 <<CMDS
cd /kinds
mknod chardev c 1 3
mknod blockdev b 8 1
cd /
sif /kinds/chardev mode 020620
sif /kinds/blockdev mode 060660
sif /kinds/socket mode 0140755
sif /kinds/unknown mode 030644
sif /sort/alpha mtime @$((t + 100))
sif /sort/bravo mtime @$((t + 300))
sif /sort/charlie mtime @$((t + 200))
sif /sort/delta mtime @$((t + 200))
sif /sort/echo mtime @$((t + 50))
sif /sort/foxtrot mtime @$((t + 10))
sif /sort/golf mtime @$((t + 400))
CMDS

# Each directory's children as debugfs lists them, in on-disk order:
# name, inode, mode (octal), size, mtime (Unix seconds).
listing() {  # directory
  debugfs -R "ls -p $1" list.img 2>/dev/null | awk -F/ '$6 != "." && $6 != ".." && NF >= 7 { print $6 "\t" $2 "\t" $3 }' |
  while IFS=$'\t' read -r name inode mode; do
    stat=$(debugfs -R "stat <$inode>" list.img 2>/dev/null </dev/null)
    size=$(sed -n 's/^User:.*Size: \([0-9]*\).*/\1/p' <<<"$stat")
    mtime=$(sed -n 's/^ *mtime: 0x\([0-9a-f]*\).*/\1/p' <<<"$stat")
    printf '%s\t%s\t%s\t%s\t%d\n' "$name" "$inode" "$mode" "$size" "$((16#$mtime))"
  done
}
listing /kinds > kinds_listing.tsv
listing /sort > sort_listing.tsv
listing / > root_listing.tsv
for p in / /kinds /sort /empty; do
  printf '%s\t%s\n' "$p" "$(debugfs -R "stat \"$p\"" list.img 2>/dev/null | sed -n 's/^Inode: \([0-9]*\).*/\1/p')"
done > list_inodes.tsv

# Two Linux partitions of 2 and 4 MiB behind a FAT one: partitions 2 and 3.
rm -f parts.img
truncate -s 16M parts.img
printf '%s\n' "label: dos
start=2048, size=2048, type=6
start=4096, size=4096, type=83
start=8192, size=8192, type=83" | sfdisk -q parts.img >/dev/null
mke2fs -q -F -t ext2 -b 1024 -I 128 -E offset=$((4096 * 512)) parts.img 2048 >/dev/null 2>&1
mke2fs -q -F -t ext2 -b 1024 -I 128 -E offset=$((8192 * 512)) parts.img 4096 >/dev/null 2>&1
rm -rf tree
echo ok > done
