#!/usr/bin/env bash
# Volumes with casefold directories, made by mke2fs and debugfs (this machine's
# kernel has no Unicode support, so it cannot mount them to chattr +F; debugfs
# sets the same inode flag), each checked clean by e2fsck:
#   casefold.img         ext2 with 128-byte inodes, encoding utf8-12.1: /cf and
#                        /cf/Sub casefold, /plain not, the same names in each
#                        (see the listing below), one of them not UTF-8
#   casefold_strict.img  the same with the encoding's strict mode (e2fsck calls
#                        the name that is not UTF-8 damage there, as it is)
#   pairs.img, pairs.tsv two names in each casefold directory pair_N, and
#                        whether e2fsck's own comparison calls them one name
#                        (N TAB first TAB second TAB 1 or 0)
set -euo pipefail
out="$1"
source "$(dirname "$0")/../support/fixture_output.sh"
fixture_output "$out"
export LC_ALL=C.UTF-8  # the names are UTF-8

casefold_dir_flags=0x40000000
# Each file holds its own name, so that the bytes show which one was found.
names=(ReadMe.TXT ÄÖ.txt ß Ελληνικά.txt Кириллица.txt $'Cafe\xcc\x81.txt' $'bad\xff')
commands() {
  echo "mkdir cf"
  echo "sif cf flags $casefold_dir_flags"
  echo "mkdir cf/Sub"
  echo "sif cf/Sub flags $casefold_dir_flags"
  echo "mkdir plain"
  local i=0 name
  for name in "${names[@]}"; do
    printf '%s' "$name" > "content_$i"
    echo "write content_$i cf/$name"
    echo "write content_$i plain/$name"
    i=$((i + 1))
  done
  printf 'deep' > content_deep
  echo "write content_deep cf/Sub/Deep.txt"
}

make_volume() {  # image mke2fs-options...
  local image="$1"
  shift
  truncate -s 4M "$image"
  mke2fs -q -F -t ext2 -I 128 -b 1024 -O casefold "$@" "$image" 2>/dev/null
  commands | debugfs -w -f - "$image" >/dev/null 2>&1
}
make_volume casefold.img
make_volume casefold_strict.img -E encoding_flags=strict
e2fsck -fn casefold.img >/dev/null 2>&1
rm -f content_*

# Name pairs: e2fsck reports the two names of a pair as "non-unique" when its
# casefold comparison calls them equal.
pairs=(
  "ReadMe.TXT readme.txt"
  "ÄÖ.txt äö.TXT"
  "ß SS"
  "ß ẞ"
  "Ελληνικά.txt ΕΛΛΗΝΙΚΆ.TXT"
  "Кириллица КИРИЛЛИЦА"
  $'Caf\xc3\xa9 CAFE\xcc\x81'
  "ﬁle FILE"
  "K k"
  "ς Σ"
  $'\xed\x95\x9c\xea\xb5\xad \xe1\x84\x92\xe1\x85\xa1\xe1\x86\xab\xe1\x84\x80\xe1\x85\xae\xe1\x86\xa8'
  $'a\xcc\x81\xcc\xa3 A\xcc\xa3\xcc\x81'
  $'\xc4\xb0 i\xcc\x87'
  "Ǆ ǅ"
  "ᾳ ᾼ"
  "ＡＢＣ ａｂｃ"
  "ö o"
  "readme readme."
  "ı i"
  "ＡＢＣ abc"
  "Ꟈ ꟈ"
  "Ⱟ ⱟ"
)
truncate -s 8M pairs.img
mke2fs -q -F -t ext4 -O casefold -E encoding_flags=strict -N 256 pairs.img 2>/dev/null
: > empty
{
  for i in "${!pairs[@]}"; do
    read -r first second <<< "${pairs[$i]}"
    echo "mkdir pair_$i"
    echo "sif pair_$i flags 0x40080000"
    echo "write empty pair_$i/$first"
    echo "write empty pair_$i/$second"
  done
} | debugfs -w -f - pairs.img >/dev/null 2>&1
e2fsck -fn pairs.img > pairs.fsck 2>&1 || true
for i in "${!pairs[@]}"; do
  read -r first second <<< "${pairs[$i]}"
  same=0
  grep -q "in /pair_$i ([0-9]*) has a non-unique filename" pairs.fsck && same=1
  printf '%s\t%s\t%s\t%s\n' "$i" "$first" "$second" "$same"
done > pairs.tsv
rm -f empty
echo ok > done
