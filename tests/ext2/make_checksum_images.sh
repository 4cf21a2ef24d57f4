#!/usr/bin/env bash
# Small volumes made by mke2fs with each kind of metadata checksum, their
# directories indexed by e2fsck -D, and where each checksummed structure lies
# with the checksum dumpe2fs and debugfs give for it:
#   NAME.img        the image
#   NAME.checksums  kind TAB inode TAB logical block TAB byte offset TAB checksum
#                   (0x... as the tools print it; - where they print none), for
#                   the superblock, every group descriptor, the inode of every
#                   item of the tree, every extent node below a root, and every
#                   directory block (leaf or htree node)
#   NAME.features   dumpe2fs's feature line
# Variants: csum4k (metadata_csum, 4 KiB blocks, 4 groups), csum1k (1 KiB
# blocks, a two-level htree), csum128 (128-byte inodes: 16-bit inode
# checksums), seed (csum_seed, the UUID changed after mke2fs), gdt32 and gdt64
# (gdt_csum, 32- and 64-byte descriptors), plain4k (ext4 without checksums),
# ext2 (no flex_bg: each group's tables inside the group).
set -euo pipefail
out="$1"
rm -rf "$out"
mkdir -p "$out"
cd "$out"
export LC_ALL=C DEBUGFS_PAGER=__none__ PAGER=__none__

pattern() {  # bytes seed
  awk -v n="$1" -v seed="$2" 'BEGIN { for (i = 0; i < n; i++) printf "%c", 33 + (i * 7 + seed) % 90 }'
}

