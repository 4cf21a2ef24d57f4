#!/usr/bin/env bash
# Copy benchmark of fennrook-cli copy against its peers: a whole volume of about
# 1 GB (four big files of 16 to 300 MB, 400 files of 0.2 to 2 MB in nested
# folders, 20,000 files of 0 to 4 KB in one folder) copied out of a 1 KiB-block
# and a 4 KiB-block ext2 image and an ext4 image as mke2fs makes it by default,
# by fennrook-cli in modern mode (its writers, one per core, 2 to 8) and, on the
# ext2 images, in classic mode (one worker), against
#   cp -r of the source tree, 7zz x of the image, debugfs -R "rdump" of the image.
# Every tool reads from and writes to the same file system (a tmpfs by default,
# so no tool waits for a disk the others do not), each output is removed before
# the next run, and the runs of the tools take turns so that background load
# falls on all of them alike. Prints the machine's load, the median wall time
# of the runs, each tool's ratio to cp -r, and each tool's peak RSS
# (/usr/bin/time -v).
# Targets of the modern copy: at most 0.6x of cp -r (0.9x on two cores), faster
# than 7zz, and a peak RSS of at most 8 MiB.
#
# Run after a native build:  tools/bench/copy_bench.sh [BUILD_DIR] [WORK_DIR]
#   BUILD_DIR defaults to build/native, WORK_DIR to /dev/shm/fennrook-copy-bench
#   (about 4.5 GB while it runs; the tree and images are kept for later runs).
#   CORES=0,1 runs every tool on those processors only (taskset -c), for the
#   figure on two cores; RUNS=n sets the runs per tool (default 5); JOBS=n gives
#   the modern copy --jobs n instead of its default writer count.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(realpath "${1:-$root/build/native}")"
default_work=/dev/shm/fennrook-copy-bench
[ -d /dev/shm ] || default_work="$build/bench-copy"
work="$(realpath -m "${2:-$default_work}")"
cli="$build/cli/fennrook-cli"
runs="${RUNS:-5}"
jobs=()
[ -n "${JOBS:-}" ] && jobs=(--jobs "$JOBS")
cores="${CORES:-}"
pin=()
[ -n "$cores" ] && pin=(taskset -c "$cores")
[ -x "$cli" ] || { echo "no fennrook-cli in $build (build it first)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 1; }
command -v 7zz >/dev/null || { echo "needs 7zz (Debian package 7zip)" >&2; exit 1; }
mkdir -p "$work"
cd "$work"
export DEBUGFS_PAGER=__none__ PAGER=__none__

if [ ! -f tree.done ]; then
  rm -rf tree
  python3 - tree <<'PY'
import os, random, sys
root = sys.argv[1]
rng = random.Random(20260101)
def write(path, size):
    with open(path, "wb") as f:
        while size > 0:
            n = min(size, 1 << 20)
            f.write(os.urandom(n))
            size -= n
os.makedirs(os.path.join(root, "big"))
for i, mb in enumerate((16, 100, 200, 300)):
    write(os.path.join(root, "big", "big%d.bin" % i), mb << 20)
for i in range(400):
    folder = os.path.join(root, "medium", "d%02d" % (i % 20), "e%d" % (i // 20 % 4))
    os.makedirs(folder, exist_ok=True)
    write(os.path.join(folder, "m%03d.dat" % i), rng.randint(200 * 1024, 2 * 1024 * 1024))
small = os.path.join(root, "small")
os.makedirs(small)
for i in range(20000):
    write(os.path.join(small, "s%05d.txt" % i), rng.randint(0, 4096))
PY
  touch tree.done
fi
tree_kb=$(du -sk tree | cut -f1)
# Each image by its kind: a block size for ext2, or ext4.
kinds=(1024 4096 ext4)
for kind in "${kinds[@]}"; do
  if [ ! -f "image_$kind.done" ]; then
    rm -f "image_$kind.img"
    if [ "$kind" = ext4 ]; then
      mke2fs -q -F -t ext4 -N 24000 -d tree "image_$kind.img" "$((tree_kb * 13 / 10 / 1024))M" >/dev/null 2>&1
    else
      mke2fs -q -F -t ext2 -b "$kind" -I 128 -N 24000 -d tree "image_$kind.img" "$((tree_kb * 13 / 10 / 1024))M" >/dev/null 2>&1
    fi
    touch "image_$kind.done"
  fi
done
label=Harddisk0_Partition1

# command_for TOOL KIND: the tool's command line in cmd.
command_for() {
  case "$1" in
    fennrook) cmd=("$cli" -i "image_$2.img" copy "${jobs[@]}" out "$label") ;;
    classic) cmd=("$cli" --classic -i "image_$2.img" copy out "$label") ;;
    cp) cmd=(cp -r tree out/) ;;
    sevenzip) cmd=(7zz x -y -bso0 -bsp0 -oout "image_$2.img") ;;
    debugfs) cmd=(debugfs -R "rdump / out" "image_$2.img") ;;
  esac
}
# Classic mode reads no ext4.
tools_for() { if [ "$1" = ext4 ]; then echo fennrook cp sevenzip debugfs; else echo fennrook classic cp sevenzip debugfs; fi; }

