#!/usr/bin/env python3
"""Compares a folder fennrook-cli copied out of a Btrfs volume with the
fixture's manifest of the kernel's read-only mount: every folder there, every
regular file with its bytes (REF/N) and modification time (to the second),
links left out. Prints what differs; exit 1 when anything does.

Usage: compare_copy.py MANIFEST REF_FOLDER COPIED_FOLDER
"""
import os
import sys


def main():
    manifest, ref, copied = sys.argv[1:4]
    problems = []
    files = {}
    for line in open(manifest, encoding="utf-8"):
        path, kind, size, mode, nlink, mtime, otime, extra = line.rstrip("\n").split("\t")
        target = os.path.join(copied, path)
        if kind == "d":
            if not os.path.isdir(target):
                problems.append(f"{path}: no folder")
        elif kind == "f":
            source = files[extra[1:]] if extra.startswith("=") else os.path.join(ref, extra)
            files[path] = source
            if not os.path.isfile(target):
                problems.append(f"{path}: no file")
                continue
            if open(target, "rb").read() != open(source, "rb").read():
                problems.append(f"{path}: other bytes")
            if int(os.stat(target).st_mtime) != int(mtime.split(".")[0]):
                problems.append(f"{path}: mtime {int(os.stat(target).st_mtime)} for {mtime}")
        elif kind == "l" and os.path.lexists(target):
            problems.append(f"{path}: a link copied")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
