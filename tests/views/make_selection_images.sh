#!/usr/bin/env bash
# The image of the selection, property sheet and copy window tests, made by mke2fs
# and debugfs, with what debugfs says of it: inode numbers and times, and its own
# copy (rdump) of the tree the tests copy out through the window.
# Usage: make_selection_images.sh OUT_DIR
set -euo pipefail
out="$1"
source "$(dirname "$0")/../support/fixture_output.sh"
fixture_output "$out"

# /sizes: three files of 1000, 2000 and 3000 bytes, a directory and a link whose
#   target text is 1000 bytes long (so that every row's total differs from the
#   selection's).
# /props: a file with three distinct times, a directory, a short link, and a file
#   that debugfs gives a size of 3,000,000,000 bytes.
# /copy: a tree to copy out: files of a chunk and more, an empty file and folder.
mkdir -p tree/sizes/dir tree/props/folder tree/copy/sub/deeper tree/copy/empty_dir
head -c 1000 /dev/urandom > tree/sizes/a1000
head -c 2000 /dev/urandom > tree/sizes/b2000
head -c 3000 /dev/urandom > tree/sizes/c3000
printf 'inside\n' > tree/sizes/dir/inside.txt
ln -s "$(printf 'x%.0s' $(seq 1000))" tree/sizes/long_link
printf 'read me\n' > tree/props/readme
chmod 0640 tree/props/readme
ln -s readme tree/props/link
: > tree/props/huge
head -c 300000 /dev/urandom > tree/copy/sub/y.bin
printf 'x\n' > tree/copy/x.txt
printf 'deep\n' > tree/copy/sub/deeper/z.txt
: > tree/copy/empty.txt
find tree -exec touch -h -d @1200000000 {} +
touch -d @1300000000 tree/copy/sub/y.bin
touch -d @0 tree/copy/x.txt

rm -f selection.img
mke2fs -q -F -t ext2 -b 1024 -I 128 -d tree selection.img 8192 >/dev/null 2>&1
{
  echo "sif /props/huge size 3000000000"
  echo "sif /props/readme atime 1000000000"
  echo "sif /props/readme ctime 1100000000"
  echo "sif /props/readme mtime 1200000000"
} | debugfs -w -f - selection.img >/dev/null 2>&1

# Inode numbers, as debugfs gives them.
for p in /sizes /props /props/readme /props/huge /props/folder /props/link /copy; do
  inode=$(debugfs -R "stat \"$p\"" selection.img 2>/dev/null | sed -n 's/^Inode: \([0-9]*\).*/\1/p')
  printf '%s\t%s\n' "$p" "$inode"
done > inodes.tsv

# debugfs's own copy of /copy, times included, for the copies to be compared with.
mkdir -p rdump
debugfs -R "rdump /copy rdump" selection.img >/dev/null 2>&1
[ -f rdump/copy/sub/y.bin ] || { echo "debugfs rdump made no copy" >&2; exit 1; }
echo ok > done
