#!/usr/bin/env python3
"""The listing of a mounted tree that tree_listing.cpp prints for an image.

Usage: reference_listing.py MOUNTPOINT
One line per item, folders in the order the kernel lists them, each folder's
items after its own line: path, kind, inode, links, size, mtime (s.ns), then
for a file its CRC-32 and its written ranges (FIEMAP), for a link
its target.
"""
import fcntl
import os
import stat
import struct
import sys
import zlib

FS_IOC_FIEMAP = 0xC020660B
FIEMAP_FLAG_SYNC = 0x1
FIEMAP_EXTENT_LAST = 0x1
FIEMAP_EXTENT_UNWRITTEN = 0x800


def kind(mode):
    for test, letter in ((stat.S_ISDIR, "d"), (stat.S_ISREG, "f"), (stat.S_ISLNK, "l"), (stat.S_ISCHR, "c"),
                         (stat.S_ISBLK, "b"), (stat.S_ISFIFO, "p"), (stat.S_ISSOCK, "s")):
        if test(mode):
            return letter
    return "?"


def data_ranges(path, size):
    """The written ranges the kernel's FIEMAP tells (unwritten extents read as
    zeros and count as holes), adjacent ones joined, cut at the size."""
    ranges = []
    fd = os.open(path, os.O_RDONLY)
    try:
        start = 0
        while True:
            count = 256
            request = struct.pack("=QQIIII", start, 2**64 - 1 - start, FIEMAP_FLAG_SYNC, 0, count, 0)
            reply = bytearray(request + bytes(56 * count))
            fcntl.ioctl(fd, FS_IOC_FIEMAP, reply)
            mapped = struct.unpack_from("=I", reply, 20)[0]
            last = False
            for i in range(mapped):
                logical, _, length, _, _, flags = struct.unpack_from("=QQQQQI", reply, 32 + 56 * i)
                start = logical + length
                last = bool(flags & FIEMAP_EXTENT_LAST)
                if flags & FIEMAP_EXTENT_UNWRITTEN or logical >= size:
                    continue
                end = min(size, logical + length)
                if ranges and ranges[-1][1] == logical:
                    ranges[-1][1] = end
                else:
                    ranges.append([logical, end])
            if last or mapped == 0:
                break
    finally:
        os.close(fd)
    return ",".join(f"{a}+{b - a}" for a, b in ranges)


def crc_of(path):
    crc = 0
    with open(path, "rb") as f:
        while chunk := f.read(1 << 20):
            crc = zlib.crc32(chunk, crc)
    return f"{crc:08x}"


def walk(root, relative, out):
    for entry in os.scandir(os.path.join(root, relative) if relative else root):
        path = f"{relative}/{entry.name}" if relative else entry.name
        st = entry.stat(follow_symlinks=False)
        k = kind(st.st_mode)
        fields = [path.encode("utf-8", "surrogateescape").decode("latin-1"), k, str(st.st_ino), str(st.st_nlink),
                  str(st.st_size), f"{st.st_mtime_ns // 10**9}.{st.st_mtime_ns % 10**9:09d}"]
        if k == "f":
            fields += [crc_of(entry.path), data_ranges(entry.path, st.st_size)]
        elif k == "l":
            fields.append(os.fsencode(os.readlink(entry.path)).decode("latin-1"))
        out.append("\t".join(fields))
        if k == "d":
            walk(root, path, out)


def main():
    out = []
    walk(sys.argv[1], "", out)
    sys.stdout.buffer.write(("\n".join(out) + "\n").encode("latin-1"))


if __name__ == "__main__":
    main()
