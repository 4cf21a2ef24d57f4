#!/usr/bin/env python3
"""Edits a copy of a VHDX file.
log: leaves an active log, as an interrupted writer would: two entries, in
  sequence, whose writes are not in the file itself. The first writes a data
  sector and zeroes another, the second writes the data sector over.
bat_outside: points the BAT entry of block 0 past the end of the file.
log_far: the log of "log" with a zero write near 64 TiB, the metadata region
  and its first item claiming 3.75 GB: the log must not make the file seem
  that large.
differencing: makes a differencing disk of a dynamic one with 1 MiB blocks
  (qemu-img writes none): the parent is named by a relative path (and by an
  absolute one that does not exist); block 18 becomes partially present, its
  first 128 sectors the child's by a sector bitmap, block 19 stays fully
  present, block 20 reads as zeros, the others come from the parent. Writes
  the guest disk's expected bytes, from the parent's raw bytes and the child's.
Usage: vhdx_edit.py log|log_far|bat_outside IN.vhdx OUT.vhdx
       vhdx_edit.py differencing IN.vhdx IN.raw PARENT_NAME PARENT.raw OUT.vhdx OUT.raw"""
import struct
import sys
import uuid

POLY = 0x82F63B78
TABLE = []
for n in range(256):
    c = n
    for _ in range(8):
        c = (c >> 1) ^ POLY if c & 1 else c >> 1
    TABLE.append(c)


def crc32c(data):
    c = 0xFFFFFFFF
    for b in data:
        c = TABLE[(c ^ b) & 0xFF] ^ (c >> 8)
    return c ^ 0xFFFFFFFF


def with_checksum(block):
    block = bytearray(block)
    block[4:8] = b'\0\0\0\0'
    block[4:8] = struct.pack('<I', crc32c(block))
    return bytes(block)


data = bytearray(open(sys.argv[2], 'rb').read())
out_path = sys.argv[6] if sys.argv[1] == 'differencing' else sys.argv[3]
headers = [(struct.unpack_from('<Q', data, at + 8)[0], at) for at in (0x10000, 0x20000)
           if data[at:at + 4] == b'head']
sequence, header_at = max(headers)
log_length, log_offset = struct.unpack_from('<IQ', data, header_at + 68)

bat_guid = uuid.UUID('2DC27766-F623-4200-9D64-115E9BFD4A08').bytes_le
count = struct.unpack_from('<I', data, 0x30000 + 8)[0]
bat_offset = next(struct.unpack_from('<Q', data, 0x30000 + 16 + 32 * i + 16)[0] for i in range(count)
                  if data[0x30000 + 16 + 32 * i:0x30000 + 32 + 32 * i] == bat_guid)
block0 = (struct.unpack_from('<Q', data, bat_offset)[0] >> 20) << 20
assert struct.unpack_from('<Q', data, bat_offset)[0] & 7 == 6, 'block 0 must be present'

metadata_guid = uuid.UUID('8B7CA206-4790-4B9A-B8FE-575F050F886E').bytes_le
metadata_offset = next(struct.unpack_from('<QI', data, 0x30000 + 16 + 32 * i + 16) for i in range(count)
                       if data[0x30000 + 16 + 32 * i:0x30000 + 32 + 32 * i] == metadata_guid)

