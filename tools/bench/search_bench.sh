#!/usr/bin/env bash
# Search benchmark on a volume of 25,000 files in 1,250 folders (ext4, made by
# mke2fs -d): each run a fresh program.
#   console: fennrook-cli find VOLUME report against find MOUNT -iname '*report*'
#            on the same volume mounted read-only (target: within 2x);
#   walk:    the same search in one process against listing every folder as
#            ls --tsv lists one, also in one process (target: within 1.2x);
#   window:  under Wine, when BUILD_WIN holds a Windows build, Enter in the
#            search box of fennrook-image.exe until the first results show and
#            until the status bar says the search is done, against
#            fennrook-cli.exe find under Wine.
#
# Usage: tools/bench/search_bench.sh [BUILD_DIR] [WORK_DIR]   (RUNS=N, BUILD_WIN=DIR)
set -euo pipefail
# shellcheck source=bench_common.sh
source "$(dirname "$0")/bench_common.sh"
bench_native_setup search "$@"
walker="$build/tools/bench/tree_walk_driver"
[ -x "$walker" ] || { echo "no $walker (build the target tree_walk_driver)" >&2; exit 1; }
files=25000
folders=1250

if [ ! -f volume.done ]; then
  rm -rf tree volume.img
  python3 - "$files" "$folders" <<'PY'
import os, sys
files, folders = int(sys.argv[1]), int(sys.argv[2])
words = ["notes", "photo", "report", "invoice", "draft", "backup", "readme", "config", "summary", "log"]
for d in range(folders):
    folder = "tree/%s/%s_%03d" % (words[d % 7], words[(d // 7) % 10], d)
    os.makedirs(folder, exist_ok=True)
    for f in range(files // folders):
        n = d * (files // folders) + f
        name = "%s_%05d.%s" % (words[(n * 7) % 10].capitalize() if n % 3 else words[(n * 7) % 10], n,
                               ["txt", "pdf", "jpg", "conf"][n % 4])
        with open(os.path.join(folder, name), "w") as out:
            out.write("x")
PY
  mke2fs -q -F -t ext4 -N $((files + folders + 1000)) -d tree volume.img 256M >/dev/null 2>&1
  rm -rf tree
  touch volume.done
fi
cat volume.img > /dev/null  # a warm page cache for every run
mnt=$(mktemp -d)
trap 'umount "$mnt" 2>/dev/null || true; rmdir "$mnt"' EXIT
mount -o ro,loop volume.img "$mnt"
label=Harddisk0_Partition1

expected=$(find "$mnt" -iname '*report*' | wc -l)
got=$("$cli" -i volume.img find "$label" report | wc -l)
[ "$got" -eq "$expected" ] || { echo "fennrook-cli finds $got, find $expected" >&2; exit 1; }
t_find=$(best_of find "$mnt" -iname '*report*')
t_cli=$(best_of "$cli" -i volume.img find "$label" report)
t_list=$(best_of "$walker" volume.img list)
t_walk=$(best_of "$walker" volume.img search report)
items=$(find "$mnt" | wc -l)

printf 'search of %d items for "report" (%d found), best of %d, seconds\n' "$items" "$expected" "$runs"
printf '  find MOUNT -iname            %8s\n' "$t_find"
printf '  fennrook-cli find            %8s   /find %s  (target <= 2)\n' "$t_cli" "$(ratio "$t_cli" "$t_find")"
printf '  every folder listed, 1 proc  %8s\n' "$t_list"
printf '  searched, 1 process          %8s   /listed %s  (target <= 1.2)\n' "$t_walk" "$(ratio "$t_walk" "$t_list")"

win="${BUILD_WIN:-}"
[ -n "$win" ] || exit 0
win="$(realpath "$win")"
driver="$win/tools/bench/search_bench_driver.exe"
program="$win/shell/fennrook-image.exe"
wcli="$win/cli/fennrook-cli.exe"
for f in "$driver" "$program" "$wcli"; do [ -f "$f" ] || { echo "no $f" >&2; exit 1; }; done
# shellcheck source=../../scripts/wine-env.sh
source "$root/scripts/wine-env.sh" "$win"
start_display
trap 'stop_display; umount "$mnt" 2>/dev/null || true; rmdir "$mnt"' EXIT
image="$(winepath -w "$work/volume.img" 2>/dev/null)"
t_wcli=$(best_of wine "$wcli" -i "$image" find "$label" report)
t_start=$(best_of wine "$wcli" -i "$image" ls "$label/no-such-item")
results="$(wine "$driver" "$(winepath -w "$program" 2>/dev/null)" "$image" "$label" report "$runs" 2>&1 | tr -d '\r')"
value() { awk -v k="$1" '$1 == k { print $2 }' <<<"$results"; }
[ -n "$(value search-done)" ] || { echo "the driver gave no figures: $results" >&2; exit 1; }
printf 'under Wine\n'
printf '  fennrook-cli.exe find        %8s   /find %s  (a console start alone: %s)\n' "$t_wcli" \
  "$(ratio "$t_wcli" "$t_find")" "$t_start"
printf '  window, first results        %8s\n' "$(value search-first-results)"
printf '  window, search done          %8s   /find %s   /fennrook-cli.exe %s  (%s rows)\n' "$(value search-done)" \
  "$(ratio "$(value search-done)" "$t_find")" "$(ratio "$(value search-done)" "$t_wcli")" \
  "$(awk '$1 == "search-done" { print $3 }' <<<"$results")"
