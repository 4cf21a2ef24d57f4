#!/usr/bin/env bash
# The journal fuzz target's seed corpus, cut from the journal_images fixture's
# journals of 1 KiB blocks (the first 48 blocks of each) and damaged copies:
#   bash tests/ext2/make_journal_corpus.sh build/native/test-tmp/journal_images
set -euo pipefail
from="$1"
to="$(cd "$(dirname "$0")/../data" && pwd)/journal-corpus"
rm -rf "$to"
mkdir -p "$to"
cut48() { head -c $((48 * 1024)) "$from/$1.journal" > "$to/$2"; }
poke() {  # file offset byte(octal)
  printf "\\$3" | dd of="$to/$1" bs=1 seek="$2" conv=notrunc status=none
}
cut48 ext3_1k ext3_1k
cut48 csum_v2 csum_v2
cut48 ext3_1k bad_magic && poke bad_magic 0 0
# s_maxlen 6: the log's blocks run out inside the first transaction.
cut48 ext3_1k tiny_log && poke tiny_log $((0x10 + 3)) 6 && poke tiny_log $((0x10 + 2)) 0
# The first tag names a block far outside the volume.
cut48 ext3_1k tag_outside && poke tag_outside $((1024 + 12)) 377
# A flipped byte in the first commit block's checksum.
commit=$(debugfs -R logdump "$from/csum_v2.img" 2>/dev/null | awk '/type 2/ { print $NF; exit }')
cut48 csum_v2 bad_commit && poke bad_commit $((commit * 1024 + 0x10)) 125
