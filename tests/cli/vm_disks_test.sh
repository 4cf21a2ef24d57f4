#!/usr/bin/env bash
# fennrook-cli on virtual machine disks: each container lists, reads and copies
# exactly what its raw image gives; classic mode reads the file as a raw image;
# a broken container or chain is refused with its reason.
# Usage: vm_disks_test.sh CLI FIXTURE_DIR WORK_DIR [EMULATOR...]
set -uo pipefail
source "$(cd "$(dirname "$0")" && pwd)/../support/cli_script.sh" 1 "$@"
disks="${fixtures[0]}"


# The parent outside its folder that an image may name, allowed for its run.
allowed_parent() {  # IMAGE
  case "$1" in
    top/chain_top.qcow2) echo chain_middle.qcow2 ;;
    wide/親フォルダ/上層.qcow2) echo wide/基盤.qcow2 ;;
  esac
}

# What one image gives: the partitions, the listings, two files and a copied tree.
survey() {  # IMAGE RESULT_DIR LABELS...
  local image result="$2" label allow=()
  [ -n "$(allowed_parent "$1")" ] && allow=(--allow-image-path "$(native_path "$disks/$(allowed_parent "$1")")")
  image=$(native_path "$disks/$1")
  shift 2
  mkdir -p "$result"
  run "${allow[@]}" -i "$image" ls --tsv
  { echo "rc=$rc"; cat out err; } > "$result/partitions"
  for label in "$@"; do
    for dir in "" dir/ dir/sub/; do
      run "${allow[@]}" -i "$image" ls --tsv "$label/$dir"
      { echo "rc=$rc"; cat out err; } >> "$result/listings"
    done
    for file in big sparse dir/small; do
      run "${allow[@]}" -i "$image" cat "$label/$file"
      echo "rc=$rc $(cat err)" >> "$result/cat_codes"
      cp out.raw "$result/$label.$(basename "$file")"
    done
    mkdir -p "$result/copy.$label"
    run "${allow[@]}" -i "$image" copy "$(native_path "$result/copy.$label")" "$label/big" "$label/dir" "$label/sparse"
    echo "rc=$rc $(cat err)" >> "$result/cat_codes"
  done
}

mbr_labels=(Harddisk0_Partition1 Harddisk0_Partition3)
survey mbr.raw raw_mbr "${mbr_labels[@]}"
survey bare.raw raw_bare Harddisk0_Partition1
grep -q "rc=0" raw_mbr/partitions && grep -q Partition3 raw_mbr/partitions || fail "the raw MBR disk lists its volumes"
cmp -s raw_mbr/Harddisk0_Partition1.big "$disks/tree/big" || fail "cat of big from the raw disk"
diff -r raw_mbr/copy.Harddisk0_Partition1/dir "$disks/tree/dir" >/dev/null || fail "copy from the raw disk"

for image in qcow2_v3.qcow2 qcow2_v2.qcow2 qcow2_compressed.qcow2 qcow2_extended_l2.qcow2 \
             qcow2_snapshot.qcow2 top/chain_top.qcow2 \
             vhdx_dynamic.vhdx vhdx_fixed.vhdx vhd_dynamic.vhd vhd_fixed.vhd \
             vmdk_sparse.vmdk vmdk_stream.vmdk split/vmdk_flat.vmdk split/vmdk_split_sparse.vmdk \
             vdi_static.vdi vdi_dynamic.vdi; do
  result="got_$(basename "$image")"
  survey "$image" "$result" "${mbr_labels[@]}"
  diff -r raw_mbr "$result" >/dev/null || { fail "$image gives what the raw MBR disk gives"; diff -r raw_mbr "$result" | head -5 >&2; }
done
for image in wsl_ext4.vhdx bare_stream.vmdk bare_dynamic.vdi; do
  result="got_$image"
  survey "$image" "$result" Harddisk0_Partition1
  diff -r raw_bare "$result" >/dev/null || { fail "$image gives what the bare raw volume gives"; diff -r raw_bare "$result" | head -5 >&2; }
done

# Images, parents and a target folder named beyond any ANSI code page: a raw
# image and differencing disks whose parents are named so, copied into a folder
# named so, give what the raw disk gives.
for image in wide/映像.img wide/親フォルダ/子ディスク.vhd wide/親フォルダ/Παιδί.vhdx wide/親フォルダ/上層.qcow2; do
  result="結果_$(basename "$image")"
  survey "$image" "$result" "${mbr_labels[@]}"
  diff -r raw_mbr "$result" >/dev/null || { fail "$image gives what the raw MBR disk gives"; diff -r raw_mbr "$result" | head -5 >&2; }
