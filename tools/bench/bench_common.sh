# Sourced by the benchmarks: timing a command and comparing two times.

# best_of COMMAND...: the shortest wall time of $runs runs, in seconds; the
# command's output and exit code are not looked at.
best_of() {
  local best="" start end t
  for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    "$@" > /dev/null 2>&1 || true
    end=$(date +%s%N)
    t=$((end - start))
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  awk -v ns="$best" 'BEGIN { printf "%.3f", ns / 1e9 }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# measure COMMAND...: "WALL RSS", the best wall seconds and the least peak RSS
# in KiB of $runs runs; a run that fails ends the benchmark.
measure() {
  local best_wall="" best_rss="" wall rss
  for _ in $(seq "$runs"); do
    /usr/bin/time -f '%e %M' -o time.log "$@" > /dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
    read -r wall rss < time.log
    if [ -z "$best_wall" ] || awk -v a="$wall" -v b="$best_wall" 'BEGIN { exit !(a < b) }'; then best_wall=$wall; fi
    if [ -z "$best_rss" ] || [ "$rss" -lt "$best_rss" ]; then best_rss=$rss; fi
  done
  echo "$best_wall $best_rss"
}

mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

# bench_native_setup NAME [BUILD_DIR] [WORK_DIR]: root, build (default
# build/native), work (default BUILD_DIR/bench-NAME) and cli set, $runs 5 unless
# RUNS says otherwise, the work folder made and entered.
bench_native_setup() {
  root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
  build="$(realpath "${2:-$root/build/native}")"
  work="$(realpath -m "${3:-$build/bench-$1}")"
  cli="$build/cli/fennrook-cli"
  runs="${RUNS:-5}"
  [ -x "$cli" ] || { echo "no fennrook-cli in $build (build it first)" >&2; exit 1; }
  mkdir -p "$work"
  cd "$work"
  export DEBUGFS_PAGER=__none__ PAGER=__none__
}
