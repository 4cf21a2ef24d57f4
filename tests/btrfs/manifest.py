#!/usr/bin/env python3
"""Writes what a mounted Btrfs volume shows, in readdir order, as the reader's
test compares it: one line per item, and each regular file's bytes as REF/N.

Usage: manifest.py MOUNT OUT.manifest REF_FOLDER
Line: path, kind (d f l o), size, mode, nlink, mtime s.ns, otime s.ns (for the
stand-in of a nested subvolume in a snapshot, birth 0 and mtime *), then the
link target, the ref file's number or the first path of the same inode.
"""
import os
import shutil
import subprocess
import sys


def birth(path):
    text = subprocess.run(["stat", "-c", "%w", path], capture_output=True, text=True,
                          env={"TZ": "UTC", "LC_ALL": "C"}).stdout.strip()
    if text == "-":
        return "-"
    out = subprocess.run(["date", "-u", "-d", text, "+%s.%N"], capture_output=True, text=True).stdout.strip()
    seconds, nanoseconds = out.split(".")
    return f"{seconds}.{int(nanoseconds)}"


def main():
    mount, manifest, ref = sys.argv[1:4]
    os.makedirs(ref, exist_ok=True)
    lines = []
    seen = {}
    files = 0

    def walk(folder, rel):
        nonlocal files
        for entry in os.scandir(folder):
            path = os.path.join(folder, entry.name)
            name = f"{rel}/{entry.name}" if rel else entry.name
            st = os.lstat(path)
            mtime = f"{st.st_mtime_ns // 10**9}.{st.st_mtime_ns % 10**9}"
            if st.st_ino == 2 and os.path.isdir(path):
                mtime = "*"  # a snapshot's stand-in for a nested subvolume: Linux gives it the time of the mount
            if os.path.islink(path):
                kind, extra = "l", os.readlink(path)
            elif os.path.isdir(path):
                kind, extra = "d", ""
            elif os.path.isfile(path):
                kind = "f"
                identity = (st.st_dev, st.st_ino)
                if identity in seen:
                    extra = "=" + seen[identity]
                else:
                    seen[identity] = name
                    shutil.copyfile(path, os.path.join(ref, str(files)))
                    extra = str(files)
                    files += 1
            else:
                kind, extra = "o", ""
            lines.append("\t".join([name, kind, str(st.st_size), oct(st.st_mode), str(st.st_nlink), mtime,
                                    birth(path), extra]))
            if kind == "d":
                walk(path, name)

    walk(mount, "")
    with open(manifest, "w") as out:
        out.write("".join(line + "\n" for line in lines))


if __name__ == "__main__":
    main()