done

# The listing names each drive's container, beside a raw image.
run -i "$(native_path "$disks/wsl_ext4.vhdx")" -i "$(native_path "$disks/mbr.raw")" ls
grep -q '^Harddisk0_Partition1 .* 8 MB  dynamic VHDX$' out || fail "ls names the WSL disk's container: $(cat out)"
grep -q '^Harddisk1_Partition3 .* 8 MB  raw image$' out || fail "ls says the second drive is a raw image: $(cat out)"

# Classic mode reads a container as the raw bytes it is: no Linux disk in it.
run --classic -i "$(native_path "$disks/vhdx_dynamic.vhdx")" ls --tsv
[ "$rc" -ne 0 ] && [ -z "$(cat out)" ] || fail "classic mode lists nothing in a VHDX file (rc=$rc)"

# Refused before any drive is read, with the reason.
check_refused() {  # IMAGE EXPECTED_TEXT
  run -i "$(native_path "$disks/$1")" ls --tsv
  [ "$rc" -ne 0 ] || fail "$1 is refused (rc=$rc)"
  grep -q "cannot open image '.*': $2" err || fail "$1: message [$(cat err)] should say [$2]"
}
check_refused loop_a.qcow2 "QCOW2 image damaged: the chain of parent images loops back to"
check_refused missing_parent.qcow2 "QCOW2 image: its parent image is missing"
check_refused orphan_delta.vmdk "VMDK image: its parent image is missing"

# A parent outside the image's folder is refused by its path; allowed for the
# run, it opens, and the listing names every file read.
run -i "$(native_path "$disks/top/chain_top.qcow2")" ls
[ "$rc" -eq 2 ] || fail "a parent outside the folder is refused (rc=$rc)"
grep -q "its parent image '.*chain_middle.qcow2' lies outside the image's folder, not opened" err ||
  fail "the refusal names the parent: $(cat err)"
grep -qF "(--allow-image-path '" err || fail "the refusal says how to allow the parent: $(cat err)"
run --allow-image-path "$(native_path "$disks/chain_middle.qcow2")" -i "$(native_path "$disks/top/chain_top.qcow2")" ls
grep -q 'QCOW2 v3 over a backing file: chain_top.qcow2, ../chain_middle.qcow2, ../chain_base.qcow2$' out ||
  fail "the container column names the files read: $(cat out) $(cat err)"

# What an image names reaches the terminal escaped: a createType in the
# listing, an extent's name in the reason an image is refused; a folder's name
# cannot add a line to stat's fields.
mkdir -p hostile
ln -f "$disks/mbr.raw" hostile/mbr.raw 2>/dev/null || cp "$disks/mbr.raw" hostile/mbr.raw
printf '# Disk DescriptorFile\ncreateType="\033]0;owned\007\033[2Jflat"\nRW 49152 FLAT "mbr.raw" 0\n' > hostile/title.vmdk
printf '# Disk DescriptorFile\ncreateType="monolithicFlat"\nRW 49152 FLAT "\033[31mgone.raw" 0\n' > hostile/red.vmdk
run -i "$(native_path "$work/hostile/title.vmdk")" ls
grep -q "$(printf '\033')" out && fail "a createType's escape sequence reaches the terminal"
grep -qF '\x1b]0;owned\x07\x1b[2Jflat VMDK' out || fail "the createType is shown escaped: $(cat out)"
run -i "$(native_path "$work/hostile/red.vmdk")" ls
grep -q "$(printf '\033')" err && fail "an extent's name in the reason reaches the terminal raw"
grep -qF "\x1b[31mgone.raw' lies outside" err || grep -qF "\x1b[31mgone.raw')" err ||
  fail "the extent's name is shown escaped: $(cat err)"
mkdir -p "named/x
Size: 99 GB" && printf 'hi' > "named/x
Size: 99 GB/f"
mke2fs -q -F -t ext4 -d named hostile/named.img 4M >/dev/null
run -i "$(native_path "$work/hostile/named.img")" stat 'Harddisk0_Partition1/x\x0aSize: 99 GB/f'
[ "$rc" -eq 0 ] && [ "$(grep -c '^Size:' out)" -eq 1 ] || fail "stat keeps one Size line (rc=$rc): $(cat out) $(cat err)"
grep -qF 'x\x0aSize: 99 GB' out || fail "stat shows the folder's line break escaped: $(cat out)"

[ "$failures" -eq 0 ] && echo "all vm disk checks passed"
exit $((failures > 0))
