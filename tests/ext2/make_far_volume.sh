#!/usr/bin/env bash
# A 20 TiB ext4 volume (5,368,709,120 blocks of 4 KiB, 64bit) whose file /far
# has its data beyond block 2^32, placed there with debugfs. Ext4 files end at
# 16 TiB, so the sparse image (about 250 MB of it written) lives on tmpfs under
# /dev/shm and OUT/far.img links to it; "--remove OUT" deletes it.
#   far.img     the image (a symbolic link)
#   far.blocks  the blocks count dumpe2fs gives
#   far.block   the physical block of /far's data, as debugfs maps it
#   far.txt     the file's content
set -euo pipefail
if [ "$1" = --remove ]; then
  [ -L "$2/far.img" ] && rm -rf "$(dirname "$(readlink "$2/far.img")")"
  rm -rf "$2"
  exit 0
fi
out="$1"
source "$(dirname "$0")/../support/fixture_output.sh"
fixture_output "$out"
out="$(pwd)"
shm="/dev/shm/fennrook-far-$(printf '%s' "$out" | md5sum | cut -c1-12)"
rm -rf "$shm"
mkdir -p "$shm"
truncate -s 20T "$shm/far.img"
ln -s "$shm/far.img" far.img
mke2fs -q -F -t ext4 -b 4096 -N 4096 -O 64bit,^resize_inode,^has_journal \
  -E lazy_itable_init=1,nodiscard,packed_meta_blocks=1 far.img >/dev/null 2>&1
dumpe2fs -h far.img 2>/dev/null | awk '/^Block count:/ { print $3 }' > far.blocks

# Written where debugfs likes, then moved: the extent's start gets a high half
# of 1 (i_block[4] holds ee_len 1 and ee_start_hi), the bytes follow with dd,
# and the bitmap follows with setb and freeb.
{ printf 'beyond block 2^32: '; head -c 3000 /dev/urandom | base64 -w 0; } > far.txt
debugfs -w -R "write far.txt far" far.img >/dev/null 2>&1
old="$(debugfs -R "bmap far 0" far.img 2>/dev/null)"
low=123457
new=$(( (1 << 32) + low ))
dd if=far.txt of=far.img bs=4096 seek="$new" conv=notrunc status=none
debugfs -w -f - far.img >/dev/null 2>&1 <<CMDS
sif far block[4] 0x10001
sif far block[5] $low
setb $new
freeb $old
CMDS
debugfs -R "bmap far 0" far.img 2>/dev/null > far.block
[ "$(cat far.block)" = "$new" ]
# debugfs reads the moved bytes back through its own library.
debugfs -R "cat far" far.img 2>/dev/null | cmp - far.txt
echo ok > done
