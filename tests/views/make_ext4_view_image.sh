#!/usr/bin/env bash
# An ext4 volume as mke2fs -t ext4 makes it, for the window in both modes: a
# folder tree, a small file kept inline and a sparse file of 5 GiB.
set -euo pipefail
out="$1"
source "$(dirname "$0")/../support/fixture_output.sh"
fixture_output "$out"
mkdir -p tree/docs/inner
printf 'small\n' > tree/small.txt
printf 'inner\n' > tree/docs/inner/note.txt
mke2fs -q -F -t ext4 -O inline_data -d tree ext4.img 16M >/dev/null 2>&1
truncate -s $((5 * 1024 * 1024 * 1024)) huge.src
printf 'end' | dd of=huge.src bs=1 seek=$((5 * 1024 * 1024 * 1024 - 3)) conv=notrunc status=none
debugfs -w -R "write huge.src huge" ext4.img >/dev/null 2>&1
# A time past 2038 lives in the inode's extra epoch bits; one before 1970 is negative;
# a creation time apart from the change time shows which of the two a page takes.
debugfs -w -f - ext4.img >/dev/null 2>&1 <<'EOF2'
write tree/small.txt future.txt
sif future.txt mtime @4107819967
sif future.txt crtime @1234567890
write tree/small.txt past.txt
sif past.txt mtime -100
EOF2
rm -rf huge.src tree
echo ok > done
