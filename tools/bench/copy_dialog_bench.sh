#!/usr/bin/env bash
# Copy benchmark of the window program's progress dialog: the whole read-benchmark
# volume (tools/bench/read_image.sh: a 300 MB file and 20,000 empty files)
# copied under Wine through the "Copying ..." dialog (copy_dialog_bench.exe, the
# same dialog and job that "Copy to ..." runs) against fennrook-cli.exe copy of the
# same volume, into the same folder, runs taking turns, in classic mode (one
# worker) and in modern mode (the writers, on ext4). Prints the median wall time
# of each (whole process, Wine start included), the ratio per pair, the machine's
# load and the dialog program's peak working set. Target: the dialog within 1.15x
# of the console copy in each mode.
#
# Run after a Windows build:  tools/bench/copy_dialog_bench.sh [BUILD_DIR] [WORK_DIR]
#   BUILD_DIR defaults to build/win, WORK_DIR to BUILD_DIR/bench-copy-dialog
#   (about 1 GB of disk while it runs; the volume is kept for later runs).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(realpath "${1:-$root/build/win}")"
work="$(realpath -m "${2:-$build/bench-copy-dialog}")"
cli="$build/cli/fennrook-cli.exe"
dialog="$build/tools/bench/copy_dialog_bench.exe"
runs="${RUNS:-5}"
for exe in "$cli" "$dialog"; do
  [ -f "$exe" ] || { echo "no $exe (build the Windows target first)" >&2; exit 1; }
done
"$root/tools/bench/read_image.sh" "$work/volume" >/dev/null
source "$root/scripts/wine-env.sh" "$build"
start_display
trap stop_display EXIT
cd "$work"
label=Harddisk0_Partition1
image="$(winepath -w "$work/volume/image.img")"
out_win="$(winepath -w "$work")\\out"

# run NAME COMMAND...: one timed run into a fresh out/; appends seconds to NAME.times.
run() {
  local name="$1"; shift
  rm -rf out && mkdir out
  sync
  local start end
  start=$(date +%s%N)
  "$@" > "$name.log" 2>&1 || { echo "$name failed:" >&2; cat "$name.log" >&2; exit 1; }
  end=$(date +%s%N)
  awk -v ns="$((end - start))" 'BEGIN { printf "%.3f\n", ns / 1e9 }' >> "$name.times"
  if diff -rq volume/tree "out/$label" | grep -v "^Only in out/$label: lost+found$" | grep -q .; then
    echo "$name copied another tree" >&2
    exit 1
  fi
}

median() { sort -n "$1" | awk '{ t[NR] = $1 } END { print (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }'; }

image_ext4="$(winepath -w "$work/volume/image_ext4.img")"
cat volume/image.img volume/image_ext4.img > /dev/null
wine "$cli" -i "$image" ls "$label" > /dev/null 2>&1  # Wine's own start-up once
rm -f ./*.times
load_before=$(uptime)
for _ in $(seq "$runs"); do
  run console_classic wine "$cli" --classic -i "$image" copy "$out_win" "$label"
  run dialog_classic wine "$dialog" "$image" "$out_win" classic
  run console_modern wine "$cli" -i "$image_ext4" copy "$out_win" "$label"
  run dialog_modern wine "$dialog" "$image_ext4" "$out_win" modern
done
rm -rf out

printf 'whole read-benchmark volume under Wine (median of %s, seconds)\n' "$runs"
printf 'load before: %s\nload after:  %s\n' "$load_before" "$(uptime)"
for mode in classic modern; do
  t_console=$(median "console_$mode.times")
  t_dialog=$(median "dialog_$mode.times")
  printf '  %-8s fennrook-cli.exe copy %8s   progress dialog %8s   dialog/console %s  (target <= 1.15)\n' "$mode" \
    "$t_console" "$t_dialog" "$(awk -v a="$t_dialog" -v b="$t_console" 'BEGIN { printf "%.2f", a / b }')"
  printf '           dialog program: %s\n' "$(grep -o 'peak working set.*' "dialog_$mode.log")"
done
