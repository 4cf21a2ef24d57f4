#!/usr/bin/env bash
# fennrook-cli on LVM2 physical volumes that lvm2 wrote (the lvm fixture,
# tests/disk/make_lvm_images.sh): logical volumes listed as partitions after
# the drives' own, named as device-mapper names them, read and copied exactly
# as the ext4 image and tree that were written into them; the refusals.
# Usage: lvm_cli_test.sh CLI FIXTURE_DIR WORK_DIR [EMULATOR...]   (EMULATOR: wine for the .exe)
set -uo pipefail
source "$(cd "$(dirname "$0")" && pwd)/../support/cli_script.sh" 1 "$@"
fixture="${fixtures[0]}"

img() { native_path "$fixture/$1"; }
vg_of() { head -n 1 "$fixture/$1.vg"; }
mapper() { printf '%s-%s' "$(printf '%s' "$1" | sed 's/-/--/g')" "$(printf '%s' "$2" | sed 's/-/--/g')"; }
size_of() { stat -c %s "$1"; }

# check_volume NAME LABEL CASE LV DRIVE-ARGS...: the volume's files read and
# copied as its tree holds them. A refusal the scan reported is a warning in
# modern mode: the exit code follows the command's own work (expected_rc).
expected_rc=0
check_volume() {
  local name="$1" label="$2" tree="$fixture/tree-$3-$4"
  shift 4
  run "$@" cat "$label/data/spread"
  if ! cmp -s out.raw "$tree/data/spread"; then fail "$name: cat of data/spread differs"; fi
  check_eq "$name: cat exit code" "$expected_rc" "$rc"
  rm -rf copied && mkdir copied
  run "$@" copy "$(native_path "$work/copied")" "$label/etc" "$label/data"
  check_eq "$name: copy exit code" "$expected_rc" "$rc"
  diff -r "$tree" copied > diff.txt || { fail "$name: the copy differs from the tree"; head -5 diff.txt >&2; }
}

# One PV in an MBR partition of type 8e, beside a thin pool and a thin volume.
vg=$(vg_of mbr)
root=$(mapper "$vg" root)
run -i "$(img mbr.img)" ls --tsv
check_eq "mbr: the listing" \
  "$root	LVM logical volume, ext4	$(size_of "$fixture/ref-mbr-root.img")	/dev/$vg/root" "$(cat out)"
check_eq "mbr: the thin volumes refused by name" \
  "Error 'LVM $vg/pool segment 1 is of type thin-pool, which is not read' occured while scaning disks.
Error 'LVM $vg/thin segment 1 is of type thin, which is not read' occured while scaning disks." "$(cat err)"
expected_rc=0 check_volume mbr "$root" mbr root -i "$(img mbr.img)"
run -i "$(img mbr.img)" stat "$root"
check_eq "mbr: the partition page" "Name: $root
Type: LVM logical volume, ext4
Location: /dev/$vg/root
Size: 3 MB" "$(cat out)"
run --classic -i "$(img mbr.img)" ls --tsv
check_eq "mbr, classic: no logical volumes" "" "$(cat out)"

# GPT with the LVM type; dashes in both names doubled in the label.
vg=$(vg_of gpt)
label=$(mapper "$vg" my-data)
check_eq "gpt: dashes doubled" "${vg//-/--}-my--data" "$label"
run -i "$(img gpt.img)" ls
check_eq "gpt: the listing" "$label" "$(awk '{print $1}' out)"
check_volume gpt "$label" gpt my-data -i "$(img gpt.img)"

# A whole-disk PV: three segments out of order, the newest of many texts.
vg=$(vg_of whole)
run -i "$(img whole.img)" ls --tsv
check_eq "whole: only the newest text's volume" "$(mapper "$vg" three)" "$(cut -f1 out)"
check_eq "whole: nothing reported" "" "$(cat err)"
check_volume whole "$(mapper "$vg" three)" whole three -i "$(img whole.img)"

# One volume group over two image files, in either order: linear, striped,
# the origin of a snapshot read as it is, a RAID 1; the snapshot refused.
vg=$(vg_of span)
snapshot_refused="Error 'LVM logical volume $vg/snap is a snapshot, which is not read' occured while scaning disks."
for order in "span1.img span2.img" "span2.img span1.img"; do
  set -- $order
  drives=(-i "$(img "$1")" -i "$(img "$2")")
  run "${drives[@]}" ls --tsv
  check_eq "span ($order): the listing" \
    "$(mapper "$vg" linear) $(mapper "$vg" striped) $(mapper "$vg" solo) $(mapper "$vg" mirrored)" \
    "$(cut -f1 out | xargs)"
  check_eq "span ($order): the snapshot refused" "$snapshot_refused" "$(cat err)"
  for lv in linear striped solo mirrored; do
    expected_rc=0 check_volume "span ($order) $lv" "$(mapper "$vg" "$lv")" span "$lv" "${drives[@]}"
  done
done

# The second PV missing: its volumes refused with its name and UUID, the
# volume on the first alone still read, and the RAID 1 from its image there.
missing=$(head -n 1 "$fixture/span2.uuid")
run -i "$(img span1.img)" ls --tsv
check_eq "span1 alone: the listing" "$(mapper "$vg" solo) $(mapper "$vg" mirrored)" "$(cut -f1 out | xargs)"
check_eq "span1 alone: the missing PV named" \
  "Error 'LVM $vg/linear segment 2 lies on the missing physical volume pv1 ($missing)' occured while scaning disks.
Error 'LVM $vg/striped segment 1 lies on the missing physical volume pv1 ($missing)' occured while scaning disks.
$snapshot_refused" \
  "$(cat err)"
for lv in solo mirrored; do
  expected_rc=0 check_volume "span1 alone $lv" "$(mapper "$vg" "$lv")" span "$lv" -i "$(img span1.img)"
done

# Damage: refused by name, and the drive's other volumes still listed.
damage() {  # NAME BYTE-OFFSET EXPECTED-MESSAGE
  cp "$fixture/span1.img" damaged.img
  printf '\x5a' | dd of=damaged.img bs=1 seek="$2" conv=notrunc status=none
  run -i "$(native_path "$work/damaged.img")" -i "$(img mbr.img)" ls --tsv
  check_eq "$1: the message" "Error '$3' occured while scaning disks." "$(head -n 1 err)"
  check_eq "$1: the other drive's volume" "$(mapper "$(vg_of mbr)" root)" "$(cut -f1 out)"
  check_eq "$1: exit code, a warning only" 0 "$rc"
}
damage "bad label" $((512 + 100)) "LVM label checksum mismatch"
damage "metadata area header" $((4096 + 100)) "LVM metadata area header checksum mismatch"
newest_text=$(od -An -t u8 -j $((4096 + 40)) -N 8 "$fixture/span1.img" | tr -d ' ')
damage "metadata text" $((4096 + newest_text + 20)) "LVM metadata text checksum mismatch"

[ "$failures" -eq 0 ] && echo "all lvm end-to-end checks passed"
exit $((failures > 0))
