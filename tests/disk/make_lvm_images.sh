#!/usr/bin/env bash
# LVM2 physical volumes written by lvm2 itself on loop devices: pvcreate and
# vgcreate write the labels and metadata, vgcfgrestore the logical volumes
# (lvcreate would need device-mapper). Each logical volume then gets an ext4
# image made by mke2fs -d, written where lvs says its segments lie; that image
# stays beside the disk images as the reference for every byte.
# Usage: make_lvm_images.sh OUT
set -euo pipefail
out="$1"
here="$(cd "$(dirname "$0")" && pwd)"
source "$(dirname "$0")/../support/fixture_output.sh"
fixture_output "$out"
mkdir -p work
cd work

tag="fk$$x$(date +%s)"  # volume group names unique on a shared machine
loops=()
groups=()
cleanup() {
  set +e
  for vg in "${groups[@]}"; do lvm_run vgremove -q -f "$vg" >/dev/null 2>&1; done
  for l in "${loops[@]}"; do losetup -d "$l"; done
  cd "$out" && rm -rf "$out/work"
}
trap cleanup EXIT

# lvm sees our loop devices only, and keeps no backups, archives or hints.
lvm_run() {
  local accept=""
  for l in "${loops[@]}"; do accept+="\"a|^$l\$|\", "; done
  "$@" --config "devices { filter = [ $accept\"r|.*|\" ] use_devicesfile = 0 hints = \"none\" }
                 backup { backup = 0 archive = 0 }" \
    2> >(grep -v -e 'leaked on' -e 'NOT backed up' -e 'device-mapper' -e 'devmapper' -e 'mapper/control' -e 'check for active' >&2)
}

attach() {  # IMAGE START-SECTOR SECTORS: $attached, the loop device over that range
  attached=$(losetup -f --show -o $(($2 * 512)) --sizelimit $(($3 * 512)) "$1")
  loops+=("$attached")
  printf '%s %s %s\n' "$attached" "$1" "$2" >> placements
}

# A file of bytes that never repeat in a 512-byte period, so that a misplaced
# stripe or extent shows.
pattern_file() {  # PATH BYTES SEED
  python3 - "$1" "$2" "$3" <<'PY'
import hashlib, sys
path, size, seed = sys.argv[1], int(sys.argv[2]), sys.argv[3]
out = bytearray()
n = 0
while len(out) < size:
    out += hashlib.sha256(f"{seed}:{n}".encode()).digest()
    n += 1
open(path, "wb").write(out[:size])
PY
}

make_tree() {  # DIR NAME
  mkdir -p "$1/etc" "$1/data/deep"
  printf '%s\n' "$2" > "$1/etc/hostname"
  printf 'volume %s\n' "$2" > "$1/data/deep/where"
  pattern_file "$1/data/spread" 1400000 "$2"
  pattern_file "$1/data/small" 3000 "$2-small"
}

# add_volumes VG TEXT: the logical_volumes section TEXT restored into VG's metadata.
add_volumes() {
  lvm_run vgcfgbackup -q -f vg.txt "$1" >/dev/null
  python3 - vg.txt "$2" <<'PY'
import sys
path, volumes = sys.argv[1], sys.argv[2]
text = open(path).read()
text = text.replace("\n}\n", "\nlogical_volumes {\n" + volumes + "\n}\n}\n", 1) \
    if "logical_volumes {" not in text else text
open(path, "w").write(text)
PY
  lvm_run vgcfgrestore -q --force -f vg.txt "$1" >/dev/null
}

# lv_id NAME: a fixed LVM id made from the name, so reruns write the same metadata.
lv_id() {
  local h
  h=$(printf '%s' "$1" | md5sum)
  printf '%s-%s-%s-%s-%s-%s-%s' "${h:0:6}" "${h:6:4}" "${h:10:4}" "${h:14:4}" "${h:18:4}" "${h:22:4}" "${h:26:6}"
}

