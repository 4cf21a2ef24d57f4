#!/usr/bin/env python3
"""A mkfs.xfs prototype file (-p) that copies a tree: folders, files, links,
fifos and device nodes, with their permission bits.

Usage: proto_from_tree.py SOURCE > PROTO
"""
import os
import stat
import sys


def perms(st, letter):
    return f"{letter}--{stat.S_IMODE(st.st_mode):03o} 0 0"


def walk(path, depth, out):
    pad = " " * depth
    for entry in sorted(os.scandir(path), key=lambda e: e.name):
        st = entry.stat(follow_symlinks=False)
        if " " in entry.name:
            continue  # the prototype's words are separated by blanks
        if stat.S_ISDIR(st.st_mode):
            out.append(f"{pad}{entry.name} {perms(st, 'd')}")
            walk(entry.path, depth + 1, out)
            out.append(f"{pad}$")
        elif stat.S_ISREG(st.st_mode):
            out.append(f"{pad}{entry.name} {perms(st, '-')} {entry.path}")
        elif stat.S_ISLNK(st.st_mode):
            out.append(f"{pad}{entry.name} {perms(st, 'l')} {os.readlink(entry.path)}")
        elif stat.S_ISFIFO(st.st_mode):
            out.append(f"{pad}{entry.name} {perms(st, 'p')}")
        elif stat.S_ISCHR(st.st_mode) or stat.S_ISBLK(st.st_mode):
            letter = "c" if stat.S_ISCHR(st.st_mode) else "b"
            out.append(f"{pad}{entry.name} {perms(st, letter)} {os.major(st.st_rdev)} {os.minor(st.st_rdev)}")


def main():
    out = ["/dev/null", "0 0", "d--755 0 0"]
    walk(sys.argv[1], 1, out)
    out += ["$"]
    sys.stdout.buffer.write(("\n".join(out) + "\n").encode("utf-8", "surrogateescape"))


if __name__ == "__main__":
    main()
