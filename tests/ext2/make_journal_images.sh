#!/usr/bin/env bash
# Volumes whose journals need recovery, written by debugfs's journal commands
# (the home blocks untouched) and by the kernel (a loop mount shut down with
# writes in flight), and what debugfs says of each after e2fsck's replay:
#   NAME.img       the volume as it stands, needs_recovery set
#   NAME.ref.img   a copy replayed by e2fsck -E journal_only (for a journal
#                  e2fsck would clear instead, the volume as it stands)
#   NAME.listing   dir TAB name TAB inode TAB mode, from NAME.ref.img
#   NAME.inodes    inode TAB type TAB size TAB mtime, from NAME.ref.img
#   NAME.dump/N    the content of regular file inode N, from NAME.ref.img
#   NAME.asis.listing  the listing of NAME.img as it stands
#   NAME.journal   the journal inode's content, NAME.jsb the block holding its
#                  superblock
#   kernel_wrapped.commits  the transactions debugfs's logdump finds
#   kernel_wrapped_first_N.{img,ref.img,jsb,fsck}  its s_first set to N, and e2fsck's
#                  replay of a copy
set -euo pipefail
trap 'echo "make_journal_images.sh: line $LINENO failed: $BASH_COMMAND" >&2' ERR
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../support/debugfs_reference.sh"
out="$1"
source "$here/../support/fixture_output.sh"
fixture_output "$out"


mkdir -p tree/sub
for size in 0 10 5000 70000; do pattern "$size" "$size" > "tree/file_$size"; done
pattern 300 9 > tree/sub/nested
pattern 6000 3 > new_a
pattern 9000 5 > new_b
pattern 100 8 > new_c
# Starts with the journal's magic number: its copy in the journal is escaped.
{ printf '\300\073\071\230'; pattern 2000 6; } > new_magic

describe() {  # image prefix
  list_directory "$1" / > "$2.listing"
  cut -f3 "$2.listing" | sort -n -u | sed 's/^/stat </; s/$/>/' > "$2.stat.cmd"
  debugfs -f "$2.stat.cmd" "$1" 2>/dev/null | awk "$debugfs_time_functions"'
    /^Inode:/ { if (inode) print inode "\t" type "\t" size "\t" m; inode = $2; type = $4 }
    /^User:/ { for (i = 1; i < NF; i++) if ($i == "Size:") size = $(i + 1) }
    /^ *mtime:/ { m = seconds($2) }
    END { if (inode) print inode "\t" type "\t" size "\t" m }' > "$2.inodes"
  mkdir -p "$2.dump"
  awk -F'\t' -v d="$2.dump" '$2 == "regular" && $3 > 0 { print "dump <" $1 "> " d "/" $1 }' "$2.inodes" \
    > "$2.dump.cmd"
  debugfs -f "$2.dump.cmd" "$1" >/dev/null 2>&1
  rm -f "$2.stat.cmd" "$2.dump.cmd"
}

block_size_of() { dumpe2fs -h "$1" 2>/dev/null | awk '/^Block size:/ { print $3 }'; }

