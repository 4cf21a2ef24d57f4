#!/usr/bin/env bash
# Where the metadata of a volume made by mke2fs lies, with the checksum
# dumpe2fs or debugfs prints for each structure, one line each:
#   kind TAB inode TAB logical block TAB byte offset TAB checksum
# kind: superblock; descriptor (the group in the inode column; the table after
# the superblock, so no meta_bg); inode (of the root and of the first 20 items
# of each directory); extent (a node below an inode's root); leaf and dx (the
# blocks of those directories: leaves, and the index nodes of hashed ones).
# The checksum is 0x... as the tools print it, - where they print none.
# Usage: locate_metadata.sh IMAGE
set -euo pipefail
export LC_ALL=C DEBUGFS_PAGER=__none__ PAGER=__none__
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The root, then the first 20 items of each directory, depth first.
paths_below() {  # image dir
  local dir="$2" name mode
  debugfs -R "ls -p \"$dir\"" "$1" 2>/dev/null | awk -F/ 'NF >= 7 && $2 != 0 && $6 != "" && $6 != "." && $6 != ".." && n++ < 20 { print $3 "/" $6 }' |
    while IFS=/ read -r mode name; do
      local path="${dir%/}/$name"
      echo "$path"
      case "$mode" in 04*) paths_below "$1" "$path" ;; esac
    done
}

locate() {  # image: the checksums table
  local img="$1" bs dsize fdb
  paths() { echo /; paths_below "$img" /; }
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

  paths | while read -r p; do echo "stat \"$p\""; echo "imap \"$p\""; done > "$work/inodes.cmd"
  debugfs -f "$work/inodes.cmd" "$img" 2>/dev/null | awk -v bs="$bs" '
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

locate "$1"
