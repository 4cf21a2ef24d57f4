#!/usr/bin/env bash
# Images for the scan and item-path tests, made by mke2fs, debugfs and sfdisk.
# Usage: make_images.sh OUT_DIR
set -euo pipefail
out="$1"
source "$(dirname "$0")/../support/fixture_output.sh"
fixture_output "$out"

# A bare ext2 volume (no partition table) holding a small tree.
mkdir -p tree/usr/bin tree/usr/share "tree/with space"
printf 'hello\n' > tree/readme
printf 'tool bytes' > tree/usr/bin/tool
printf 'inner' > "tree/with space/inner file"
ln -s readme tree/link
mkfifo tree/fifo
mke2fs -q -F -t ext2 -b 1024 -I 128 -d tree bare.img 2048 >/dev/null
debugfs -w -R "mknod chardev c 1 3" bare.img >/dev/null 2>&1

# Inode numbers as debugfs sees them, for the tests to compare with.
for p in / /readme /usr /usr/bin /usr/bin/tool /usr/share /link /fifo /chardev "/with space" "/with space/inner file"; do
  inode=$(debugfs -R "stat \"$p\"" bare.img 2>/dev/null | sed -n 's/^Inode: \([0-9]*\).*/\1/p')
  printf '%s\t%s\n' "$p" "$inode"
done > bare_inodes.tsv

make_disk() {  # name size-in-MiB sfdisk-script
  rm -f "$1"
  truncate -s "$2M" "$1"
  printf '%s\n' "$3" | sfdisk -q "$1" >/dev/null
}
ext2_at() {  # image start-sector size-in-KiB
  mke2fs -q -F -t ext2 -b 1024 -I 128 -E offset=$(($2 * 512)) "$1" "$3" >/dev/null
}

# A FAT partition, then two Linux ones: numbers 1, 2 and 3.
make_disk two_linux_one_fat.img 16 "label: dos
start=2048, size=4096, type=6
start=6144, size=4096, type=83
start=10240, size=4096, type=83"
ext2_at two_linux_one_fat.img 6144 2048
ext2_at two_linux_one_fat.img 10240 2048

# The middle Linux partition holds no file system: the drive keeps the first
# and never reaches the third.
make_disk unmountable_middle.img 16 "label: dos
start=2048, size=4096, type=83
start=6144, size=4096, type=83
start=10240, size=4096, type=83"
ext2_at unmountable_middle.img 2048 2048
ext2_at unmountable_middle.img 10240 2048

make_disk no_linux.img 8 "label: dos
start=2048, size=4096, type=7"

# A file this user cannot read, for the access-denied message. Root reads
# any file it made, but not the write-only sysctl.
printf 'x' > unreadable.img
chmod 000 unreadable.img
if cat unreadable.img >/dev/null 2>&1; then
  printf '/proc/sys/vm/drop_caches' > unreadable_path.txt
else
  printf '%s' "$out/unreadable.img" > unreadable_path.txt
fi
if cat "$(cat unreadable_path.txt)" >/dev/null 2>&1; then
  echo "no unreadable file available" >&2
  exit 1
fi
echo ok > done