# changed BEFORE AFTER DATA: the blocks that differ, comma-separated; their
# contents from AFTER, in order, into DATA.
changed() {
  local bs blocks b
  bs=$(block_size_of "$1")
  blocks=$(cmp -l "$1" "$2" | awk -v bs="$bs" '{ print int(($1 - 1) / bs) }' | uniq | paste -sd, -)
  : > "$3"
  for b in ${blocks//,/ }; do dd if="$2" bs="$bs" skip="$b" count=1 status=none >> "$3"; done
  echo "$blocks"
}

# step NAME N COMMANDS...: state N is state N-1 changed by debugfs; the
# changed blocks become transaction N's journal write (jw options in $jw_extra).
step() {
  local name="$1" n="$2"; shift 2
  cp "$name.s$((n - 1))" "$name.s$n"
  printf '%s\n' "$@" > "$name.step.cmd"
  debugfs -w -f "$name.step.cmd" "$name.s$n" >/dev/null 2>&1
  echo "jw -b $(changed "$name.s$((n - 1))" "$name.s$n" "$name.t$n") ${jw_extra:-} $name.t$n" >> "$name.jw.cmd"
}

start_case() {  # name mke2fs-options...
  local name="$1"; shift
  rm -f "$name.img"
  mke2fs -q -F "$@" -d tree "$name.img" 16M >/dev/null 2>&1
  cp "$name.img" "$name.s0"
  : > "$name.jw.cmd"
}

write_journal() {  # name jo-options
  { echo "jo $2"; cat "$1.jw.cmd"; echo jc; } > "$1.journal.cmd"
  debugfs -w -f "$1.journal.cmd" "$1.img" >/dev/null 2>&1
  dumpe2fs -h "$1.img" 2>/dev/null | grep -q needs_recovery
  rm -f "$1".s* "$1".t* "$1".*.cmd
}

journal_block() {  # image logical-block: its byte offset in the image
  echo $(( $(debugfs -R "bmap <8> $2" "$1" 2>/dev/null) * $(block_size_of "$1") ))
}

poke() {  # file offset byte(octal)
  printf "\\$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

finish_case() {  # name [asis]: the reference copy and what debugfs says of it
  cp "$1.img" "$1.ref.img"
  if [ "${2:-}" != asis ]; then e2fsck -y -E journal_only "$1.ref.img" >/dev/null 2>&1 || [ $? -le 1 ]; fi
  describe "$1.ref.img" "$1"
  list_directory "$1.img" / > "$1.asis.listing"
  debugfs -R "dump <8> $1.journal" "$1.img" >/dev/null 2>&1
  debugfs -R "bmap <8> 0" "$1.img" 2>/dev/null > "$1.jsb"
}

# Three transactions: a directory with a file, a second file, a removal.
start_case several -t ext4 -b 4096 -O ^metadata_csum
step several 1 "mkdir /made" "write new_a /made/a"
step several 2 "write new_b /made/b" "write new_magic /made/magic"
step several 3 "rm /file_5000"
write_journal several ""
finish_case several

# Transaction 2 revokes the data blocks of /r and /s from transaction 1;
# transaction 3 logs /s's block again, after its revocation.
start_case revoke -t ext4 -b 4096 -O ^metadata_csum
step revoke 1 "write new_c /r" "write new_a /s"
r_block=$(debugfs -R "bmap /r 0" revoke.s1 2>/dev/null)
s_block=$(debugfs -R "bmap /s 0" revoke.s1 2>/dev/null)
dd if=revoke.s1 bs=4096 skip="$s_block" count=1 of=revoke.t3 status=none
echo "jw -r $r_block,$s_block" >> revoke.jw.cmd
echo "jw -b $s_block revoke.t3" >> revoke.jw.cmd
write_journal revoke ""
finish_case revoke

# The last transaction has no commit block.
start_case uncommitted -t ext4 -b 4096 -O ^metadata_csum
step uncommitted 1 "mkdir /kept"
jw_extra=-c step uncommitted 2 "mkdir /never" "write new_a /never/a"
write_journal uncommitted ""
finish_case uncommitted

# 64-bit journal with version 3 checksums; version 2 on a 32-bit one.
start_case csum_v3 -t ext4 -b 4096 -O metadata_csum,64bit
step csum_v3 1 "mkdir /made" "write new_a /made/a"
step csum_v3 2 "write new_b /made/b" "rm /file_10"
write_journal csum_v3 -c
finish_case csum_v3

start_case csum_v2 -t ext4 -b 1024 -O metadata_csum,^64bit
step csum_v2 1 "mkdir /made" "write new_a /made/a"
step csum_v2 2 "write new_b /made/b"
write_journal csum_v2 "-c -v 2"
finish_case csum_v2

# ext3 on 1 KiB blocks and 128-byte inodes (classic mode reads it too): block
# maps, a 32-bit journal without checksums.
start_case ext3_1k -t ext3 -b 1024 -I 128
step ext3_1k 1 "mkdir /made" "write new_a /made/a"
step ext3_1k 2 "write new_b /made/b" "rm /file_70000"
write_journal ext3_1k ""
finish_case ext3_1k

# Transaction 2's commit block fails its checksum: only transaction 1 counts.
start_case bad_commit -t ext4 -b 4096 -O metadata_csum,64bit
step bad_commit 1 "mkdir /made" "write new_a /made/a"
step bad_commit 2 "write new_b /made/b"
write_journal bad_commit -c
commit=$(debugfs -R "logdump" bad_commit.img 2>/dev/null |
  awk '/sequence 2, type 2/ { print $NF }')
poke bad_commit.img $(( $(journal_block bad_commit.img "$commit") + 0x10 )) 125
finish_case bad_commit

# One transaction grows the volume by a group, as an online resize does: read
# right only with the superblock and descriptors read again through the
# replay. Every inode is in use before, so the new directory's lies in the new group.
start_case grown -t ext4 -b 1024 -N 64 -O ^metadata_csum
{ echo "mkdir /fill"; for i in $(seq 1 60); do echo "write new_c /fill/f$i"; done; } > grown.fill.cmd
debugfs -w -f grown.fill.cmd grown.img >/dev/null 2>&1
truncate -s 24M grown.img
cp grown.img grown.s0
cp grown.s0 grown.s1
e2fsck -fy grown.s1 >/dev/null 2>&1 || [ $? -le 1 ]
resize2fs grown.s1 24M >/dev/null 2>&1
printf '%s\n' "mkdir /grown" "write new_a /grown/a" > grown.step.cmd
debugfs -w -f grown.step.cmd grown.s1 >/dev/null 2>&1
echo "jw -b $(changed grown.s0 grown.s1 grown.t1) grown.t1" >> grown.jw.cmd
write_journal grown ""
finish_case grown

# A journal superblock without its magic number: nothing can be replayed.
start_case bad_superblock -t ext4 -b 4096 -O ^metadata_csum
step bad_superblock 1 "mkdir /made" "write new_a /made/a"
write_journal bad_superblock ""
poke bad_superblock.img "$(journal_block bad_superblock.img 0)" 0
finish_case bad_superblock asis

# The kernel's own journal, its log across the end: a 1 MiB journal on
# 1 KiB blocks, written in batches until the live log wraps, then shut down.
# A busy kernel may checkpoint the log away before the shutdown, leaving no
# commit or a log that no longer wraps: the volume is then made again.
make_kernel_wrapped() {
  mke2fs -q -F -t ext4 -b 1024 -J size=1 -d tree kernel_wrapped.img 16M >/dev/null 2>&1 || return 1
  mkdir -p mnt
  # Other fixtures set up loop devices at the same time: a lost race is tried again.
  local attempt batch i found first last wrapped=
  for attempt in 1 2 3 4 5; do mount -o loop kernel_wrapped.img mnt && break; sleep 1; done
  mountpoint -q mnt || return 1
  for batch in $(seq 1 200); do
    mkdir -p "mnt/batch_$batch"
    for i in $(seq 1 20); do pattern $((batch * 37 + i)) "$i" > "mnt/batch_$batch/f$i"; done
    sync
    # Read while mounted, the log may be caught mid-write: no answer is no answer yet.
    found=$(debugfs -c -R logdump kernel_wrapped.img 2>/dev/null || true)
    first=$(sed -n 's/^Journal starts at block \([0-9]*\).*/\1/p' <<< "$found")
    last=$(grep 'Found expected' <<< "$found" | tail -1 | awk '{ print $NF }' || true)
    # Wrapped, and the next batch's writes start beyond the end.
    if [ -n "$last" ] && [ "$last" -lt "$first" ]; then wrapped=yes; fi
    if [ -n "$wrapped" ] && [ "$batch" -ge 3 ]; then break; fi
  done
  [ -n "$wrapped" ] || { umount mnt; return 1; }
  pattern 3000 11 > mnt/after_the_last_sync
  xfs_io -x -c "shutdown -f" mnt
  umount mnt || return 1
  dumpe2fs -h kernel_wrapped.img 2>/dev/null | grep -q needs_recovery || return 1
  debugfs -R logdump kernel_wrapped.img 2>/dev/null > kernel_wrapped.logdump
  grep -c 'type 2 (commit block)' kernel_wrapped.logdump > kernel_wrapped.commits || return 1
  # The log as the shutdown left it still runs across the end.
  last=$(grep 'Found expected' kernel_wrapped.logdump | tail -1 | awk '{ print $NF }')
  first=$(sed -n 's/^Journal starts at block \([0-9]*\).*/\1/p' kernel_wrapped.logdump)
  [ -n "$last" ] && [ -n "$first" ] && [ "$last" -lt "$first" ] || return 1
  rm kernel_wrapped.logdump
}
trap 'umount "$out/mnt" 2>/dev/null || true' EXIT
trap 'exit 1' INT TERM
made=
for attempt in 1 2 3 4 5; do
  if make_kernel_wrapped; then made=yes; break; fi
  echo "kernel_wrapped: the kernel left no wrapped log with commits (attempt $attempt); made again" >&2
  umount mnt 2>/dev/null || true
done
[ -n "$made" ]
trap - EXIT INT TERM
finish_case kernel_wrapped
# The same log with its first log block (s_first) damaged: where the log wraps,
# e2fsck goes on there, and what it finds there ends the log.
for first in 0 2; do
  name=kernel_wrapped_first_$first
  cp kernel_wrapped.img "$name.img"
  python3 "$here/journal_damage.py" "$name.img" "first:$first" > "$name.jsb"
  cp "$name.img" "$name.ref.img"
  e2fsck -y -E journal_only "$name.ref.img" > "$name.fsck" 2>&1 || [ $? -le 1 ]
done

rm -rf tree mnt new_a new_b new_c new_magic
echo ok > done
