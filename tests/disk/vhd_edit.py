#!/usr/bin/env python3
"""Makes a differencing VHD, which qemu-img does not write, from a dynamic one:
the disk type becomes differencing, the parent is named by a relative locator
and by its Unicode name, and of the blocks only one is kept, in which the
sector bitmap marks the first 128 sectors as the child's; the rest of that
block, and every other block, read from the parent. Writes the guest disk's
expected bytes beside it, from the parent's raw bytes and the child's own.
Usage: vhd_edit.py CHILD.vhd CHILD.raw PARENT_NAME PARENT.raw OUT.vhd OUT.raw"""
import struct
import sys

child_vhd, child_raw, parent_name, parent_raw, out_vhd, out_raw = sys.argv[1:7]
data = bytearray(open(child_vhd, 'rb').read())
own = open(child_raw, 'rb').read()
expected = bytearray(open(parent_raw, 'rb').read())


def footer_checksum(footer):
    footer[64:68] = b'\0\0\0\0'
    footer[64:68] = struct.pack('>I', ~sum(footer) & 0xFFFFFFFF)


footer = bytearray(data[-512:])
dynamic_at = struct.unpack_from('>Q', footer, 16)[0]
table_at, _, entries, block_size = struct.unpack_from('>QIII', data, dynamic_at + 16)
bitmap_size = (block_size // 512 // 8 + 511) // 512 * 512
kept = 9
assert struct.unpack_from('>I', data, table_at + 4 * kept)[0] != 0xFFFFFFFF, 'block 9 must be allocated'
for block in range(entries):
    if block != kept:
        struct.pack_into('>I', data, table_at + 4 * block, 0xFFFFFFFF)
sector = struct.unpack_from('>I', data, table_at + 4 * kept)[0]
bitmap = bytearray(bitmap_size)
bitmap[0:16] = b'\xff' * 16  # sectors 0-127, most significant bit first
data[sector * 512:sector * 512 + bitmap_size] = bitmap
start = kept * block_size
expected[start:start + 128 * 512] = own[start:start + 128 * 512]

# The locator's bytes go where the footer was; the footer follows them.
locator = parent_name.encode('utf-16-le')
locator_at = len(data) - 512
del data[-512:]
data += locator.ljust(512, b'\0')
struct.pack_into('>4sIIIQ', data, dynamic_at + 576, b'W2ru', 512, len(locator), 0, locator_at)
data[dynamic_at + 64:dynamic_at + 576] = parent_name.encode('utf-16-be').ljust(512, b'\0')
header = data[dynamic_at:dynamic_at + 1024]
header[36:40] = b'\0\0\0\0'
struct.pack_into('>I', data, dynamic_at + 36, ~sum(header) & 0xFFFFFFFF)

struct.pack_into('>I', footer, 60, 4)
footer_checksum(footer)
data[0:512] = footer
data += footer
open(out_vhd, 'wb').write(data)
open(out_raw, 'wb').write(expected)