# run TOOL KIND: one timed run into a fresh out/; appends "seconds kilobytes" to TOOL_KIND.times.
run() {
  rm -rf out && mkdir out
  sync
  command_for "$1" "$2"
  /usr/bin/time -v -o time.log "${pin[@]}" "${cmd[@]}" < /dev/null > /dev/null 2> "$1_$2.err" ||
    { echo "$1 failed on image $2:" >&2; cat "$1_$2.err" >&2; exit 1; }
  local wall rss
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s }' time.log)
  rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' time.log)
  echo "$wall $rss" >> "$1_$2.times"
}

median() { cut -d' ' -f1 "$1" | sort -n | awk '{ t[NR] = $1 } END { print (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }'; }
peak() { sort -k2 -n "$1" | tail -n 1 | cut -d' ' -f2; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
mib() { awk -v kb="$1" 'BEGIN { printf "%.1f", kb / 1024 }'; }

# Warm every input once, and check that fennrook-cli copies what the tree holds.
cat image_1024.img image_4096.img image_ext4.img > /dev/null
find tree -type f -exec cat {} + > /dev/null
for kind in "${kinds[@]}"; do
  for tool in fennrook classic; do
    [ "$kind" = ext4 ] && [ "$tool" = classic ] && continue
    rm -rf out && mkdir out
    command_for "$tool" "$kind"
    "${cmd[@]}" < /dev/null 2> /dev/null || true
    if diff -rq tree "out/$label" | grep -v "^Only in out/$label: lost+found$" | grep -q .; then
      echo "fennrook-cli copy ($tool) gives another tree on image $kind" >&2
      exit 1
    fi
  done
done

rm -f ./*.times
load_before=$(uptime)
for _ in $(seq "$runs"); do
  for kind in "${kinds[@]}"; do
    for tool in $(tools_for "$kind"); do run "$tool" "$kind"; done
  done
done
rm -rf out

most_ratio=0.6
[ -n "$cores" ] && [ "$(echo "$cores" | tr ',' '\n' | wc -l)" -le 2 ] && most_ratio=0.9
printf 'tree: %s MiB; median of %s runs on %s; processors: %s\n' "$((tree_kb / 1024))" "$runs" \
  "$(df --output=fstype "$work" | tail -n 1)" "${cores:-all $(nproc)}"
printf 'load before: %s\nload after:  %s\n\n' "$load_before" "$(uptime)"
printf '%-7s %-10s %9s %9s %12s\n' image tool seconds "/ cp -r" "peak RSS MiB"
verdict=0
for bs in "${kinds[@]}"; do
  f=$(median "fennrook_$bs.times")
  for tool in $(tools_for "$bs"); do
    t=$(median "${tool}_$bs.times")
    printf '%-7s %-10s %9s %9s %12s\n' "$bs" "$tool" "$t" "$(ratio "$t" "$(median "cp_$bs.times")")" \
      "$(mib "$(peak "${tool}_$bs.times")")"
  done
  vs_cp=$(ratio "$f" "$(median "cp_$bs.times")")
  vs_7z=$(ratio "$f" "$(median "sevenzip_$bs.times")")
  vs_debugfs=$(ratio "$f" "$(median "debugfs_$bs.times")")
  rss=$(peak "fennrook_$bs.times")
  printf '  modern fennrook-cli / cp -r: %s (target %s), / 7zz: %s (target below 1), / debugfs: %s, peak RSS %s MiB (target 8)\n\n' \
    "$vs_cp" "$most_ratio" "$vs_7z" "$vs_debugfs" "$(mib "$rss")"
  awk -v a="$vs_cp" -v m="$most_ratio" 'BEGIN { exit !(a > m) }' && verdict=1
  awk -v a="$vs_7z" 'BEGIN { exit !(a >= 1) }' && verdict=1
  [ "$rss" -gt 8192 ] && verdict=1
done
[ "$verdict" -eq 0 ] && echo "all targets met" || echo "some targets missed"
