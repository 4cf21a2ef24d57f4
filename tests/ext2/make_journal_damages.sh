#!/usr/bin/env bash
# Damaged journals and what e2fsck makes of each: two volumes of five
# committed transactions (1 a folder and two files, 2 revoking /r's block,
# 3 to 5 more files), one with version 3 checksums and one without, and one
# damage each (tests/ext2/journal_damage.py names them):
#   NAME.img      the damaged volume, needs_recovery set
#   NAME.ref.img  a copy after e2fsck -y -E journal_only (cut back to the
#                 volume's size: e2fsck writes a tag's block past the end)
#   NAME.jsb      the volume block of the journal superblock
#   NAME.fsck     what e2fsck printed
set -euo pipefail
trap 'echo "make_journal_damages.sh: line $LINENO failed: $BASH_COMMAND" >&2' ERR
here="$(cd "$(dirname "$0")" && pwd)"
out="$1"
source "$here/../support/fixture_output.sh"
fixture_output "$out"

mkdir -p tree
for size in 10 5000 70000; do pattern "$size" "$size" > "tree/file_$size"; done
pattern 9000 5 > new_a
pattern 6000 3 > new_b
pattern 100 8 > new_c

# changed BEFORE AFTER DATA: the 4 KiB blocks that differ, comma-separated;
# their contents from AFTER, in order, into DATA.
changed() {
  local blocks b
  blocks=$({ cmp -l "$1" "$2" || true; } | awk '{ print int(($1 - 1) / 4096) }' | uniq | paste -sd, -)
  : > "$3"
  for b in ${blocks//,/ }; do dd if="$2" bs=4096 skip="$b" count=1 status=none >> "$3"; done
  echo "$blocks"
}

step() {  # volume n commands...: state n, and its changed blocks as a journal write
  local name="$1" n="$2"; shift 2
  cp "$name.s$((n - 1))" "$name.s$n"
  printf '%s\n' "$@" > step.cmd
  debugfs -w -f step.cmd "$name.s$n" >/dev/null 2>&1
  echo "jw -b $(changed "$name.s$((n - 1))" "$name.s$n" "$name.t$n") $name.t$n" >> "$name.jw.cmd"
}

base() {  # name jo-options mke2fs-options...
  local name="$1" jo="$2"; shift 2
  mke2fs -q -F -t ext4 -b 4096 "$@" -d tree "$name.img" 16M >/dev/null 2>&1
  cp "$name.img" "$name.s0"
  : > "$name.jw.cmd"
  step "$name" 1 "mkdir /made" "write new_a /made/a" "write new_c /r"
  echo "jw -r $(debugfs -R "bmap /r 0" "$name.s1" 2>/dev/null)" >> "$name.jw.cmd"
  cp "$name.s1" "$name.s2"
  step "$name" 3 "write new_b /made/b"
  step "$name" 4 "write new_c /made/c"
  step "$name" 5 "mkdir /d5" "write new_c /d5/x"
  { echo "jo $jo"; cat "$name.jw.cmd"; echo jc; } > journal.cmd
  debugfs -w -f journal.cmd "$name.img" >/dev/null 2>&1
  dumpe2fs -h "$name.img" 2>/dev/null | grep -q needs_recovery
  [ "$(debugfs -R logdump "$name.img" 2>/dev/null | grep -c 'commit block')" = 5 ]
  rm -f "$name".s* "$name".t* "$name".jw.cmd
}

base summed -c -O metadata_csum,64bit
base plain "" -O ^metadata_csum

case_of() {  # name base ops...
  local name="$1" from="$2"; shift 2
  cp "$from.img" "$name.img"
  python3 "$here/journal_damage.py" "$name.img" "$@" > "$name.jsb"
  cp "$name.img" "$name.ref.img"
  e2fsck -y -E journal_only "$name.ref.img" > "$name.fsck" 2>&1 || [ $? -le 1 ]
  truncate -s "$(stat -c %s "$name.img")" "$name.ref.img"
}

case_of tag_outside plain tag:descriptor:5:8:0x7FFFFFFF
case_of tag_past_end summed tag:descriptor:5:8:4096
case_of tag_outside_stale summed tag:descriptor:5:8:0x7FFFFFFF:stale
case_of descriptor_checksum summed flip:descriptor:4:200
case_of revoke_checksum summed flip:revoke:2:100
case_of revoke_checksum_uncommitted summed flip:revoke:2:100 no_magic:commit:2
case_of commit_checksum summed flip:commit:4:0x10
case_of revoke_bytes_short plain revoke_bytes:revoke:2:8
case_of revoke_bytes_long plain revoke_bytes:revoke:2:4100
case_of revoke_bytes_long_summed summed revoke_bytes:revoke:2:4096
case_of revoke_bytes_long_uncommitted plain revoke_bytes:revoke:2:4100 no_magic:commit:2
case_of first_zero summed first:0
case_of first_past_end plain first:5000
cp plain.img whole.img
cp plain.img whole.ref.img
e2fsck -y -E journal_only whole.ref.img > whole.fsck 2>&1 || [ $? -le 1 ]
debugfs -R "bmap <8> 0" whole.img 2>/dev/null > whole.jsb

rm -rf tree new_a new_b new_c step.cmd journal.cmd
echo ok > done
