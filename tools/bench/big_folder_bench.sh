#!/usr/bin/env bash
# One folder of 200,000 entries on ext4, written by the kernel through a loop
# mount (needs root): fennrook-cli beside the same volume mounted read-only.
#   listing:  ls in columns and ls --tsv (wall time, peak RSS)  vs  ls -f on the mount
#   lookup:   stat of one name in the folder                     vs  stat on the mount
# Targets: ls in columns within 2x --tsv's peak RSS; stat within 2x stat on the mount.
#
# Run after a native build:  tools/bench/big_folder_bench.sh [BUILD_DIR] [WORK_DIR]
set -euo pipefail
# shellcheck source=bench_common.sh
source "$(dirname "$0")/bench_common.sh"
bench_native_setup big-folder "$@"

entries=200000
mnt="$work/mnt"
mkdir -p "$mnt"
cleanup() { mountpoint -q "$mnt" && umount "$mnt"; true; }
trap cleanup EXIT

if [ ! -s big.img ]; then
  rm -f big.img
  mke2fs -q -F -t ext4 -N $((entries + 1000)) big.img 1G
  mount -o loop big.img "$mnt"
  mkdir "$mnt/many"
  (cd "$mnt/many" && seq -f "file_number_%06g.txt" 1 "$entries" | xargs touch)
  umount "$mnt"
fi
label=Harddisk0_Partition1
name=file_number_123456.txt


for format in --tsv ""; do
  [ "$("$cli" -i big.img ls $format "$label/many" | wc -l)" -eq "$entries" ] ||
    { echo "fennrook-cli ls $format does not list every entry" >&2; exit 1; }
done
read -r cols_wall cols_rss < <(measure "$cli" -i big.img ls "$label/many")
read -r tsv_wall tsv_rss < <(measure "$cli" -i big.img ls --tsv "$label/many")
t_stat=$(best_of "$cli" -i big.img stat "$label/many/$name")

mount -o loop,ro big.img "$mnt"
ls -f "$mnt/many" > /dev/null
read -r lsf_wall lsf_rss < <(measure ls -f "$mnt/many")
t_mount_stat=$(best_of stat "$mnt/many/$name")
umount "$mnt"

printf 'a folder of %d entries on ext4 (best of %d)\n' "$entries" "$runs"
printf '  fennrook-cli ls           %6s s  %6s MiB\n' "$cols_wall" "$(mib "$cols_rss")"
printf '  fennrook-cli ls --tsv     %6s s  %6s MiB   columns/tsv memory %s (target <= 2)\n' \
  "$tsv_wall" "$(mib "$tsv_rss")" "$(ratio "$cols_rss" "$tsv_rss")"
printf '  ls -f on the mount        %6s s  %6s MiB   fennrook tsv/ls -f time %s\n' \
  "$lsf_wall" "$(mib "$lsf_rss")" "$(ratio "$tsv_wall" "$lsf_wall")"
printf '  fennrook-cli stat NAME    %6s s\n' "$t_stat"
printf '  stat on the mount         %6s s   fennrook/stat %s (target <= 2)\n' "$t_mount_stat" "$(ratio "$t_stat" "$t_mount_stat")"
