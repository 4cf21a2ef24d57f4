#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer above its own.

Usage: check_layers.py ROOT
Only includes of our own folders ("ext2/...", "views/win32/...") are looked at;
system headers and generated ones pass. tests/ and tools/ may include anything.
"""
import pathlib
import re
import sys

# Which folders each folder's files may include, besides its own.
ALLOWED = {
    "base": set(),
    "disk": {"base"},
    "kit": {"base"},
    "volume": {"base", "disk"},
    "ext2": {"base", "disk", "volume"},
    "copy": {"base", "disk", "kit", "volume", "ext2", "resources"},
    "views": {"base", "disk", "kit", "volume", "ext2", "copy", "resources"},
    "cli": {"base", "disk", "volume", "ext2", "copy", "views"},
    "shell": {"base", "disk", "kit", "volume", "ext2", "copy", "views", "resources"},
    "resources": set(),
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([A-Za-z0-9_]+)/')


def violations(root: pathlib.Path):
    for layer, allowed in ALLOWED.items():
        folder = root / layer
        if not folder.is_dir():
            continue
        for path in sorted(folder.rglob("*")):
            if path.suffix not in {".h", ".cpp", ".rc"}:
                continue
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = match.group(1)
                if target in ALLOWED and target != layer and target not in allowed:
                    yield f"{path.relative_to(root)}:{number}: {layer}/ may not include {target}/"


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    found = list(violations(root))
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} include(s) point up a layer", file=sys.stderr)
        return 1
    print("layers hold")
    return 0


if __name__ == "__main__":
    sys.exit(main())
