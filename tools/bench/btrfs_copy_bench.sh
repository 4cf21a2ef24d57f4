#!/usr/bin/env bash
# Copy benchmark of Btrfs volumes: fennrook-cli copy (modern mode, its writers)
# of a whole volume against cp -a from the same volume mounted read-only by the
# kernel (subvolid=5), each into a fresh folder of the same tmpfs, best of RUNS.
# Two volumes of the same tree of about 600 MB (a few big files of text and of
# random bytes, 400 middle files, 5,000 small ones): one written plainly, one
# written with compress-force=zstd. Prints each time and the ratio to cp -a.
# Targets: at most 0.5x cp -a uncompressed, at most 0.6x with zstd (8 cores).
#
# Run as root after a native build:  tools/bench/btrfs_copy_bench.sh [BUILD_DIR] [WORK_DIR]
#   WORK_DIR defaults to /dev/shm/fennrook-btrfs-bench (about 3 GB while it runs).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/bench_common.sh"
bench_native_setup btrfs "${1:-}" "${2:-/dev/shm/fennrook-btrfs-bench}"

mounted=""
cleanup() { [ -n "$mounted" ] && umount "$mounted" 2>/dev/null || true; }
trap cleanup EXIT

if [ ! -f tree.done ]; then
  rm -rf tree
  python3 - tree <<'PY'
import os, random, sys
root = sys.argv[1]
rng = random.Random(20270105)
words = [bytes(rng.choice(b"abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(2, 9))) for _ in range(5000)]
def text(size):
    out = bytearray()
    while len(out) < size:
        out += b" ".join(rng.choice(words) for _ in range(200)) + b"\n"
    return bytes(out[:size])
os.makedirs(os.path.join(root, "big"))
for i, mb in enumerate((60, 120)):
    open(os.path.join(root, "big", "text%d.txt" % i), "wb").write(text(mb << 20))
for i, mb in enumerate((50, 150)):
    open(os.path.join(root, "big", "random%d.bin" % i), "wb").write(os.urandom(mb << 20))
for i in range(400):
    folder = os.path.join(root, "medium", "d%02d" % (i % 20))
    os.makedirs(folder, exist_ok=True)
    data = text(rng.randint(100, 600) << 10) if i % 2 else os.urandom(rng.randint(100, 600) << 10)
    open(os.path.join(folder, "m%03d" % i), "wb").write(data)
os.makedirs(os.path.join(root, "small"))
for i in range(5000):
    open(os.path.join(root, "small", "s%04d" % i), "wb").write(text(rng.randint(0, 4096)))
PY
  touch tree.done
fi

make_volume() {  # name [mount options]
  local name="$1" options="${2:-}"
  [ -f "$name.img" ] && return
  truncate -s 1500M "$name.img.part"
  mkfs.btrfs -q -f -L "$name" "$name.img.part" >/dev/null
  mkdir -p mnt
  mount -o "loop${options:+,$options}" "$name.img.part" mnt
  mounted="$work/mnt"
  cp -a tree/. mnt/
  umount mnt
  mounted=""
  mv "$name.img.part" "$name.img"
}
make_volume plain
make_volume zstd compress-force=zstd

echo "load: $(cut -d' ' -f1-3 /proc/loadavg); cores: $(nproc)"
for name in plain zstd; do
  mkdir -p mnt
  mount -o ro,loop,subvolid=5 "$name.img" mnt
  mounted="$work/mnt"
  copy_cp() { rm -rf out && mkdir out && cp -a mnt/. out/; }
  copy_fennrook() { rm -rf out && mkdir out && "$cli" -i "$name.img" copy --overwrite=all out Harddisk0_Partition1 < /dev/null; }
  cp_time=$(best_of copy_cp)
  ours=$(best_of copy_fennrook)
  umount mnt
  mounted=""
  rm -rf out
  echo "$name: cp -a $cp_time s, fennrook-cli copy $ours s, ratio $(ratio "$ours" "$cp_time")"
done
