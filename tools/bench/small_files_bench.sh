#!/usr/bin/env bash
# Many small files, quiet and on a busy machine: fennrook-cli copy in modern
# mode (its default writers, and --jobs 1) against debugfs rdump and 7zz x of
# the same ext4 image, on 2 and on 8 cores (taskset), each once with the
# machine as it is and once with a parallel load of one busy process per core
# used (started and stopped here). Shapes: 10k and 100k tiny files and the
# realistic usr tree (tools/bench/copy_shapes.sh). The tools take turns in
# every round, so load from elsewhere falls on them alike; medians are given,
# with the ratios the targets name:
#   100k tiny files within 0.35x rdump quiet and 0.8x rdump under the load;
#   the default writers never slower than --jobs 1;
#   the usr tree within 0.5x 7zz on 8 cores.
#
# Run after a Release build of fennrook-cli:
#   tools/bench/small_files_bench.sh [BUILD_DIR] [WORK_DIR]
# BUILD_DIR defaults to build/native, WORK_DIR to /dev/shm/fennrook-small-files
# (images are kept for later runs). SHAPES="10k 100k usr", CORE_SETS="0,1 0-7",
# LOADS="quiet busy" and RUNS=3 can be set.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
# shellcheck source=tools/bench/copy_shapes.sh
source "$here/copy_shapes.sh"
copy_bench_setup "${1:-}" "${2:-}"
runs="${RUNS:-3}"
shapes=(${SHAPES:-10k 100k usr})
core_sets=(${CORE_SETS:-0,1 0-7})
loads=(${LOADS:-quiet busy})

load_pids=()
stop_load() {
  local pid
  for pid in "${load_pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  for pid in "${load_pids[@]}"; do wait "$pid" 2> /dev/null || true; done
  load_pids=()
}
trap 'stop_load; rm -rf "$work/out"' EXIT
# start_load CORES: one busy process on each processor of CORES ("0,1", "0-7").
start_load() {
  local core
  for core in $(echo "$1" | tr ',' '\n' | awk -F- '{ e = NF > 1 ? $2 : $1; for (i = $1; i <= e; i++) print i }'); do
    taskset -c "$core" sh -c 'while :; do :; done' &
    load_pids+=($!)
  done
}

label=Harddisk0_Partition1
# command_for TOOL IMAGE: the tool's command line in cmd.
command_for() {
  case "$1" in
    writers) cmd=("$cli" -i "$2" copy out "$label") ;;
    one_writer) cmd=("$cli" -i "$2" copy --jobs 1 out "$label") ;;
    debugfs) cmd=(debugfs -R "rdump / out" "$2") ;;
    sevenzip) cmd=(7zz x -y -bso0 -bsp0 -oout "$2") ;;
  esac
}
tools=(writers one_writer debugfs sevenzip)

# run TOOL IMAGE CORES KEY: one timed run into a fresh out/, its wall seconds appended to KEY_TOOL.times.
run() {
  rm -rf out && mkdir out
  command_for "$1" "$2"
  local start end
  start=$(date +%s%N)
  taskset -c "$3" "${cmd[@]}" < /dev/null > /dev/null 2> "$1.err" || copied_as_asked "$1" || { echo "$1 failed on $2:" >&2; cat "$1.err" >&2; exit 1; }
  end=$(date +%s%N)
  awk -v ns="$((end - start))" 'BEGIN { printf "%.3f\n", ns / 1e9 }' >> "$4_$1.times"
}
median() { sort -n "$1" | awk '{ t[NR] = $1 } END { print (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

rm -f ./*.times
printf '%-6s %-6s %-6s %9s %9s %9s %9s  %8s %8s %8s\n' shape cores load writers "jobs 1" rdump 7zz "/rdump" "/7zz" "/jobs 1"
for shape in "${shapes[@]}"; do
  image=$(shape_image "$shape")
  cat "$image" > /dev/null
  for cores in "${core_sets[@]}"; do
    for load in "${loads[@]}"; do
      key="${shape}_${cores}_$load"
      [ "$load" = busy ] && start_load "$cores"
      load_seen=$(cut -d' ' -f1 /proc/loadavg)
      for _ in $(seq "$runs"); do
        for tool in "${tools[@]}"; do run "$tool" "$image" "$cores" "$key"; done
      done
      stop_load
      w=$(median "${key}_writers.times")
      one=$(median "${key}_one_writer.times")
      d=$(median "${key}_debugfs.times")
      z=$(median "${key}_sevenzip.times")
      printf '%-6s %-6s %-6s %9s %9s %9s %9s  %8s %8s %8s   (load %s)\n' "$shape" "$cores" "$load" "$w" "$one" "$d" "$z" \
        "$(ratio "$w" "$d")" "$(ratio "$w" "$z")" "$(ratio "$w" "$one")" "$load_seen"
    done
  done
done
