#!/usr/bin/env bash
# Read benchmark of an unlocked LUKS2 volume (aes-xts-plain64, 512-byte sectors)
# against the same ext4 image read plain, its peer in the same run:
#   cat:  fennrook-cli cat of a 300 MB file, LUKS2 vs plain image (target <= 1.5)
#   copy: fennrook-cli copy of the whole volume, LUKS2 vs plain (target <= 1.3)
# The header and keyslot are cryptsetup's (PBKDF2 at its minimum, so that the
# unlock is no part of the time); the payload is encrypted under its dumped
# volume key, as the luks fixture does. Prints each time (best of several
# runs, warm page cache) and the ratios.
#
# Run after a native build:  tools/bench/luks_read_bench.sh [BUILD_DIR] [WORK_DIR]
#   (about 1 GB of disk; the images are kept for later runs).
set -euo pipefail
# shellcheck source=bench_common.sh
source "$(dirname "$0")/bench_common.sh"
bench_native_setup luks "$@"

big_mb=300
label=Harddisk0_Partition1
if [ ! -f luks.img ]; then
  rm -rf tree && mkdir -p tree/small
  head -c $((big_mb * 1048576)) /dev/urandom > tree/big
  for i in $(seq 200); do head -c 20000 /dev/urandom > "tree/small/f$i"; done
  mke2fs -q -F -t ext4 -d tree plain.img $((big_mb + 40))M
  printf 'bench passphrase' > pass.txt
  truncate -s $(($(stat -c %s plain.img) + 2097152)) luks.img
  cryptsetup luksFormat --type luks2 --batch-mode --key-file pass.txt --sector-size 512 --pbkdf pbkdf2 \
    --pbkdf-force-iterations 1000 --luks2-metadata-size 16k --luks2-keyslots-size 1m --offset 4096 luks.img 2>/dev/null
  key=$(cryptsetup luksDump --dump-volume-key --batch-mode --key-file pass.txt luks.img |
    sed -n '/MK dump:/,$p' | sed 's/MK dump://' | tr -d ' \t\n')
  python3 "$root/tests/luks/encrypt_payload.py" luks.img 2097152 512 aes-xts-plain64 "$key" plain.img
fi
cat plain.img luks.img tree/big > /dev/null
unlock=(--passphrase-file pass.txt)
"$cli" -i luks.img "${unlock[@]}" cat "$label/big" | cmp -s - tree/big ||
  { echo "fennrook-cli cat gives other bytes on the LUKS volume" >&2; exit 1; }

plain_cat() { "$cli" -i plain.img cat "$label/big"; }
luks_cat() { "$cli" -i luks.img "${unlock[@]}" cat "$label/big"; }
plain_copy() { rm -rf out && mkdir out && "$cli" -i plain.img copy --overwrite=all out "$label"; }
luks_copy() { rm -rf out && mkdir out && "$cli" -i luks.img "${unlock[@]}" copy --overwrite=all out "$label"; }

t_plain_cat=$(best_of plain_cat)
t_luks_cat=$(best_of luks_cat)
t_plain_copy=$(best_of plain_copy)
t_luks_copy=$(best_of luks_copy)
rm -rf out
aesni=$(grep -m1 -o -w aes /proc/cpuinfo || echo "no")
printf 'LUKS2 aes-xts-plain64 vs the plain ext4 image (best of %d, seconds; AES-NI: %s)\n' "$runs" "$aesni"
printf '  cat of a %d MB file   plain %8s   LUKS2 %8s   LUKS2/plain %s  (target <= 1.5)\n' \
  "$big_mb" "$t_plain_cat" "$t_luks_cat" "$(ratio "$t_luks_cat" "$t_plain_cat")"
printf '  copy of the volume    plain %8s   LUKS2 %8s   LUKS2/plain %s  (target <= 1.3)\n' \
  "$t_plain_copy" "$t_luks_copy" "$(ratio "$t_luks_copy" "$t_plain_copy")"
