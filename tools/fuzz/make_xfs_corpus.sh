#!/usr/bin/env bash
# Makes tests/data/xfs-corpus: small XFS volumes (v5 with 4 KiB and 1 KiB blocks,
# 64 KiB directory blocks) whose trees the kernel wrote through a loop mount,
# each kept as the list of its non-zero 4 KiB blocks outside the log
# (tests/xfs/block_list_image.h), and a few of them damaged in one byte of a
# metadata block. Run as root; the corpus is committed, so this runs only to
# remake it.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
corpus="${1:-$here/../../tests/data/xfs-corpus}"
work="$(mktemp -d)"
mnt="$work/mnt"
mkdir -p "$mnt" "$corpus"
cleanup() { mountpoint -q "$mnt" && umount "$mnt"; rm -rf "$work"; }
trap cleanup EXIT
export TEST_DIR="$work" TEST_DEV=none QA_CHECK_FS=1

fill() {  # dir
  local t="$1" i
  mkdir -p "$t/short" "$t/block" "$t/leaf" "$t/node"
  echo small > "$t/short/file"
  for i in $(seq 40); do ln "$t/short/file" "$t/block/n$i"; done
  for i in $(seq 300); do ln "$t/short/file" "$t/leaf/a_longer_name_$i"; done
  for i in $(seq 1500); do ln "$t/short/file" "$t/node/entry_with_a_fairly_long_name_$i"; done
  : > "$t/pieces"
  for i in $(seq 0 40); do printf 'piece %d' "$i" | dd of="$t/pieces" bs=1 seek=$((i * 16384)) conv=notrunc status=none; done
  ln -s short/file "$t/link"
  ln -s "$(printf 'long/target/%.0s' $(seq 30))" "$t/long link"
  xfs_io -f -c "falloc 0 64k" -c "pwrite -q 8192 100" "$t/prealloc"
}

# to_blocks IMAGE OUT: the non-zero 4 KiB blocks outside the log.
to_blocks() {
  python3 - "$1" "$2" <<'PY'
import struct, sys
image, out = sys.argv[1], sys.argv[2]
data = open(image, "rb").read()
bs, logstart, logblocks = struct.unpack(">I", data[4:8])[0], struct.unpack(">Q", data[48:56])[0], struct.unpack(">I", data[96:100])[0]
agblocks, agblklog = struct.unpack(">I", data[84:88])[0], data[124]
log_begin = ((logstart >> agblklog) * agblocks + (logstart & ((1 << agblklog) - 1))) * bs
log_end = log_begin + logblocks * bs
with open(out, "wb") as f:
    for n in range(len(data) // 4096):
        block = data[n * 4096:(n + 1) * 4096]
        if block.count(0) == 4096 or log_begin <= n * 4096 < log_end:
            continue
        f.write(struct.pack("<I", n) + block)
PY
}

make_one() {  # name mkfs-options...
  local name="$1"; shift
  truncate -s 64M "$work/$name.img"
  mkfs.xfs -q -f "$@" "$work/$name.img"
  mount -o loop "$work/$name.img" "$mnt"
  fill "$mnt"
  umount "$mnt"
  to_blocks "$work/$name.img" "$corpus/$name.blocks"
}

make_one v5
make_one block1k -b size=1024
make_one dir64k -n size=65536

# One byte of a metadata block changed: its CRC no longer matches, or a v4-like
# reading of the same fields is tried.
python3 - "$corpus" <<'PY'
import random, struct, sys
corpus = sys.argv[1]
random.seed(32)
records = open(f"{corpus}/v5.blocks", "rb").read()
blocks = [records[i:i + 4100] for i in range(0, len(records), 4100)]
for k in range(3):
    i = random.randrange(len(blocks))
    b = bytearray(blocks[i])
    b[4 + random.randrange(4096)] ^= 1 << random.randrange(8)
    damaged = blocks[:i] + [bytes(b)] + blocks[i + 1:]
    open(f"{corpus}/v5-damaged-{k}.blocks", "wb").write(b"".join(damaged))
PY
ls -la "$corpus"
