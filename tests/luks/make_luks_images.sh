#!/usr/bin/env bash
# LUKS volumes made by the real tools, each holding an ext4 image made by
# mke2fs -d from its own tree (kept beside them as the reference): LUKS1
# containers that qemu-img writes whole, header and payload; LUKS2 headers and
# keyslots that cryptsetup writes on plain files, their payload encrypted here
# under the volume key cryptsetup dumps (this machine has no device-mapper),
# by a rule checked first against a qemu-img payload; the same volumes in GPT
# and MBR partitions; damaged headers. KDF costs are kept small for ASan.
# Usage: make_luks_images.sh OUT
set -euo pipefail
out="$1"
here="$(cd "$(dirname "$0")" && pwd)"
rm -rf "$out"
mkdir -p "$out"
cd "$out"

printf 'correct horse battery' > pass.txt
# The tool takes the first line of a passphrase file; cryptsetup takes every byte.
printf 'second keyslot pass\n' > pass2.txt
printf 'second keyslot pass' > pass2.raw
# A key file with a line end inside: every byte of it counts.
{ head -c 100 /dev/urandom; printf '\n'; head -c 199 /dev/urandom; } > keyfile.bin
printf 'not the passphrase\n' > wrong.txt

make_tree() {  # DIR NAME
  mkdir -p "$1/etc" "$1/data/deep"
  printf '%s\n' "$2" > "$1/etc/hostname"
  printf 'volume %s\n' "$2" > "$1/data/deep/where"
  head -c 1400000 /dev/urandom > "$1/data/spread"
  head -c 3000 /dev/urandom > "$1/data/small"
}

ext4_of() {  # NAME MIB: ext4-NAME.img from tree-NAME
  make_tree "tree-$1" "$1"
  mke2fs -q -F -t ext4 -L "$1" -d "tree-$1" "ext4-$1.img" "$2M" >/dev/null
}

volume_key() {  # CONTAINER SECRET-FILE: the volume key in hex
  cryptsetup luksDump --dump-volume-key --batch-mode --key-file "$2" "$1" |
    sed -n '/MK dump:/,$p' | sed 's/MK dump://' | tr -d ' \t\n'
}

data_offset() {  # CONTAINER: the payload's byte offset
  cryptsetup luksDump "$1" | awk '/Payload offset:/ {print $3 * 512} /^\toffset:/ {print $2; exit}' | head -n 1
}

# ------------------------------------------------------------ LUKS1 by qemu-img
# qemu-img cannot make the header here (its PBKDF2 timing finds no CPU usage
# to measure), so cryptsetup writes it, with a fixed count; qemu-img writes the
# payload through its own LUKS driver and reads it back.
qemu_luks() {  # NAME CRYPTSETUP-CIPHER KEY-BITS: luks1-NAME.img over ext4-NAME.img
  ext4_of "$1" 8
  truncate -s 10M "luks1-$1.img"
  cryptsetup luksFormat --type luks1 --batch-mode --key-file pass.txt --cipher "$2" --key-size "$3" \
    --hash sha256 --pbkdf-force-iterations 1000 "luks1-$1.img"
  local opts="driver=luks,key-secret=s0,file.filename=luks1-$1.img"
  qemu-img convert -n -f raw "ext4-$1.img" --object secret,id=s0,file=pass.txt --target-image-opts "$opts"
  qemu-img convert --object secret,id=s0,file=pass.txt --image-opts "$opts" -O raw "back-$1.img"
  cmp -s <(head -c 8388608 "back-$1.img") "ext4-$1.img" || { echo "qemu-img reads luks1-$1.img back wrong" >&2; exit 1; }
  rm "back-$1.img"
}
qemu_luks xts aes-xts-plain64 512
qemu_luks essiv aes-cbc-essiv:sha256 256