if sys.argv[1] == 'differencing':
    own = open(sys.argv[3], 'rb').read()
    parent_name = sys.argv[4]
    expected = bytearray(open(sys.argv[5], 'rb').read())
    mib = 1 << 20
    meta_at, meta_length = metadata_offset
    items = struct.unpack_from('<H', data, meta_at + 10)[0]
    end = 0
    for i in range(items):
        entry = meta_at + 32 + 32 * i
        offset, length = struct.unpack_from('<II', data, entry + 16)
        end = max(end, offset + length)
        if data[entry:entry + 16] == uuid.UUID('CAA16737-FA36-4D43-B3B6-33F0AA44E76B').bytes_le:
            block_size = struct.unpack_from('<I', data, meta_at + offset)[0]
            struct.pack_into('<I', data, meta_at + offset + 4, 2)  # has a parent
    assert block_size == mib
    pairs = [('parent_linkage', '{00000000-0000-0000-0000-000000000000}'),
             ('relative_path', '.\\' + parent_name),
             ('absolute_win32_path', 'C:\\nowhere\\' + parent_name)]
    strings = b''
    entries = b''
    base = 20 + 12 * len(pairs)
    for key, value in pairs:
        k, v = key.encode('utf-16-le'), value.encode('utf-16-le')
        entries += struct.pack('<IIHH', base + len(strings), base + len(strings) + len(k), len(k), len(v))
        strings += k + v
    locator = uuid.UUID('B04AEFB7-D19E-4A81-B789-25B8E9445913').bytes_le + struct.pack('<HH', 0, len(pairs)) + entries + strings
    item_at = (end + 4095) // 4096 * 4096
    assert item_at + len(locator) <= meta_length
    data[meta_at + item_at:meta_at + item_at + len(locator)] = locator
    entry = meta_at + 32 + 32 * items
    data[entry:entry + 32] = (uuid.UUID('A8D35F2D-B30B-454D-ABF7-D3D84834AB0C').bytes_le +
                              struct.pack('<IIII', item_at, len(locator), 4, 0))
    struct.pack_into('<H', data, meta_at + 10, items + 1)

    ratio = (1 << 23) * 512 // block_size
    blocks = (len(expected) + block_size - 1) // block_size
    def bat(i): return struct.unpack_from('<Q', data, bat_offset + 8 * i)[0]
    def set_bat(i, v): struct.pack_into('<Q', data, bat_offset + 8 * i, v)
    kept = {b: bat(b) for b in (18, 19)}
    assert all(v & 7 == 6 for v in kept.values()), 'blocks 18 and 19 must be present'
    for b in range(blocks):
        set_bat(b, 0)
    set_bat(18, kept[18] & ~7 | 7)
    set_bat(19, kept[19])
    set_bat(20, 2)
    # The sector bitmap of the first chunk, in a megabyte added at the end.
    data += b'\0' * ((-len(data)) % mib)
    bitmap_at = len(data)
    bitmap = bytearray(mib)
    first = 18 * (block_size // 512)
    for sector in range(first, first + 128):
        bitmap[sector // 8] |= 1 << (sector % 8)
    data += bitmap
    set_bat(ratio, bitmap_at | 6)
    expected[18 * mib:18 * mib + 128 * 512] = own[18 * mib:18 * mib + 128 * 512]
    expected[19 * mib:20 * mib] = own[19 * mib:20 * mib]
    expected[20 * mib:21 * mib] = b'\0' * mib
    open(out_path, 'wb').write(data)
    open(sys.argv[7], 'wb').write(expected)
    sys.exit(0)

if sys.argv[1] == 'bat_outside':
    struct.pack_into('<Q', data, bat_offset, (len(data) >> 20 << 20) + (64 << 20) | 6)
    open(out_path, 'wb').write(data)
    sys.exit(0)

log_guid = uuid.uuid4().bytes_le


def entry(seq, tail, datas, zeros):
    descriptors = b''
    sectors = b''
    for offset, length in zeros:
        descriptors += b'zero' + b'\0' * 4 + struct.pack('<QQQ', length, offset, seq)
    for offset, sector in datas:
        descriptors += b'desc' + sector[4092:4096] + sector[0:8] + struct.pack('<QQ', offset, seq)
        sectors += b'data' + struct.pack('<I', seq >> 32) + sector[8:4092] + struct.pack('<I', seq & 0xFFFFFFFF)
    area = 64 + len(descriptors)
    area = (area + 4095) // 4096 * 4096
    length = area + len(sectors)
    head = (b'loge' + b'\0' * 4 + struct.pack('<IIQII', length, tail, seq, len(zeros) + len(datas), 0) +
            log_guid + struct.pack('<QQ', len(data), len(data)))
    body = (head + descriptors).ljust(area, b'\0') + sectors
    return with_checksum(body)


first = bytes(range(256)) * 16
second = b'\xA5' * 4096
target = block0 + (1 << 20) - 4096
far = [((1 << 46) - 4096, 4096)] if sys.argv[1] == 'log_far' else []
e1 = entry(7, 0, [(target, first)], [(block0, 4096)] + far)
e2 = entry(8, 0, [(target, second)], [])
log = e1 + e2
assert len(log) <= log_length
data[log_offset:log_offset + len(log)] = log

if sys.argv[1] == 'log_far':
    struct.pack_into('<I', data, metadata_offset[0] + 32 + 20, 0xF0000000)
    entry_at = next(0x30000 + 16 + 32 * i for i in range(count)
                    if data[0x30000 + 16 + 32 * i:0x30000 + 32 + 32 * i] == metadata_guid)
    struct.pack_into('<I', data, entry_at + 24, 0xF0000000 + 0x10000)
    data[0x30000:0x40000] = with_checksum(data[0x30000:0x40000])

header = bytearray(data[header_at:header_at + 4096])
header[48:64] = log_guid
data[header_at:header_at + 4096] = with_checksum(header)
open(out_path, 'wb').write(data)
