#!/usr/bin/env bash
# Item list benchmark of fennrook-image.exe under Wine, on the read benchmarks'
# image (a directory "many" of 20,000 entries):
#   selection: from selecting the directory's tree item to the filled, sorted
#              list (and to the list painted), in each of the four view modes;
#   re-sort:   from a click on a column header to the list sorted again and painted;
# each against fennrook-cli.exe ls --tsv of the same directory under Wine, and
# the cost of starting a console program under Wine at all.
# Targets: selection under 1 s, re-sort under 0.5 s.
#
# Run after a Windows build:  tools/bench/list_bench.sh [BUILD_DIR] [WORK_DIR]
#   (LIST_BENCH_RUNS=N for another number of runs than 5)
#   BUILD_DIR defaults to build/win, WORK_DIR to BUILD_DIR/bench-read.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(realpath "${1:-$root/build/win}")"
work="$(realpath -m "${2:-$build/bench-read}")"
program="$build/shell/fennrook-image.exe"
cli="$build/cli/fennrook-cli.exe"
driver="$build/tools/bench/list_bench_driver.exe"
runs=${LIST_BENCH_RUNS:-5}
for f in "$program" "$cli" "$driver"; do
  [ -f "$f" ] || { echo "no $f (build the Windows targets first)" >&2; exit 1; }
done
# shellcheck source=../../scripts/wine-env.sh
source "$root/scripts/wine-env.sh" "$build"
start_display
trap stop_display EXIT

image="$("$root/tools/bench/read_image.sh" "$work")"
cat "$image" > /dev/null  # a warm page cache for every run
win_image="$(winepath -w "$image" 2>/dev/null)"
label=Harddisk0_Partition1

# shellcheck source=bench_common.sh
source "$root/tools/bench/bench_common.sh"

listed=$(wine "$cli" -i "$win_image" ls --tsv "$label/many" 2>/dev/null | wc -l)
[ "$listed" -eq 20000 ] || { echo "fennrook-cli lists $listed entries, not 20000" >&2; exit 1; }
t_cli=$(best_of wine "$cli" -i "$win_image" ls --tsv "$label/many")
t_start=$(best_of wine "$cli" -i "$win_image" ls --tsv "$label/no-such-item")

results="$(wine "$driver" "$(winepath -w "$program" 2>/dev/null)" "$win_image" "$label" many "$runs" 2>&1 | tr -d '\r')"
value() { awk -v k="$1" '$1 == k { print $2 }' <<<"$results"; }
items() { awk -v k="$1" '$1 == k { print $3 }' <<<"$results"; }
[ -n "$(value select-filled-sorted/details)" ] || { echo "the driver gave no figures: $results" >&2; exit 1; }

printf 'item list of %d entries under Wine (best of %d, seconds)\n' "$listed" "$runs"
printf '  fennrook-cli.exe ls --tsv          %8s   (a console start alone: %s)\n' "$t_cli" "$t_start"
for mode in details list small-icons large-icons; do
  filled=$(value "select-filled-sorted/$mode")
  painted=$(value "select-painted/$mode")
  printf '  select, filled+sorted %-12s %8s   painted %s   /cli %s  (target < 1 s; %s items)\n' \
    "$mode" "$filled" "$painted" "$(ratio "$painted" "$t_cli")" "$(items "select-painted/$mode")"
done
for column in name size type modified; do
  t=$(value "column-click-painted/$column")
  printf '  column click %-9s re-sorted+painted %8s   /cli %s  (target < 0.5 s)\n' "$column" "$t" "$(ratio "$t" "$t_cli")"
done
