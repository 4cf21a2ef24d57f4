#!/usr/bin/env bash
# The images of modern mode's names, types and sizes in the window: an ext4
# volume labelled "data" holding a text file, a file of another extension, a
# 1 GiB sparse file, a folder of 300 files in two subfolders, a link and a named
# pipe; and an unlabelled ext2 volume whose superblock says its journal needs
# recovery while it has none, which is read as it stands and said so.
# Usage: make_names_images.sh OUT_DIR
set -euo pipefail
source "$(dirname "$0")/../support/fixture_output.sh"
fixture_output "$1"

mkdir -p tree/docs tree/many/one tree/many/two
pattern 100 1 > tree/docs/readme.txt
pattern 300 2 > tree/docs/picture.png
truncate -s 1G tree/docs/big.bin
ln -s readme.txt tree/docs/to_readme
mkfifo tree/docs/pipe
for i in $(seq 1 100); do
  printf '%d\n' "$i" > tree/many/f$i
  printf '%d\n' "$i" > tree/many/one/f$i
  printf '%d\n' "$i" > tree/many/two/f$i
done
mke2fs -q -F -t ext4 -b 4096 -L data -d tree names.img 64M >/dev/null 2>&1
# Every byte the folder "many" holds: 300 small files.
du -b --apparent-size -c tree/many/f* tree/many/one/f* tree/many/two/f* | tail -1 | cut -f1 > many_bytes.txt
dumpe2fs -h names.img 2>/dev/null | sed -n 's/^Free blocks: *//p' > free_blocks.txt
rm -rf tree

mke2fs -q -F -t ext2 -b 1024 dirty.img 8192 >/dev/null
debugfs -w -R "feature needs_recovery" dirty.img >/dev/null 2>&1
echo ok > done
