#!/usr/bin/env python3
"""Edits a copy of a VHDX file.
log: leaves an active log, as an interrupted writer would: two entries, in
  sequence, whose writes are not in the file itself. The first writes a data
  sector and zeroes another, the second writes the data sector over.
bat_outside: points the BAT entry of block 0 past the end of the file.
Usage: vhdx_edit.py log|bat_outside IN.vhdx OUT.vhdx"""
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

if sys.argv[1] == 'bat_outside':
    struct.pack_into('<Q', data, bat_offset, (len(data) >> 20 << 20) + (64 << 20) | 6)
    open(sys.argv[3], 'wb').write(data)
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
e1 = entry(7, 0, [(target, first)], [(block0, 4096)])
e2 = entry(8, 0, [(target, second)], [])
log = e1 + e2
assert len(log) <= log_length
data[log_offset:log_offset + len(log)] = log

header = bytearray(data[header_at:header_at + 4096])
header[48:64] = log_guid
data[header_at:header_at + 4096] = with_checksum(header)
open(sys.argv[3], 'wb').write(data)