# The payload rule the LUKS2 fixtures use, checked once on each qemu-img payload.
for c in "xts aes-xts-plain64" "essiv aes-cbc-essiv:sha256"; do
  set -- $c
  cp "luks1-$1.img" rule-check.img
  python3 "$here/encrypt_payload.py" rule-check.img "$(data_offset "luks1-$1.img")" 512 "$2" \
    "$(volume_key "luks1-$1.img" pass.txt)" "ext4-$1.img"
  cmp -s rule-check.img "luks1-$1.img" || { echo "the payload rule differs from qemu-img's ($2)" >&2; exit 1; }
  rm rule-check.img
done

# ------------------------------------------------------------ LUKS2 by cryptsetup
# luks2 NAME SECTOR SECRET-FILE FORMAT-OPTIONS...: luks2-NAME.img over ext4-NAME.img,
# 2 MiB of header and keyslots before it.
luks2() {
  local name="$1" sector="$2" secret="$3"
  shift 3
  ext4_of "$name" 8
  truncate -s 10M "luks2-$name.img"
  cryptsetup luksFormat --type luks2 --batch-mode --key-file "$secret" --sector-size "$sector" \
    --luks2-metadata-size 16k --luks2-keyslots-size 1m --offset 4096 "$@" "luks2-$name.img" 2>/dev/null
  python3 "$here/encrypt_payload.py" "luks2-$name.img" "$(data_offset "luks2-$name.img")" "$sector" \
    aes-xts-plain64 "$(volume_key "luks2-$name.img" "$secret")" "ext4-$name.img"
}
argon2=(--pbkdf argon2id --pbkdf-force-iterations 4 --pbkdf-memory 1024 --pbkdf-parallel 1)
luks2 argon2id 512 pass.txt "${argon2[@]}"
# A later keyslot: a second passphrase added with PBKDF2.
cryptsetup luksAddKey --batch-mode --key-file pass.txt --pbkdf pbkdf2 --pbkdf-force-iterations 1000 \
  luks2-argon2id.img pass2.raw
luks2 pbkdf2 4096 keyfile.bin --pbkdf pbkdf2 --pbkdf-force-iterations 1000 --hash sha512
luks2 argon2i 4096 pass.txt --pbkdf argon2i --pbkdf-force-iterations 4 --pbkdf-memory 1024 --pbkdf-parallel 2

# Damaged primaries: a byte of its JSON changed (its checksum fails), and the
# whole binary header gone; the secondary is intact in both.
cp luks2-argon2id.img damaged-json.img
printf '\x5a' | dd of=damaged-json.img bs=1 seek=$((4096 + 30)) conv=notrunc status=none
cp luks2-argon2id.img damaged-magic.img
dd if=/dev/zero of=damaged-magic.img bs=4096 count=1 conv=notrunc status=none
# Both copies damaged.
cp damaged-json.img damaged-both.img
printf '\x5a' | dd of=damaged-both.img bs=1 seek=$((16384 + 4096 + 30)) conv=notrunc status=none
# What is refused by name: the metadata of a copy rewritten, checksums set again.
refused() {  # NAME EXPRESSION
  cp luks2-pbkdf2.img "refused-$1.img"
  python3 "$here/luks2_edit.py" "refused-$1.img" "$2"
}
refused serpent 'm["segments"]["0"].update(encryption="serpent-xts-plain64")'
refused integrity 'm["segments"]["0"].update(integrity={"type": "hmac(sha256)", "journal_encryption": "none", "journal_integrity": "none"})'
refused reencrypt 'm["config"].update(requirements={"mandatory": ["online-reencrypt-v2"]})'
refused detached 'm["segments"]["0"].update(offset="0")'
refused token 'm["tokens"].update({"0": {"type": "systemd-tpm2", "keyslots": ["0"]}})'
# Hostile metadata, each refused as damage (the format test's table).
refused area-past-end 'm["keyslots"]["0"]["area"].update(offset="104857600")'
refused stripes-overflow 'm["keyslots"]["0"]["af"].update(stripes=4294967295)'
refused argon2-memory 'm["keyslots"]["0"].update(kdf={"type": "argon2id", "time": 4, "memory": 4294967295, "cpus": 1, "salt": "AAAA"})'
refused json-size 'm["config"].update(json_size="99")'
refused salt-not-base64 'm["digests"]["0"].update(salt="%%%%")'
refused segment-past-end 'm["segments"]["0"].update(size="1099511627776")'
refused no-digest 'm["digests"].clear()'
refused sector-size 'm["segments"]["0"].update(sector_size=1000)'

