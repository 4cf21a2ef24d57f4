#!/usr/bin/env bash
# Peak memory of a modern copy against the tree's size: fennrook-cli copy (its
# default writers) of a million tiny files and of the realistic usr tree
# (tools/bench/copy_shapes.sh), beside debugfs rdump and 7zz x of the same
# image, each one's maximum resident set size from /usr/bin/time -v.
# Targets: a million files within 16 MiB, the usr tree within 8 MiB.
#
# Run after a Release build of fennrook-cli:
#   tools/bench/copy_memory_bench.sh [BUILD_DIR] [WORK_DIR]
# BUILD_DIR defaults to build/native, WORK_DIR to /dev/shm/fennrook-small-files
# (the images of small_files_bench.sh are used again). A million tiny files
# take a page each on a tmpfs: about 4 GB while the tree or a copy of it is
# there, and 1.3 GB for the image, which stays. SHAPES="1m usr" can be set.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
# shellcheck source=tools/bench/copy_shapes.sh
source "$here/copy_shapes.sh"
copy_bench_setup "${1:-}" "${2:-}"
shapes=(${SHAPES:-1m usr})
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 1; }
trap 'rm -rf "$work/out"' EXIT

label=Harddisk0_Partition1
# peak_of TOOL IMAGE: "SECONDS MIB" of one run into a fresh out/.
peak_of() {
  local cmd
  case "$1" in
    fennrook) cmd=("$cli" -i "$2" copy out "$label") ;;
    debugfs) cmd=(debugfs -R "rdump / out" "$2") ;;
    sevenzip) cmd=(7zz x -y -bso0 -bsp0 -oout "$2") ;;
  esac
  rm -rf out && mkdir out
  /usr/bin/time -v -o time.log "${cmd[@]}" < /dev/null > /dev/null 2> "$1.err" || copied_as_asked "$1" ||
    { echo "$1 failed on $2:" >&2; cat "$1.err" >&2; exit 1; }
  awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; w = s }
              /Maximum resident set size/ { k = $2 }
              END { printf "%.2f %.1f", w, k / 1024 }' time.log
}

printf '%-6s %9s %-9s %8s %12s\n' shape entries tool seconds "peak MiB"
for shape in "${shapes[@]}"; do
  image=$(shape_image "$shape")
  entries=$(debugfs -R "stats" "$image" 2> /dev/null | awk -F': *' '/^Inode count/ { c = $2 } /^Free inodes/ { f = $2 } END { print c - f }')
  for tool in fennrook debugfs sevenzip; do
    read -r seconds mib <<< "$(peak_of "$tool" "$image")"
    printf '%-6s %9s %-9s %8s %12s\n' "$shape" "$entries" "$tool" "$seconds" "$mib"
  done
done
