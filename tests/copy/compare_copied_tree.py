#!/usr/bin/env python3
"""Compares a source tree with the tree a modern copy of it made, as the host
sees both: every directory and regular file must be there under the mapped name
(or a distinct "name (k)" form of it, one report line each), with its bytes and
its modification time (folders too, in whole seconds); links, fifos, sockets and devices must be
left out and counted in the "Not copied:" line; reported errors are listed.

Usage: compare_copied_tree.py SOURCE TARGET STDERR_FILE [--ansi-codepage cp1252]
The mapping is written here again from the README's table, on purpose apart
from the program's own code. Names that are not UTF-8 are read with the given
code page (what Windows' ANSI calls do); without one they must stay bytes.
"""
import os
import re
import stat
import sys
from collections import defaultdict

REFUSED = set(b'<>:"/\\|?*') | set(range(0x20))
DEVICES = {b"CON", b"PRN", b"AUX", b"NUL", b"CONIN$", b"CONOUT$", b"CLOCK$"}
PORT_DIGITS = [bytes([c]) for c in b"123456789"] + [b"\xb9", b"\xb2", b"\xb3", b"\xc2\xb9", b"\xc2\xb2", b"\xc2\xb3"]


def mapped(name: bytes) -> bytes:
    out = bytearray(ord("_") if c in REFUSED else c for c in name)
    if not out.strip(b". "):
        return b"_" * max(len(out), 1)
    keep = len(out.rstrip(b". "))
    out[keep:] = b"_" * (len(out) - keep)
    stem = bytes(out).split(b".", 1)[0].rstrip(b" ")
    upper = stem.upper()
    if upper in DEVICES or (upper[:3] in (b"COM", b"LPT") and upper[3:] in PORT_DIGITS):
        out[len(stem):len(stem)] = b"_"
    return bytes(out)


def as_text(name: bytes, codepage):
    try:
        return name.decode("utf-8")
    except UnicodeDecodeError:
        if codepage is None:
            return name.decode("utf-8", "surrogateescape")
        return name.decode(codepage, "replace")


def fold(text: str) -> str:
    # Simple upper-casing, one character for one, as Windows compares names.
    return "".join(c.upper() if len(c.upper()) == 1 else c for c in text)


def distinct_forms(text: str, directory: bool):
    yield text
    dot = text.rfind(".")
    for k in range(2, 10000):
        if directory or dot <= 0:
            yield "%s (%d)" % (text, k)
        else:
            yield "%s (%d)%s" % (text[:dot], k, text[dot:])


def main():
    source, target, stderr_file = sys.argv[1:4]
    codepage = sys.argv[5] if len(sys.argv) > 5 and sys.argv[4] == "--ansi-codepage" else None
    report = open(stderr_file, encoding="utf-8", errors="replace").read()
    renames_reported = report.count("written before by this copy; it is copied as")
    errors = [line for line in report.splitlines() if line.startswith(("Error '", "Can't creat"))]

    skipped = defaultdict(int)
    problems = []
    renamed = 0
    checked_files = checked_dirs = 0
    # (source dir, target dir) pairs still to compare
    pending = [(os.fsencode(source), os.fsencode(target))]
    while pending:
        src_dir, dst_dir = pending.pop()
        try:
            present = {os.fsdecode(n) if codepage is None else n.decode("utf-8", "surrogateescape"): n
                       for n in os.listdir(dst_dir)}
        except OSError as e:
            problems.append("cannot list %r: %s" % (dst_dir, e))
            continue
        claimed = set()
        groups = defaultdict(list)
        for name in sorted(os.listdir(src_dir)):
            full = os.path.join(src_dir, name)
            st = os.lstat(full)
            if stat.S_ISLNK(st.st_mode):
                skipped["links"] += 1
            elif stat.S_ISFIFO(st.st_mode):
                skipped["fifos"] += 1
            elif stat.S_ISSOCK(st.st_mode):
                skipped["sockets"] += 1
            elif stat.S_ISCHR(st.st_mode) or stat.S_ISBLK(st.st_mode):
                skipped["devices"] += 1
            elif stat.S_ISDIR(st.st_mode) or stat.S_ISREG(st.st_mode):
                text = as_text(mapped(name), codepage)
                key = fold(text) if codepage is not None else text
                groups[key].append((name, full, st, text))
        for key, members in groups.items():
            # Which member of a group met the other first follows the volume's
            # order; any assignment of the distinct forms is accepted.
            for name, full, st, text in members:
                directory = stat.S_ISDIR(st.st_mode)
                found = None
                for k, form in enumerate(distinct_forms(text, directory)):
                    candidates = [f for f in present if f not in claimed and
                                  (fold(f) == fold(form) if codepage is not None else f == form)]
                    match = [f for f in candidates if matches(full, st, os.path.join(dst_dir, present[f]))]
                    if match:
                        found = match[0]
                        renamed += k > 0
                        break
                    if not candidates and k >= len(members):
                        break
                if found is None:
                    problems.append("missing or different: %r" % full)
                    continue
                claimed.add(found)
                dst = os.path.join(dst_dir, present[found])
                if directory:
                    checked_dirs += 1
                    pending.append((full, dst))
                else:
                    checked_files += 1
        for extra in set(present) - claimed:
            # The image's own lost+found, which the source need not have.
            if dst_dir == os.fsencode(target) and extra == "lost+found":
                continue
            problems.append("not in the source: %r" % os.path.join(dst_dir, present[extra]))

    said = re.search(r"^Not copied: (.*)$", report, re.M)
    told = {}
    if said:
        for part in said.group(1).split(", "):
            count, kind = part.split(" ", 1)
            told[{"link": "links", "links": "links", "fifo": "fifos", "fifos": "fifos", "socket": "sockets",
                  "sockets": "sockets", "device": "devices", "devices": "devices"}.get(kind, kind)] = int(count)
    if told != {k: v for k, v in skipped.items() if v}:
        problems.append("skipped kinds: source has %s, the copy told %s" % (dict(skipped), told))
    if renamed != renames_reported:
        problems.append("%d distinct names made, %d reported" % (renamed, renames_reported))

    print("compared %d folders and %d files; %d distinct names; left out %s; %d errors reported"
          % (checked_dirs, checked_files, renamed, dict(skipped), len(errors)))
    for line in errors:
        print("  reported: " + line)
    for problem in problems[:50]:
        print("PROBLEM: " + problem)
    if len(problems) > 50:
        print("... %d problems in all" % len(problems))
    return 1 if problems else 0


def matches(src, st, dst):
    try:
        dst_st = os.stat(dst)
    except OSError:
        return False
    if stat.S_ISDIR(st.st_mode) != stat.S_ISDIR(dst_st.st_mode):
        return False
    if int(dst_st.st_mtime) != int(st.st_mtime):
        return False
    if stat.S_ISDIR(st.st_mode):
        return True
    if dst_st.st_size != st.st_size:
        return False
    with open(src, "rb") as a, open(dst, "rb") as b:
        while True:
            x, y = a.read(1 << 20), b.read(1 << 20)
            if x != y:
                return False
            if not x:
                return True


if __name__ == "__main__":
    sys.exit(main())
