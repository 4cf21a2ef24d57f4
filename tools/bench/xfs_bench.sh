#!/usr/bin/env bash
# XFS against ext4 and cp -a: one tree of about 250 MB (two big files, 400
# middle ones, a folder of 5,000 small ones) written by the kernel through loop
# mounts onto an XFS and an ext4 volume; then, best of RUNS:
#   list:  ls --tsv of the 5,000-name folder   XFS vs ext4, both in fennrook-cli
#   cat:   cat of the biggest file              XFS vs ext4
#   copy:  copy of the whole tree               XFS vs ext4, and XFS vs cp -a from
#          the XFS volume mounted read-only (page cache dropped before each)
# Targets: XFS/ext4 at most 1 for each; copy at most 0.6x cp -a (8 cores).
#
# Run as root after a native build:  tools/bench/xfs_bench.sh [BUILD_DIR] [WORK_DIR]
#   WORK_DIR defaults to /dev/shm/fennrook-xfs-bench (about 1.5 GB while it runs).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/bench_common.sh"
bench_native_setup xfs "${1:-}" "${2:-/dev/shm/fennrook-xfs-bench}"
export TEST_DIR="$work" TEST_DEV=none QA_CHECK_FS=1  # mkfs.xfs: no 300 MB minimum

mnt="$work/mnt"
mkdir -p "$mnt"
cleanup() { mountpoint -q "$mnt" && umount "$mnt"; true; }
trap cleanup EXIT

if [ ! -f tree.done ]; then
  rm -rf tree
  python3 - tree <<'PY'
import os, random, sys
root = sys.argv[1]
rng = random.Random(32)
for i, mb in enumerate((80, 120)):
    os.makedirs(os.path.join(root, "big"), exist_ok=True)
    open(os.path.join(root, "big", "file%d.bin" % i), "wb").write(rng.randbytes(mb << 20))
for i in range(400):
    folder = os.path.join(root, "medium", "d%02d" % (i % 20))
    os.makedirs(folder, exist_ok=True)
    open(os.path.join(folder, "m%03d.dat" % i), "wb").write(rng.randbytes(rng.randint(20000, 200000)))
os.makedirs(os.path.join(root, "small"))
for i in range(5000):
    open(os.path.join(root, "small", "small_file_%04d.txt" % i), "wb").write(rng.randbytes(rng.randint(10, 4000)))
PY
  touch tree.done
fi
for kind in xfs ext4; do
  [ -f "$kind.img" ] && continue
  truncate -s 600M "$kind.part"
  if [ "$kind" = xfs ]; then mkfs.xfs -q -f "$kind.part"; else mke2fs -q -F -t ext4 "$kind.part"; fi
  mount -o loop "$kind.part" "$mnt"
  cp -a tree/. "$mnt/"
  umount "$mnt"
  # In a GPT disk, as a Linux partition.
  truncate -s 602M "$kind.img"
  sfdisk -q "$kind.img" <<< $'label: gpt\nstart=2048, size=1228800, type=0FC63DAF-8483-4772-8E79-3D69D8477DE4'
  dd if="$kind.part" of="$kind.img" bs=1M seek=1 conv=notrunc,sparse status=none
  rm "$kind.part"
done
P=Harddisk0_Partition1

# The two kinds take turns run by run, so that a burst of load on the machine
# falls on both alike; each keeps its best.
declare -A t_list t_cat t_copy
keep_best() {  # array kind nanoseconds
  local -n best_of_kind="$1"
  if [ -z "${best_of_kind[$2]:-}" ] || [ "$3" -lt "${best_of_kind[$2]}" ]; then best_of_kind[$2]=$3; fi
}
took() {  # command...: its wall time in nanoseconds
  local start
  start=$(date +%s%N)
  "$@" > /dev/null 2>&1 || true
  echo $(( $(date +%s%N) - start ))
}
for _ in $(seq "$runs"); do
  for kind in xfs ext4; do
    keep_best t_list "$kind" "$(took "$cli" -i "$kind.img" ls --tsv "$P/small")"
    keep_best t_cat "$kind" "$(took "$cli" -i "$kind.img" cat "$P/big/file1.bin")"
    rm -rf out && mkdir out
    keep_best t_copy "$kind" "$(took "$cli" -i "$kind.img" copy out "$P/big" "$P/medium" "$P/small")"
    diff -r tree out > /dev/null || { echo "the copy from $kind differs from the tree" >&2; exit 1; }
  done
done
seconds() { awk -v ns="$1" 'BEGIN { printf "%.3f", ns / 1e9 }'; }
for kind in xfs ext4; do
  t_list[$kind]=$(seconds "${t_list[$kind]}")
  t_cat[$kind]=$(seconds "${t_cat[$kind]}")
  t_copy[$kind]=$(seconds "${t_copy[$kind]}")
done

losetup_dev=$(losetup -f --show -o 1048576 xfs.img)
mount -o ro "$losetup_dev" "$mnt"
best=""
for _ in $(seq "$runs"); do
  rm -rf out && mkdir out
  sync; echo 3 > /proc/sys/vm/drop_caches
  start=$(date +%s%N)
  cp -a "$mnt/big" "$mnt/medium" "$mnt/small" out/
  t=$(( $(date +%s%N) - start ))
  if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
done
t_cp=$(awk -v ns="$best" 'BEGIN { printf "%.3f", ns / 1e9 }')
umount "$mnt"
losetup -d "$losetup_dev"
rm -rf out

printf 'a tree of %s on XFS and ext4 (best of %d)\n' "$(du -sh tree | cut -f1)" "$runs"
printf '  ls --tsv of 5,000 names  xfs %6s s  ext4 %6s s  xfs/ext4 %s (target <= 1)\n' \
  "${t_list[xfs]}" "${t_list[ext4]}" "$(ratio "${t_list[xfs]}" "${t_list[ext4]}")"
printf '  cat of 120 MB            xfs %6s s  ext4 %6s s  xfs/ext4 %s (target <= 1)\n' \
  "${t_cat[xfs]}" "${t_cat[ext4]}" "$(ratio "${t_cat[xfs]}" "${t_cat[ext4]}")"
printf '  copy of the tree         xfs %6s s  ext4 %6s s  xfs/ext4 %s (target <= 1)\n' \
  "${t_copy[xfs]}" "${t_copy[ext4]}" "$(ratio "${t_copy[xfs]}" "${t_copy[ext4]}")"
printf '  cp -a from the ro mount  %6s s  fennrook copy / cp -a %s (target <= 0.6)\n' \
  "$t_cp" "$(ratio "${t_copy[xfs]}" "$t_cp")"
