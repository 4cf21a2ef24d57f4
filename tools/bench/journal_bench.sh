#!/usr/bin/env bash
# Journal replay benchmark: mounting (and listing the root of) an ext4 volume
# whose 128 MiB journal is full of committed transactions with version 3
# checksums, so that every block is read and checked, against reading the
# journal's blocks once sequentially from the same image (dd, 1 MiB reads).
# Prints both times (best of several runs, warm page cache) and the ratio.
# Target: the mount at most 2x the sequential read.
#
# Run after a native build:  tools/bench/journal_bench.sh [BUILD_DIR] [WORK_DIR]
#   BUILD_DIR defaults to build/native, WORK_DIR to BUILD_DIR/bench-journal
#   (about 300 MB of disk; the image is kept for later runs).
set -euo pipefail
# shellcheck source=bench_common.sh
source "$(dirname "$0")/bench_common.sh"
bench_native_setup journal "$@"

if [ ! -f journal.done ]; then
  rm -f journal.img
  mke2fs -q -F -t ext4 -b 4096 -J size=128 journal.img 1G >/dev/null
  # Transactions of 2,000 blocks each, the volume's own blocks from 40,000 on,
  # until the journal's 32,768 blocks are nearly full.
  : > journal.cmd
  echo "jo -c" >> journal.cmd
  for t in $(seq 0 14); do
    first=$((40000 + t * 2000))
    head -c $((2000 * 4096)) /dev/urandom > "data$t"
    echo "jw -b $first-$((first + 1999)) data$t" >> journal.cmd
  done
  echo jc >> journal.cmd
  debugfs -w -f journal.cmd journal.img >/dev/null 2>&1
  rm -f data*
  touch journal.done
fi
dumpe2fs -h journal.img 2>/dev/null | grep -q needs_recovery || { echo "the journal needs no recovery" >&2; exit 1; }

journal_start=$(debugfs -R "bmap <8> 0" journal.img 2>/dev/null)
read_journal() {
  dd if=journal.img of=/dev/null bs=1M iflag=skip_bytes skip=$((journal_start * 4096)) count=128 status=none
}
# The extent tree of a fresh journal is one run; anything else would make dd read the wrong blocks.
[ "$(debugfs -R "bmap <8> 32767" journal.img 2>/dev/null)" = $((journal_start + 32767)) ] ||
  { echo "the journal is not one run of blocks" >&2; exit 1; }

cat journal.img > /dev/null
"$cli" -i "$work/journal.img" ls Harddisk0_Partition1 2>&1 >/dev/null | head -n 1
mount_time=$(best_of "$cli" -i "$work/journal.img" ls Harddisk0_Partition1)
read_time=$(best_of read_journal)
echo "mount with the journal replayed: ${mount_time}s"
echo "journal read sequentially:       ${read_time}s"
echo "ratio: $(ratio "$mount_time" "$read_time")x (target at most 2x)"
