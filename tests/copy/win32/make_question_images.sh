#!/usr/bin/env bash
# The modern questions' fixture: a small ext4 image with a file whose name holds
# non-ASCII letters and an '&', and (as root) a 1 MiB tmpfs to fill up, left
# mounted at full/ until the cleanup step (umount_full) runs.
set -euo pipefail
source "$(dirname "$0")/../../support/fixture_output.sh"
out="$1"
umount "$out/full" 2>/dev/null || true
fixture_output "$out"

mkdir -p tree full
numbered_pattern 600000 wide > "tree/Grüße & Co.bin"
printf 'after\n' > tree/after.txt
touch -d @1600000000 "tree/Grüße & Co.bin"
touch -d @1000000000 tree/after.txt
mke2fs -q -F -t ext4 -d tree questions.img 4M >/dev/null 2>&1

# Without root there is no disk to fill; the test that needs it skips.
if [ "$(id -u)" -eq 0 ] && mount -t tmpfs -o size=1m tmpfs full; then
  : > full/mounted
fi