mkdir -p tree/sub/deeper tree/many
printf 'hello\n' > tree/hello
pattern 100000 3 > tree/big
pattern 5000 5 > tree/sub/deeper/nested
pattern 300 9 > tree/sub/inner
# Pieces between holes: more extents than a root holds, so index levels.
: > tree/frag
for i in $(seq 0 399); do printf 'piece %s' "$i" | dd of=tree/frag bs=1 seek=$((i * 8192)) conv=notrunc status=none; done
(cd tree/many && seq -w 1 2500 | sed 's/^/entry_with_a_fairly_long_name_/' | xargs touch)
ln -s hello tree/link
touch -h -d '2020-01-01 00:00:00 UTC' tree tree/* tree/sub/* tree/sub/deeper/*

uuid=11111111-2222-3333-4444-555555555555
make() {  # name block-size mke2fs-options...
  local name="$1" bs="$2"
  shift 2
  E2FSPROGS_FAKE_TIME=1577836800 mke2fs -q -F -t "${type:-ext4}" -b "$bs" -U "$uuid" -E hash_seed="$uuid" "$@" \
    -d tree "$name.img" 16M >/dev/null 2>&1
  e2fsck -fyD "$name.img" >/dev/null 2>&1 || [ $? -le 1 ]
}

make csum4k 4096 -g 1024 -O ^has_journal
make csum1k 1024 -O ^has_journal
make csum128 1024 -I 128 -O ^has_journal
make seed 4096 -g 1024 -O ^has_journal,metadata_csum_seed
tune2fs -U 99999999-8888-7777-6666-555555555555 seed.img >/dev/null 2>&1
make gdt32 4096 -g 1024 -O ^has_journal,^metadata_csum,^64bit,uninit_bg
make gdt64 1024 -O ^has_journal,^metadata_csum,64bit,uninit_bg
make plain4k 4096 -g 1024 -O ^has_journal,^metadata_csum
type=ext2 make ext2 1024

# Every item but most of /many's empty files.
paths() { (cd tree && find . -mindepth 1 | sed 's|^\.||' | awk '!/^\/many\// || /0500$/' | sort); echo /; }

locate() {  # image: the checksums table
  local img="$1" bs dsize fdb
  dumpe2fs -h "$img" 2>/dev/null | grep '^Filesystem features:' > "${img%.img}.features"
  bs=$(dumpe2fs -h "$img" 2>/dev/null | awk -F: '/^Block size:/ { print $2 + 0 }')
  fdb=$(dumpe2fs -h "$img" 2>/dev/null | awk -F: '/^First block:/ { print $2 + 0 }')
  dsize=$(dumpe2fs -h "$img" 2>/dev/null | awk -F: '/^Group descriptor size:/ { print $2 + 0 }')
  dsize=${dsize:-32}
  dumpe2fs -h "$img" 2>/dev/null | awk '/^Checksum:/ { printf "superblock\t0\t0\t1024\t%s\n", $2 }'
  dumpe2fs "$img" 2>/dev/null |
    awk -v bs="$bs" -v fdb="$fdb" -v ds="$dsize" '/^Group [0-9]+:/ {
      g = $2; sub(":", "", g); c = "-"
      for (i = 1; i < NF; i++) if ($i == "csum") c = $(i + 1)
      printf "descriptor\t%d\t0\t%d\t%s\n", g, (fdb + 1) * bs + g * ds, c }'

  paths | while read -r p; do echo "stat \"$p\""; echo "imap \"$p\""; done > inodes.cmd
  debugfs -f inodes.cmd "$img" 2>/dev/null | awk -v bs="$bs" '
    /^Inode: / { n = $2; c = "-" }
    /^Inode checksum:/ { c = $3 }
    /located at block/ { b = $4; sub(",", "", b); printf "%d %d %s %s\n", n, b, $6, c }' |
    while read -r n b offset c; do printf 'inode\t%d\t0\t%d\t%s\n' "$n" $((b * bs + offset)) "$c"; done

  paths | while read -r p; do
    n=$(debugfs -R "stat \"$p\"" "$img" 2>/dev/null | awk '/^Inode: / { print $2 }')
    if debugfs -R "stat \"$p\"" "$img" 2>/dev/null | grep -q 'Type: directory'; then
      if debugfs -R "htree \"$p\"" "$img" 2>/dev/null | grep -q 'Root node dump'; then
        # Nodes: the root, then each "Entry ... block L" followed by a count.
        debugfs -R "htree \"$p\"" "$img" 2>/dev/null | awk -v n="$n" '
          /^Root node dump/ { node = 0 }
          /^Entry #[0-9]+: Hash .*, block [0-9]+$/ { pending = $NF }
          /^Number of entries \(count\)/ { if (node == "") node = pending }
          /^Checksum: / { printf "dx\t%d\t%d\t%s\n", n, node, $2; node = "" }
          /^Reading directory block/ { l = $4; sub(",", "", l); p = $6 }
          /^leaf block checksum:/ { printf "leafp\t%d\t%d\t%d\t%s\n", n, l, p, $4 }' |
          while IFS=$'\t' read -r kind inode logical third fourth; do
            if [ "$kind" = dx ]; then
              phys=$(debugfs -R "bmap <$inode> $logical" "$img" 2>/dev/null)
              printf 'dx\t%d\t%d\t%d\t%s\n' "$inode" "$logical" $((phys * bs)) "$third"
            else
              printf 'leaf\t%d\t%d\t%d\t%s\n' "$inode" "$logical" $((third * bs)) "$fourth"
            fi
          done
      else
        logical=0
        for b in $(debugfs -R "blocks \"$p\"" "$img" 2>/dev/null); do
          printf 'leaf\t%d\t%d\t%d\t-\n' "$n" "$logical" $((b * bs))
          logical=$((logical + 1))
        done
      fi
    fi
    # Index entries name the nodes below them.
    debugfs -R "ex \"$p\"" "$img" 2>/dev/null | awk -v n="$n" -v bs="$bs" '
      NR > 1 && $1 ~ /\/$/ { level = $1; sub("/", "", level); if (level + 0 < $2 + 0) printf "extent\t%d\t0\t%d\t-\n", n, $8 * bs }'
  done
}

for img in *.img; do locate "$img" > "${img%.img}.checksums"; done
rm -rf tree inodes.cmd
