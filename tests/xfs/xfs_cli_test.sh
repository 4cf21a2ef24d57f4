#!/usr/bin/env bash
# fennrook-cli on the XFS volume of the xfs_images fixture inside each disk
# layout (GPT of two Linux types, MBR 0x83, qcow2, VHDX, a bare image, an LVM
# logical volume, a LUKS container): listed as XFS, its
# folders listed in the kernel's order, a file read with cat and the whole tree
# copied exactly as the kernel's read-only mount holds it (bytes, links, times,
# holes); classic mode does not read it.
# Usage: xfs_cli_test.sh CLI FIXTURE_DIR WORK_DIR [EMULATOR...]   (EMULATOR: wine for the .exe)
set -uo pipefail
source "$(cd "$(dirname "$0")" && pwd)/../support/cli_script.sh" 1 "$@"
fixture="${fixtures[0]}"
tree="$fixture/features.tree"
P=Harddisk0_Partition1

# The names of a folder in the order the kernel listed them.
kernel_names() {  # folder (relative)
  awk -F'\t' -v dir="$1/" 'index($1, dir) == 1 && index(substr($1, length(dir) + 1), "/") == 0 { print substr($1, length(dir) + 1) }' \
    "$fixture/features.listing"
}

lv="$(cat "$fixture/lvm.vg")-root"
# layout | the volume's name | its type as listed (a bare image and an MBR
# partition show their type byte's name alone, as they always have) | options
layouts="gpt-linux.img|$P|, XFS|
gpt-home.img|$P|, XFS|
mbr.img|$P| (ext2fs/xiafs)|
gpt-linux.qcow2|$P|, XFS|
gpt-linux.vhdx|$P|, XFS|
features.img|$P| (ext2fs/xiafs)|
lvm.img|$lv|LVM logical volume, XFS|
luks.img|$P|LUKS1 encrypted volume, XFS|--passphrase-file $(native_path "$fixture/luks.pass")"
while IFS='|' read -r layout volume kind options; do
  image=$(native_path "$fixture/$layout")
  read -ra given <<< "$options"
  run "${given[@]}" -i "$image" ls --tsv
  check_eq "$layout: exit code of ls" 0 "$rc"
  grep -q "^$volume	.*$kind	67108864	" out || fail "$layout: the volume is not listed as XFS: $(cat out err)"

  run "${given[@]}" -i "$image" ls --tsv "$volume/forms/node"
  cut -f6 out > names
  kernel_names forms/node > expected_names
  cmp -s names expected_names || fail "$layout: forms/node not listed in the volume's order"

  run "${given[@]}" -i "$image" cat "$volume/fragmented"
  cmp -s out.raw "$tree/fragmented" || fail "$layout: cat of fragmented differs"
done <<< "$layouts"

# The whole tree copied from one layout, against the kernel's copy of it; the
# copy leaves device nodes, fifos and links out, and says so (exit code 3).
image=$(native_path "$fixture/gpt-linux.img")
mkdir copied
items=()
while IFS= read -r name; do items+=("$P/$name"); done < <(ls -A "$tree")
run -i "$image" copy "$(native_path "$work/copied")" "${items[@]}"
check_eq "copy: exit code" 3 "$rc"
diff -r --no-dereference "$tree" copied > diff.txt 2>&1
check_eq "copy: all but what is left out by kind" "Only in $tree/attrs/labelled: link
Only in $tree/kinds: blockdev
Only in $tree/kinds: chardev
Only in $tree/kinds: fifo
Only in $tree: long link
Only in $tree: short link" "$(sort diff.txt)"
if [ ${#emulator[@]} -eq 0 ]; then
  for f in fragmented sparse "sub/deeper/nested file" "reflinked copy"; do
    check_eq "mtime of $f" "$(stat -c %Y "$tree/$f")" "$(stat -c %Y "copied/$f")"
  done
  # Holes stay holes: the sparse file takes no more room than the kernel's copy of it.
  (( $(stat -c %b copied/sparse) <= $(stat -c %b "$tree/sparse") + 64 )) || fail "the sparse file was copied dense"
fi

run --classic -i "$image" ls --tsv
grep -q "XFS" out && fail "classic mode lists the XFS volume"

[ "$failures" -eq 0 ] || { echo "$failures failure(s)" >&2; exit 1; }
echo "all checks passed"
