#!/usr/bin/env python3
"""Rewrites the JSON metadata of both LUKS2 header copies of IMAGE with a
Python expression over `m` (the parsed metadata), then sets each copy's
checksum again, as cryptsetup would have written such a header.

Usage: luks2_edit.py IMAGE 'EXPRESSION'
   eg. luks2_edit.py x.img 'm["segments"]["0"].update(encryption="serpent-xts-plain64")'
"""
import hashlib
import json
import struct
import sys


def rewrite(f, offset, expression):
    f.seek(offset)
    binary = bytearray(f.read(4096))
    size = struct.unpack(">Q", binary[8:16])[0]
    area = f.read(size - 4096)
    m = json.loads(area.split(b"\0", 1)[0])
    eval(expression, {"m": m})
    text = json.dumps(m, separators=(",", ":")).encode()
    if len(text) >= len(area):
        raise SystemExit("the metadata no longer fits its area")
    area = text + bytes(len(area) - len(text))
    binary[448:512] = bytes(64)
    binary[448:480] = hashlib.sha256(bytes(binary) + area).digest()
    f.seek(offset)
    f.write(binary + area)
    return size


def main():
    path, expression = sys.argv[1:3]
    with open(path, "r+b") as f:
        size = rewrite(f, 0, expression)
        rewrite(f, size, expression)


if __name__ == "__main__":
    main()
