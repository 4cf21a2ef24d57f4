#!/usr/bin/env bash
# The images of modern mode's list, settings and property page tests: a bare ext4
# volume (no partition table, as WSL keeps one) with a label and a UUID of its
# own, folders and files whose names sort folders last by name alone, a file of
# 1,116,160 bytes (1,090 KB), links to folders by relative, absolute and ".."
# paths and through other links, a link to a file, a link out of the volume and a
# named pipe; the same volume converted
# by qemu-img into a dynamic VHDX and a QCOW2; and what dumpe2fs says of it.
# Usage: make_modern_view_images.sh OUT_DIR
set -euo pipefail
source "$(dirname "$0")/../support/fixture_output.sh"
fixture_output "$1"

mkdir -p tree/docs/zeta_folder tree/docs/omega_folder/inner tree/beta
pattern 1116160 1 > tree/docs/alpha_big.bin
pattern 100 2 > tree/docs/alpha_small.txt
pattern 10 3 > tree/docs/omega_folder/inner/deep.txt
ln -s zeta_folder tree/docs/to_zeta
ln -s ../beta tree/docs/to_beta
ln -s /docs/omega_folder/inner tree/to_inner
ln -s .. tree/docs/zeta_folder/up
ln -s alpha_small.txt tree/docs/to_file
ln -s missing tree/docs/dangling
# Links through links: to a link to a folder, a path through a link then "..", a loop.
mkdir -p tree/chain
ln -s ../docs/to_zeta tree/chain/to_link
ln -s ../docs/to_zeta/up tree/chain/through_link
ln -s loop_b tree/chain/loop_a
ln -s loop_a tree/chain/loop_b
# Items that open nothing: a link to a path of the system the volume lived in, and a named pipe.
ln -s /etc/x tree/chain/outside
mkfifo tree/chain/pipe
# Dates whose text is long in every locale: two-digit months, days and hours.
find tree -exec touch -h -d "2026-12-28 23:58:00 UTC" {} +

mke2fs -q -F -t ext4 -b 4096 -L modern_vol -U 4f1c2d3e-5a6b-4c7d-8e9f-0a1b2c3d4e5f -d tree modern.img 32M \
  >/dev/null 2>&1
qemu-img convert -f raw -O vhdx -o subformat=dynamic modern.img modern.vhdx
qemu-img convert -f raw -O qcow2 modern.img modern.qcow2

# The superblock's own account, for the partition page.
dumpe2fs -h modern.img 2>/dev/null |
  sed -n -e 's/^Block count: */blocks=/p' -e 's/^Free blocks: */free=/p' -e 's/^Block size: */block_size=/p' \
    -e 's/^Filesystem UUID: */uuid=/p' -e 's/^Filesystem volume name: */label=/p' > superblock.txt
[ "$(wc -l < superblock.txt)" -eq 5 ] || { echo "dumpe2fs gave no superblock" >&2; exit 1; }
rm -rf tree
echo ok > done
