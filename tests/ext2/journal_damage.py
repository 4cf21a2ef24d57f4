#!/usr/bin/env python3
"""Damages one field of the internal journal of an ext4 image in place.

    journal_damage.py IMAGE OP...

Blocks are named by their transaction, as debugfs's logdump finds them:
descriptor:N, revoke:N, commit:N (the first of that type in transaction N).
  flip:BLOCK:OFFSET           one byte changed, its block's checksum left as is
  tag:BLOCK:INDEX:TARGET      the INDEXth tag names volume block TARGET
  revoke_bytes:BLOCK:COUNT    the revoke block's r_count
  first:VALUE                 the journal superblock's s_first
  no_magic:BLOCK              the block's magic number zeroed: the log ends there
Checksums of blocks changed by tag, revoke_bytes and first are made right again,
unless the operation ends in :stale.
Prints the journal superblock's volume block number.
"""
import re
import struct
import subprocess
import sys


def crc32c_table():
    table = []
    for i in range(256):
        c = i
        for _ in range(8):
            c = (c >> 1) ^ 0x82F63B78 if c & 1 else c >> 1
        table.append(c)
    return table


TABLE = crc32c_table()


def crc32c(crc, data):
    for b in data:
        crc = TABLE[(crc ^ b) & 0xFF] ^ (crc >> 8)
    return crc


def be32(data, at):
    return struct.unpack_from(">I", data, at)[0]


class journal:
    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = bytearray(f.read())
        self.bs = 1024 << struct.unpack_from("<I", self.data, 1024 + 24)[0]
        stat = subprocess.run(["debugfs", "-R", "stat <8>", path], capture_output=True, text=True).stdout
        self.map = {}
        for a, b, c in re.findall(r"\((\d+)-(\d+)\):(\d+)", stat):
            for i in range(int(a), int(b) + 1):
                self.map[i] = int(c) + i - int(a)
        for a, c in re.findall(r"\((\d+)\):(\d+)", stat):
            self.map[int(a)] = int(c)
        sb = self.at(0)
        self.incompat = be32(self.data, sb + 0x28)
        self.seed = crc32c(0xFFFFFFFF, self.data[sb + 0x30 : sb + 0x40])

    def at(self, block):
        return self.map[block] * self.bs

    def checksummed(self):
        return self.incompat & 0x18

    def tag_bytes(self):
        if self.incompat & 0x10:
            return 16
        return 12 + (2 if self.incompat & 0x8 else 0) - (0 if self.incompat & 0x2 else 4)

    def find(self, name):
        """descriptor:N, revoke:N or commit:N: its journal block, walking the log from s_start."""
        kind, sequence = name.split(":")
        wanted = {"descriptor": 1, "commit": 2, "revoke": 5}[kind]
        sb = self.at(0)
        block, expected = be32(self.data, sb + 0x1C), be32(self.data, sb + 0x18)
        while block in self.map:
            at = self.at(block)
            if be32(self.data, at) != 0xC03B3998 or be32(self.data, at + 8) != expected:
                break
            kind_here = be32(self.data, at + 4)
            if kind_here == wanted and expected == int(sequence):
                return block
            if kind_here == 1:
                block += self.tags(block)
            elif kind_here == 2:
                expected += 1
            block += 1
        sys.exit(f"journal_damage.py: no {name} in the log")

    def tag_offsets(self, block):
        at, offset, out = self.at(block), 12, []
        tail = 4 if self.checksummed() else 0
        while offset + self.tag_bytes() <= self.bs - tail:
            out.append(offset)
            flags = (
                be32(self.data, at + offset + 4)
                if self.incompat & 0x10
                else struct.unpack_from(">H", self.data, at + offset + 6)[0]
            )
            offset += self.tag_bytes() + (0 if flags & 2 else 16)
            if flags & 8:
                break
        return out

    def tags(self, block):
        return len(self.tag_offsets(block))

    def fix_tail(self, block):
        at = self.at(block)
        copy = bytearray(self.data[at : at + self.bs])
        copy[-4:] = b"\0\0\0\0"
        struct.pack_into(">I", self.data, at + self.bs - 4, crc32c(self.seed, copy))

    def fix_superblock(self):
        at = self.at(0)
        copy = bytearray(self.data[at : at + 1024])
        copy[0xFC:0x100] = b"\0\0\0\0"
        struct.pack_into(">I", self.data, at + 0xFC, crc32c(0xFFFFFFFF, copy))


def main():
    path, ops = sys.argv[1], sys.argv[2:]
    j = journal(path)
    for op in ops:
        parts = op.split(":")
        stale = parts[-1] == "stale"
        if stale:
            parts.pop()
        what = parts[0]
        if what == "first":
            struct.pack_into(">I", j.data, j.at(0) + 0x14, int(parts[1], 0))
            if j.checksummed() and not stale:
                j.fix_superblock()
            continue
        block = j.find(parts[1] + ":" + parts[2])
        at = j.at(block)
        if what == "flip":
            j.data[at + int(parts[3], 0)] ^= 0x40
        elif what == "no_magic":
            j.data[at : at + 4] = b"\0\0\0\0"
        elif what == "tag":
            tag = at + j.tag_offsets(block)[int(parts[3])]
            target = int(parts[4], 0)
            struct.pack_into(">I", j.data, tag, target & 0xFFFFFFFF)
            if j.incompat & 0x2:
                struct.pack_into(">I", j.data, tag + 8, target >> 32)
        elif what == "revoke_bytes":
            struct.pack_into(">I", j.data, at + 12, int(parts[3], 0))
        if what in ("tag", "revoke_bytes") and j.checksummed() and not stale:
            j.fix_tail(block)
    with open(path, "r+b") as f:
        f.write(j.data)
    print(j.map[0])


main()