# ------------------------------------------------------------ partitioned disks
# GPT: an EFI partition, an ext4 /boot, a LUKS2 partition of the LUKS type.
make_tree tree-boot boot
mke2fs -q -F -t ext4 -L boot -d tree-boot boot.img 4M >/dev/null
truncate -s 20M gpt.img
sfdisk -q gpt.img >/dev/null <<'TABLE'
label: gpt
start=2048, size=2048, type=C12A7328-F81F-11D2-BA4B-00A0C93EC93B
start=4096, size=8192, type=0FC63DAF-8483-4772-8E79-3D69D8477DE4
start=12288, size=20480, type=CA7D7CCB-63ED-4C53-861C-1742536059CC
TABLE
dd if=boot.img of=gpt.img bs=512 seek=4096 conv=notrunc status=none
dd if=luks2-argon2id.img of=gpt.img bs=512 seek=12288 conv=notrunc status=none

# The GPT disk inside virtual machine disks, as qemu-img converts it.
qemu-img convert -f raw -O qcow2 gpt.img gpt.qcow2
qemu-img convert -f raw -O vhdx gpt.img gpt.vhdx
qemu-img convert -f raw -O vmdk gpt.img gpt.vmdk
qemu-img convert -f raw -O vdi gpt.img gpt.vdi
qemu-img convert -f raw -O vpc -o subformat=dynamic gpt.img gpt.vhd

