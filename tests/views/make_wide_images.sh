#!/usr/bin/env bash
# An image whose names are UTF-8 in Latin, CJK and emoji, with one name in Latin-1,
# for the window's names in both modes. Made by mke2fs from a folder of such names.
# Usage: make_wide_images.sh OUT_DIR
set -euo pipefail
out="$1"
source "$(dirname "$0")/../support/fixture_output.sh"
fixture_output "$out"

mueller="M$(printf '\303\274')ller"
japanese="$(printf '\346\227\245\346\234\254\350\252\236')"
smile="$(printf '\360\237\230\200') L$(printf '\303\244')cheln"
latin1="caf$(printf '\351')"
mkdir -p "names/$mueller/$japanese/$smile" "names/$mueller/$latin1"
printf 'hello' > "names/$mueller/Gr$(printf '\303\274\303\237')e.txt"
printf 'smile' > "names/$mueller/$(printf '\360\237\230\200').txt"
printf 'read' > "names/$mueller/$japanese/$(printf '\350\252\255\343\202\223\343\201\247').txt"
mke2fs -q -F -t ext2 -b 1024 -I 128 -d names names.img 2048 >/dev/null 2>&1
rm -rf names
echo ok > done