# hidden NAME PV:EXTENT COUNT: a volume of one linear segment, not shown (a pool's
# or a mirror's internal volume).
hidden() {
  printf '%s {\nid = "%s"\nstatus = ["READ", "WRITE"]\nflags = []\nsegment_count = 1\n' "$1" "$(lv_id "$1")"
  printf 'segment1 {\nstart_extent = 0\nextent_count = %d\ntype = "striped"\nstripe_count = 1\nstripes = ["%s", %d]\n}\n}\n' \
    "$3" "${2%%:*}" "${2##*:}"
}

# lv NAME SEGMENT...: one logical volume; a SEGMENT is
# "START COUNT STRIPE-SIZE PV:EXTENT[,PV:EXTENT...]" (stripe size 0 for linear).
lv() {
  local name="$1"
  shift
  printf '%s {\nid = "%s"\nstatus = ["READ", "WRITE", "VISIBLE"]\nflags = []\nsegment_count = %d\n' \
    "$name" "$(lv_id "$name")" "$#"
  local n=0 seg start count stripe areas
  for seg in "$@"; do
    n=$((n + 1))
    read -r start count stripe areas <<< "$seg"
    local list="" stripes=0 a
    for a in ${areas//,/ }; do list+="\"${a%%:*}\", ${a##*:}, "; stripes=$((stripes + 1)); done
    printf 'segment%d {\nstart_extent = %d\nextent_count = %d\ntype = "striped"\nstripe_count = %d\n' "$n" "$start" "$count" "$stripes"
    [ "$stripe" = 0 ] || printf 'stripe_size = %d\n' "$stripe"
    printf 'stripes = [%s]\n}\n' "${list%, }"
  done
  printf '}\n'
}

# write_volumes VG CASE: each visible volume's ext4 image (ref-CASE-LV.img),
# made from its own tree (tree-CASE-LV) at its size, written where lvs and
# pvs place its segments.
write_volumes() {
  local vg="$1" name size
  while read -r name size attr; do
    [ "${attr:0:1}" = s ] && continue  # a snapshot: refused, nothing to read
    make_tree "tree-$2-$name" "$2/$name"
    # Free blocks keep a pattern that differs from block to block, so that
    # every misplaced byte of the volume shows, not only those of files.
    pattern_file "ref-$2-$name.img" "$size" "$2/$name/free"
    # No journal and lazily made inode tables: nothing that mke2fs zeroes.
    mke2fs -q -F -t ext4 -b 1024 -O ^has_journal -E nodiscard,lazy_itable_init=1 -d "tree-$2-$name" "ref-$2-$name.img" >/dev/null
  done < <(lvm_run lvs --noheadings --units b --nosuffix -o lv_name,lv_size,lv_attr \
             -S 'segtype=linear||segtype=striped||segtype=raid1' "$vg" | sort -u)
  lvm_run pvs --noheadings --units s --nosuffix --separator ';' -o pv_name,pe_start -S "vg_name=$vg" > pe_starts
  lvm_run vgs --noheadings --units s --nosuffix -o vg_extent_size "$vg" > extent_size
  # With the hidden volumes: the images of a RAID 1 each get its whole image.
  lvm_run lvs -a --noheadings --segments --units s --nosuffix --separator ';' \
    -o lv_name,seg_start_pe,seg_size_pe,stripes,stripe_size,seg_pe_ranges -S 'segtype=linear||segtype=striped' "$vg" > segments
  python3 - "$2" <<'PY'
import os, re, sys
case = sys.argv[1]
place = {}
for line in open("placements"):
    dev, image, start = line.split()
    place[dev] = (image, int(start) * 512)
pe_start = {}
for line in open("pe_starts"):
    dev, start = line.strip().split(";")
    pe_start[dev] = int(start) * 512
extent = int(open("extent_size").read().strip()) * 512
for line in open("segments"):
    name, seg_start, seg_size, stripes, stripe_size, ranges = line.strip().split(";")
    name = re.sub(r"_rimage_[0-9]+$", "", name.strip("[]"))
    if not os.path.exists(f"ref-{case}-{name}.img"):
        continue  # RAID metadata, a snapshot's changes
    ref = open(f"ref-{case}-{name}.img", "rb").read()
    seg_start, seg_size, stripes = int(seg_start), int(seg_size), int(stripes)
    chunk = int(stripe_size) * 512 if stripes > 1 else seg_size * extent
    areas = []
    for r in ranges.split():
        dev, pes = r.rsplit(":", 1)
        first = int(pes.split("-")[0])
        image, base = place[dev]
        areas.append((image, base + pe_start[dev] + first * extent))
    data = ref[seg_start * extent:(seg_start + seg_size) * extent]
    files = {}
    for i in range(0, len(data), chunk):
        n = i // chunk
        image, offset = areas[n % stripes]
        f = files.setdefault(image, open(image, "r+b"))
        f.seek(offset + (n // stripes) * chunk)
        f.write(data[i:i + chunk])
    for f in files.values():
        f.close()
PY
}

finish() {  # IMAGE...: into OUT, with the references made so far
  for f in "$@" ref-*.img; do cp --sparse=always "$f" "$out/"; done
  cp -r tree-* "$out/"
}

# One PV in an MBR partition of type 8e, beside a thin pool and a thin volume
# that are refused by name.
truncate -s 16M mbr.img
printf 'label: dos\nstart=2048, size=28672, type=8e\n' | sfdisk -q mbr.img >/dev/null
attach mbr.img 2048 28672; pv=$attached
lvm_run pvcreate -q "$pv" >/dev/null
vg="${tag}mbr"; groups+=("$vg")
lvm_run vgcreate -q -s 512K "$vg" "$pv" >/dev/null
add_volumes "$vg" "$(lv root "0 6 0 pv0:0")
pool {
id = \"PoolPo-0001-Ab01-cdef-ghij-klmn-opqrst\"
status = [\"READ\", \"WRITE\", \"VISIBLE\"]
flags = []
segment_count = 1
segment1 {
start_extent = 0
extent_count = 2
type = \"thin-pool\"
metadata = \"pool_tmeta\"
pool = \"pool_tdata\"
transaction_id = 1
chunk_size = 128
discards = \"passdown\"
zero_new_blocks = 1
}
}
thin {
id = \"ThinTh-0001-Ab01-cdef-ghij-klmn-opqrst\"
status = [\"READ\", \"WRITE\", \"VISIBLE\"]
flags = []
segment_count = 1
segment1 {
start_extent = 0
extent_count = 4
type = \"thin\"
thin_pool = \"pool\"
transaction_id = 0
device_id = 1
}
}
$(hidden pool_tmeta pv0:6 1)
$(hidden pool_tdata pv0:7 2)
$(hidden lvol0_pmspare pv0:9 1)"
write_volumes "$vg" mbr
printf '%s\n' "$vg" > mbr.vg

# A GPT disk with the LVM partition type after an EFI system partition; dashes
# in both names, which the device-mapper name doubles.
truncate -s 16M gpt.img
sfdisk -q gpt.img >/dev/null <<'TABLE'
label: gpt
start=2048, size=2048, type=C12A7328-F81F-11D2-BA4B-00A0C93EC93B
start=4096, size=26624, type=E6D6D379-F507-44C2-A23C-238F2A3DF928
TABLE
attach gpt.img 4096 26624; pv=$attached
lvm_run pvcreate -q "$pv" >/dev/null
vg="${tag}-g-pt"; groups+=("$vg")
lvm_run vgcreate -q -s 512K "$vg" "$pv" >/dev/null
add_volumes "$vg" "$(lv my-data "0 6 0 pv0:2")"
write_volumes "$vg" gpt
printf '%s\n' "$vg" > gpt.vg

# A whole-disk PV with a small metadata area: a volume restored first and
# then dropped, the volume of three segments out of order on the PV, then
# tags until the newest text wraps round the end of the circular buffer.
truncate -s 12M whole.img
attach whole.img 0 24576; pv=$attached
lvm_run pvcreate -q --metadatasize 32k --dataalignment 64k "$pv" >/dev/null
vg="${tag}whole"; groups+=("$vg")
lvm_run vgcreate -q -s 512K "$vg" "$pv" >/dev/null
add_volumes "$vg" "$(lv older "0 4 0 pv0:0")"
lvm_run vgcfgbackup -q -f vg.txt "$vg" >/dev/null
python3 - vg.txt <<'PY'
import re, sys
text = open(sys.argv[1]).read()
start = text.index("logical_volumes {")
open(sys.argv[1], "w").write(text[:start] + "\n}\n")
PY
lvm_run vgcfgrestore -q -f vg.txt "$vg" >/dev/null
add_volumes "$vg" "$(lv three "0 2 0 pv0:12" "2 3 0 pv0:1" "5 2 0 pv0:6")"
wrapped=0
for i in $(seq 1 60); do
  lvm_run vgchange -q --addtag "t${i}_$(printf 'x%.0s' $(seq 600))" "$vg" >/dev/null
  if python3 - whole.img <<'PY'
import struct, sys
f = open(sys.argv[1], "rb")
f.seek(4096)
h = f.read(512)
size = struct.unpack_from("<Q", h, 32)[0]
offset, length = struct.unpack_from("<QQ", h, 40)
sys.exit(0 if offset + length > size else 1)
PY
  then wrapped=1; break; fi
done
[ "$wrapped" = 1 ] || { echo "the metadata text never wrapped" >&2; exit 1; }
write_volumes "$vg" whole
printf '%s\n' "$vg" > whole.vg

# One volume group over two image files: a linear volume across both, a
# striped one over both, one on the first alone that reads when the second
# is missing (and is the origin of a snapshot), and a RAID 1 with an image on
# each.
truncate -s 12M span1.img
truncate -s 12M span2.img
printf 'label: dos\nstart=2048, size=22528, type=8e\n' | sfdisk -q span2.img >/dev/null
attach span1.img 0 24576; pv1=$attached
attach span2.img 2048 22528; pv2=$attached
lvm_run pvcreate -q "$pv1" "$pv2" >/dev/null
vg="${tag}span"; groups+=("$vg")
lvm_run vgcreate -q -s 512K "$vg" "$pv1" "$pv2" >/dev/null
add_volumes "$vg" "$(lv linear "0 3 0 pv0:0" "3 3 0 pv1:0")
$(lv striped "0 6 128 pv0:3,pv1:3")
$(lv solo "0 6 0 pv0:6")
mirrored {
id = \"Mirror-0001-Ab01-cdef-ghij-klmn-opqrst\"
status = [\"READ\", \"WRITE\", \"VISIBLE\"]
flags = []
segment_count = 1
segment1 {
start_extent = 0
extent_count = 6
type = \"raid1\"
device_count = 2
region_size = 1024
raids = [\"mirrored_rmeta_0\", \"mirrored_rimage_0\", \"mirrored_rmeta_1\", \"mirrored_rimage_1\"]
}
}
$(hidden mirrored_rmeta_0 pv1:6 1)
$(hidden mirrored_rimage_0 pv1:7 6)
$(hidden mirrored_rmeta_1 pv0:12 1)
$(hidden mirrored_rimage_1 pv0:13 6)
$(lv snap "0 2 0 pv0:19")
snapshot0 {
id = \"Snapsh-0001-Ab01-cdef-ghij-klmn-opqrst\"
status = [\"READ\"]
flags = []
segment_count = 1
segment1 {
start_extent = 0
extent_count = 6
type = \"snapshot\"
chunk_size = 8
origin = \"solo\"
cow_store = \"snap\"
}
}"
write_volumes "$vg" span
printf '%s\n' "$vg" > span.vg
lvm_run pvs --noheadings -o pv_uuid "$pv2" | tr -d ' ' > span2.uuid

finish mbr.img gpt.img whole.img span1.img span2.img *.vg span2.uuid
