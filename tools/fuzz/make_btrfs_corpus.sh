#!/usr/bin/env bash
# Remakes tests/data/btrfs-corpus: small volumes made by mkfs.btrfs (4 KiB
# nodes), each kept as its blocks that are not all zeros (tests/btrfs/sparse_image.h).
# Inputs the fuzzer found faults with stay beside them under their own names.
# Usage: make_btrfs_corpus.sh [OUT_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="${1:-$root/tests/data/btrfs-corpus}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
cd "$work"
mkdir -p tree/folder
printf 'hello\n' > tree/hello
awk 'BEGIN { for (i = 0; i < 9000; i++) printf "%c", 33 + i % 90 }' > tree/folder/regular
ln -s hello tree/link
ln tree/hello tree/folder/again
truncate -s 64K tree/sparse
touch -h -d '2020-01-01 00:00:00 UTC' tree tree/* tree/folder/*
make() {  # NAME MKFS-OPTIONS...
  local name="$1"
  shift
  truncate -s 128M image
  mkfs.btrfs -q -f -n 4096 -U 11111111-2222-3333-4444-555555555555 "$@" --rootdir tree image >/dev/null
  python3 - image "$out/$name" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
with open(sys.argv[2], "wb") as out:
    for at in range(0, len(data), 4096):
        piece = data[at:at + 4096]
        if piece.strip(b"\0"):
            out.write(struct.pack("<I", at // 4096) + piece)
PY
  rm image
}
make single -m single
make dup -m dup
make xxhash -m single --csum xxhash
