#!/usr/bin/env bash
# Mounting a huge volume: a 20 TiB ext4 (163,840 groups) as mke2fs makes it,
# sparse on tmpfs, listed by fennrook-cli beside debugfs. Prints each tool's
# best wall time and peak RSS. Targets: fennrook-cli under 0.3 s and 8 MiB.
#
# Run after a native build:  tools/bench/huge_volume_bench.sh [BUILD_DIR] [WORK_DIR]
#   WORK_DIR must hold 20 TiB sparse files (tmpfs or XFS do, ext4 does not);
#   it defaults to /dev/shm/fennrook-bench-huge. About 300 MB are written.
set -euo pipefail
# shellcheck source=bench_common.sh
source "$(dirname "$0")/bench_common.sh"
bench_native_setup huge "${1:-}" "${2:-/dev/shm/fennrook-bench-huge}"

if [ ! -s huge.img ]; then
  truncate -s 20T huge.img
  mke2fs -q -F -t ext4 -E lazy_itable_init=1,lazy_journal_init=1 huge.img
fi
label=Harddisk0_Partition1


"$cli" -i huge.img ls "$label" | grep -q lost+found || { echo "fennrook-cli does not list the volume" >&2; exit 1; }
read -r f_wall f_rss < <(measure "$cli" -i huge.img ls "$label")
read -r d_wall d_rss < <(measure debugfs -R "ls -l /" huge.img)
printf 'a 20 TiB ext4 volume listed (best of %d)\n' "$runs"
printf '  fennrook-cli ls   %6s s  %6s MiB   (targets 0.3 s, 8 MiB)\n' "$f_wall" "$(mib "$f_rss")"
printf '  debugfs ls -l     %6s s  %6s MiB   fennrook/debugfs time %s\n' "$d_wall" "$(mib "$d_rss")" \
  "$(ratio "$f_wall" "$d_wall")"
