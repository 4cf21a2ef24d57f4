#!/usr/bin/env bash
# Makes the damaged-table corpus in tests/data/gpt-corpus: one tiny GPT disk
# made by sfdisk, and copies of it damaged in one place each, some with their
# CRCs made to match so that the damage is met past the CRC checks. The images
# are committed; run this again only to change them, then check expected.tsv
# (what tests/disk/gpt_corpus_test.cpp asserts of each image) by hand.
# Usage: tests/disk/make_gpt_corpus.sh [output-dir]   (needs sfdisk and python3)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="${1:-$here/../data/gpt-corpus}"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

# 80 sectors: protective record, header, a one-sector array of 4 entries,
# usable sectors 34 to 77, backup array at 78, backup header at 79.
truncate -s 40K base.img
sfdisk -q base.img >/dev/null <<'TABLE'
label: gpt
label-id: 11111111-2222-3333-4444-555555555555
table-length: 4
first-lba: 34
start=34, size=8, type=0FC63DAF-8483-4772-8E79-3D69D8477DE4, uuid=11111111-0000-0000-0000-000000000001
start=42, size=8, type=EBD0A0A2-B9E5-4433-87C0-68B6B72699C7, uuid=11111111-0000-0000-0000-000000000002
start=50, size=8, type=EBD0A0A2-B9E5-4433-87C0-68B6B72699C7, uuid=11111111-0000-0000-0000-000000000003
start=58, size=8, type=C12A7328-F81F-11D2-BA4B-00A0C93EC93B, uuid=11111111-0000-0000-0000-000000000004
TABLE
# The first basic data partition carries the ext2 magic, the second does not.
printf '\x53\xef' | dd of=base.img bs=1 seek=$((42 * 512 + 1080)) conv=notrunc status=none

# edit NAME HEADER-LBA KIND FIELD-OFFSET WIDTH VALUE [fix]
#   KIND header: a header field; entry0: a field of entry 0 of that header's array.
#   With "fix" the array's and the header's CRCs are made to match again.
edit() {
  [ -f "$out/$1.img" ] || cp base.img "$out/$1.img"
  python3 - "$out/$1.img" "$2" "$3" "$4" "$5" "$6" "${7:-}" <<'PY'
import struct, sys, zlib
path, lba, kind, offset, width, value, fix = sys.argv[1:]
lba, offset, width, value = int(lba), int(offset), int(width), int(value, 0)
data = bytearray(open(path, 'rb').read())
h = lba * 512
if kind == 'header':
    data[h + offset:h + offset + width] = value.to_bytes(width, 'little')
else:
    array = struct.unpack_from('<Q', data, h + 72)[0] * 512
    data[array + offset:array + offset + width] = value.to_bytes(width, 'little')
if fix:
    array = struct.unpack_from('<Q', data, h + 72)[0] * 512
    count, size = struct.unpack_from('<II', data, h + 80)
    if count * size <= len(data) - array:
        struct.pack_into('<I', data, h + 88, zlib.crc32(bytes(data[array:array + count * size])))
    header_size = min(struct.unpack_from('<I', data, h + 12)[0], 512)
    struct.pack_into('<I', data, h + 16, 0)
    struct.pack_into('<I', data, h + 16, zlib.crc32(bytes(data[h:h + header_size])))
open(path, 'wb').write(data)
PY
}

cp base.img "$out/clean.img"
edit primary_signature 1 header 0 1 0x58
edit primary_header_crc 1 header 16 4 0x12345678
edit primary_array_byte 1 entry0 32 1 0x41
edit primary_header_size_8 1 header 12 4 8 fix
edit primary_header_size_600 1 header 12 4 600 fix
edit primary_own_sector 1 header 24 8 79 fix
edit primary_usable_past_the_end 1 header 48 8 80 fix
edit primary_entry_size_130 1 header 84 4 130 fix
edit primary_entry_size_huge 1 header 84 4 0x80000000 fix
edit primary_entry_count_huge 1 header 80 4 0xFFFFFFFF fix
edit primary_array_past_the_end 1 header 72 8 80 fix
# An array on the backup header: its bytes read as entries, none of them sound.
edit primary_array_on_the_backup_header 1 header 72 8 79 fix
edit primary_array_at_the_largest_sector 1 header 72 8 0xFFFFFFFFFFFFFFFF fix
edit backup_signature 79 header 0 1 0x58
edit both_signatures 1 header 0 1 0x58
edit both_signatures 79 header 0 1 0x58
edit entry_reversed 1 entry0 40 8 33 fix
edit entry_before_the_usable_sectors 1 entry0 32 8 2 fix
edit entry_past_the_usable_sectors 1 entry0 40 8 78 fix
edit entry_at_the_largest_sector 1 entry0 40 8 0xFFFFFFFFFFFFFFFF fix
edit entry_count_zero 1 header 80 4 0 fix
# Without its 0xEE entry the boot record is an MBR with one odd entry.
edit no_protective_entry 0 header $((446 + 4)) 1 0x83
cp base.img "$out/cut_short.img"
truncate -s 20K "$out/cut_short.img"
# A disk of 4096-byte sectors, its table written through a loop device of that
# sector size (needs root): 80 sectors, the array at 2, usable sectors 3 to 77.
# Linux data, home, LUKS, and basic data carrying the ext2 magic. Then copies
# with the primary header's signature broken, and both headers'.
truncate -s 320K "$out/clean_4k.img"
loop=$(losetup -b 4096 -f --show "$out/clean_4k.img")
trap 'losetup -d "$loop"; rm -rf "$work"' EXIT
sfdisk -q --no-reread "$loop" >/dev/null 2>&1 <<'TABLE'
label: gpt
label-id: 11111111-2222-3333-4444-555555555555
table-length: 4
first-lba: 3
start=3, size=8, type=0FC63DAF-8483-4772-8E79-3D69D8477DE4, uuid=11111111-0000-0000-0000-000000000001
start=11, size=8, type=933AC7E1-2EB4-4F13-B844-0E14E2AEF915, uuid=11111111-0000-0000-0000-000000000002
start=19, size=8, type=CA7D7CCB-63ED-4C53-861C-1742536059CC, uuid=11111111-0000-0000-0000-000000000003
start=27, size=8, type=EBD0A0A2-B9E5-4433-87C0-68B6B72699C7, uuid=11111111-0000-0000-0000-000000000004
TABLE
losetup -d "$loop"
trap 'rm -rf "$work"' EXIT
printf '\x53\xef' | dd of="$out/clean_4k.img" bs=1 seek=$((27 * 4096 + 1080)) conv=notrunc status=none
cp "$out/clean_4k.img" "$out/4k_primary_signature.img"
printf 'damaged!' | dd of="$out/4k_primary_signature.img" bs=1 seek=4096 conv=notrunc status=none
cp "$out/4k_primary_signature.img" "$out/4k_both_signatures.img"
printf 'damaged!' | dd of="$out/4k_both_signatures.img" bs=1 seek=$((79 * 4096)) conv=notrunc status=none

echo "made $(ls "$out"/*.img | wc -l) images in $out"
