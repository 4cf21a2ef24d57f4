#!/usr/bin/env bash
# Makes the lvm_fuzz corpus in tests/data/lvm-corpus from the lvm fixture's
# images (tests/disk/make_lvm_images.sh). The first byte of each file is its
# kind: 0 a physical volume's first bytes, 1 a metadata text. The files are
# committed; run this again only to change them.
# Usage: tests/disk/make_lvm_corpus.sh FIXTURE-DIR [output-dir]   (needs python3)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
fixture="$1"
out="${2:-$here/../data/lvm-corpus}"
mkdir -p "$out"
python3 - "$fixture" "$out" <<'PY'
import struct, sys
fixture, out = sys.argv[1:]

def pv_bytes(image, start, length):
    with open(f"{fixture}/{image}", "rb") as f:
        f.seek(start)
        return f.read(length)

def newest_text(pv):
    mda = struct.unpack_from("<Q", pv, 512 + 32 + 40 + 32)[0]  # first metadata area, after one data area
    size = struct.unpack_from("<Q", pv, mda + 32)[0]
    offset, length = struct.unpack_from("<QQ", pv, mda + 40)
    first = min(length, size - offset)
    return pv[mda + offset:mda + offset + first] + pv[mda + 512:mda + 512 + length - first]

def write(name, kind, data):
    open(f"{out}/{name}", "wb").write(bytes([kind]) + data)

# The whole-disk PV's metadata area ends at 64 KiB, its text wrapped round it.
whole = pv_bytes("whole.img", 0, 65536)
write("pv_wrapped_text", 0, whole)
damaged = bytearray(whole)
damaged[512 + 40] ^= 1
write("pv_label_damaged", 0, bytes(damaged))
write("pv_cut_short", 0, whole[:6000])
for name, image, start in [("text_thin_pool", "mbr.img", 2048 * 512), ("text_two_pvs", "span1.img", 0)]:
    write(name, 1, newest_text(pv_bytes(image, start, 1 << 20)))
write("text_three_segments", 1, newest_text(whole))
PY