# MBR: the qemu-img LUKS1 volume in a type-83 partition, after an ext4 one.
truncate -s 24M mbr.img
sfdisk -q mbr.img >/dev/null <<'TABLE'
label: dos
start=2048, size=8192, type=83
start=10240, size=20480, type=83
TABLE
dd if=boot.img of=mbr.img bs=512 seek=2048 conv=notrunc status=none
dd if=luks1-xts.img of=mbr.img bs=512 seek=10240 conv=notrunc status=none
# ------------------------------------------------------------ LVM2 groups by lvm2
# pvcreate and vgcreate write the PV on a loop device over a plain file,
# vgcfgrestore the volumes (lvcreate would need device-mapper).
vg="" loop=""
cleanup() {
  local -
  set +e
  [ -n "$loop" ] && { lvm_run vgremove -q -f "$vg" >/dev/null 2>&1; losetup -d "$loop"; }
  loop=""
}
trap cleanup EXIT
lvm_run() {
  "$@" --config "devices { filter = [ \"a|^$loop\$|\", \"r|.*|\" ] use_devicesfile = 0 hints = \"none\" }
                 backup { backup = 0 archive = 0 }" \
    2> >(grep -v -e 'leaked on' -e 'NOT backed up' -e 'device-mapper' -e 'devmapper' -e 'mapper/control' -e 'check for active' >&2)
}
# lvm_group FILE MIB VG LV=PE:COUNT[,PE:COUNT...]...: FILE a PV whose group VG
# (1 MiB extents) holds these volumes, each segment COUNT extents from the
# PV's extent PE; $pe_start is where the extents begin.
lvm_group() {
  local file="$1" size="$2"
  vg="$3"
  shift 3
  truncate -s "${size}M" "$file"
  loop=$(losetup -f --show "$file")
  lvm_run pvcreate -q "$loop" >/dev/null
  lvm_run vgcreate -q -s 1M "$vg" "$loop" >/dev/null
  lvm_run vgcfgbackup -q -f vg.txt "$vg" >/dev/null
  python3 - vg.txt "$@" <<'PY'
import sys
path, specs = sys.argv[1], sys.argv[2:]
def lv(spec):
    name, pieces = spec.split("=")
    pieces = [tuple(map(int, p.split(":"))) for p in pieces.split(",")]
    segments, start = "", 0
    for i, (first, count) in enumerate(pieces, 1):
        segments += (f'segment{i} {{\nstart_extent = {start}\nextent_count = {count}\n'
                     f'type = "striped"\nstripe_count = 1\nstripes = ["pv0", {first}]\n}}\n')
        start += count
    return (f'{name} {{\nid = "{name[:6]:0<6}-0000-0000-0000-0000-0000-000000"\nstatus = ["READ", "WRITE", "VISIBLE"]\n'
            f'flags = []\nsegment_count = {len(pieces)}\n{segments}}}\n')
text = open(path).read()
text = text.replace("\n}\n", "\nlogical_volumes {\n" + "".join(lv(s) for s in specs) + "}\n}\n", 1)
open(path, "w").write(text)
PY
  lvm_run vgcfgrestore -q --force -f vg.txt "$vg" >/dev/null
  pe_start=$(lvm_run pvs --noheadings --units b --nosuffix -o pe_start "$loop" | tr -d ' ')
  # Taken before vgremove writes its own metadata over it.
  cp "$file" lvm-group.img
  cleanup
  mv lvm-group.img "$file"
  rm vg.txt
}
# put_extents FILE SOURCE PE:COUNT[,PE:COUNT...]: SOURCE's bytes in those extents of FILE, in order.
put_extents() {
  local skip=0 piece
  for piece in ${3//,/ }; do
    dd if="$2" of="$1" bs=1M skip="$skip" seek=$((pe_start / 1048576 + ${piece%:*})) count="${piece#*:}" \
      conv=notrunc status=none
    skip=$((skip + ${piece#*:}))
  done
}

# ------------------------------------------------------------ an encrypted Ubuntu install
# GPT: EFI, ext4 /boot, then LUKS2 holding an LVM2 PV whose group holds root
# (ext4) and swap.
lvm_group lvm-plain.img 20 "ubuntu-vg$$x$(date +%s)" root=0:12 swap=12:2  # unique on a shared machine
printf '%s\n' "$vg" > ubuntu.vg
make_tree tree-root root
mke2fs -q -F -t ext4 -L root -d tree-root ext4-root.img 12M >/dev/null
truncate -s 2M swap.img && mkswap -q swap.img >/dev/null
put_extents lvm-plain.img ext4-root.img 0:12
put_extents lvm-plain.img swap.img 12:2
truncate -s 22M luks2-lvm.img
cryptsetup luksFormat --type luks2 --batch-mode --key-file pass.txt "${argon2[@]}" --sector-size 512 \
  --luks2-metadata-size 16k --luks2-keyslots-size 1m --offset 4096 luks2-lvm.img 2>/dev/null
python3 "$here/encrypt_payload.py" luks2-lvm.img 2097152 512 aes-xts-plain64 \
  "$(volume_key luks2-lvm.img pass.txt)" lvm-plain.img
truncate -s 30M ubuntu.img
sfdisk -q ubuntu.img >/dev/null <<'TABLE'
label: gpt
start=2048, size=2048, type=C12A7328-F81F-11D2-BA4B-00A0C93EC93B
start=4096, size=8192, type=0FC63DAF-8483-4772-8E79-3D69D8477DE4
start=12288, size=45056, type=0FC63DAF-8483-4772-8E79-3D69D8477DE4
TABLE
dd if=boot.img of=ubuntu.img bs=512 seek=4096 conv=notrunc status=none
dd if=luks2-lvm.img of=ubuntu.img bs=512 seek=12288 conv=notrunc status=none

# ------------------------------------------------------------ LUKS inside logical volumes
# A plain PV whose group holds the qemu-img LUKS1 volume in two segments out of
# order, and the Ubuntu LUKS2 volume (its own LVM2 group inside).
lvm_group lvm-luks.img 36 "vault$$x$(date +%s)" crypt=5:5,0:5 nested=10:22
printf '%s\n' "$vg" > vault.vg
put_extents lvm-luks.img luks1-xts.img 5:5,0:5
put_extents lvm-luks.img luks2-lvm.img 10:22
rm lvm-plain.img luks2-lvm.img swap.img
echo "luks fixtures made"
