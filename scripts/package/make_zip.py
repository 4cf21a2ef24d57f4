#!/usr/bin/env python3
"""Writes a zip archive whose bytes depend only on the files' contents and names.

Usage: make_zip.py ARCHIVE EPOCH NAME=PATH...

Entries go in the order given, each stamped with the UTC time of EPOCH (seconds),
marked as made on MS-DOS with no attributes, deflated at level 9; no extra fields.
A NAME ending in .txt is given Windows line ends.
"""
import sys
import time
import zipfile


def entry(name, epoch):
    info = zipfile.ZipInfo(name, date_time=time.gmtime(max(epoch, 315532800))[:6])
    info.create_system = 0
    info.external_attr = 0
    info.compress_type = zipfile.ZIP_DEFLATED
    return info


def contents(name, path):
    with open(path, "rb") as f:
        data = f.read()
    if name.endswith(".txt"):
        data = data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
    return data


def main(argv):
    if len(argv) < 4:
        sys.exit(__doc__)
    archive, epoch = argv[1], int(argv[2])
    pairs = [arg.split("=", 1) for arg in argv[3:]]
    with zipfile.ZipFile(archive, "w") as out:
        for name, path in pairs:
            out.writestr(entry(name, epoch), contents(name, path), compresslevel=9)


if __name__ == "__main__":
    main(sys.argv)
