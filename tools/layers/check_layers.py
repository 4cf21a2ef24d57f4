#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer above its own.

Usage: check_layers.py ROOT
Only includes of our own folders ("ext2/...", "views/win32/...") are looked at;
system headers and generated ones pass. tests/ and tools/ may include anything.
The portable files of copy/ and views/ (outside their win32/ folders and the
_win32 halves of platform seams) include neither kit/ nor <windows.h>. README.md
states the layers in the order this table gives them, and names every stage of
scripts/test-all.sh.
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
    "xfs": {"base", "disk", "volume"},
    "btrfs": {"base", "disk", "volume"},
    "copy": {"base", "disk", "kit", "volume", "ext2", "resources"},
    "views": {"base", "disk", "kit", "volume", "ext2", "xfs", "btrfs", "copy", "resources"},
    "cli": {"base", "disk", "volume", "ext2", "copy", "views"},
    "shell": {"base", "disk", "kit", "volume", "ext2", "copy", "views", "resources"},
    "resources": set(),
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([A-Za-z0-9_]+)/')
WINDOWS_INCLUDE = re.compile(r'^\s*#\s*include\s+<windows\.h>', re.IGNORECASE)
# Layers whose files build for both targets, apart from their Windows parts.
PORTABLE = ("copy", "views")
UNRANKED = {"resources"}  # included from every height; not a step of the order


def is_windows_part(path: pathlib.Path, folder: pathlib.Path) -> bool:
    return "win32" in path.relative_to(folder).parts[:-1] or path.stem.endswith("_win32")


def violations(root: pathlib.Path):
    for layer, allowed in ALLOWED.items():
        folder = root / layer
        if not folder.is_dir():
            continue
        for path in sorted(folder.rglob("*")):
            if path.suffix not in {".h", ".cpp", ".rc"}:
                continue
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                where = f"{path.relative_to(root)}:{number}"
                portable = layer in PORTABLE and not is_windows_part(path, folder)
                if portable and WINDOWS_INCLUDE.match(line):
                    yield f"{where}: a portable file of {layer}/ may not include <windows.h>"
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = match.group(1)
                if target in ALLOWED and target != layer and target not in allowed:
                    yield f"{where}: {layer}/ may not include {target}/"
                elif portable and target == "kit":
                    yield f"{where}: a portable file of {layer}/ may not include kit/ (only its win32/ files)"


def layer_order() -> str:
    """The table as steps: each layer one step above the highest it may include."""
    height = {}

    def height_of(layer):
        if layer not in height:
            below = [height_of(b) for b in ALLOWED[layer] if b in ALLOWED and b not in UNRANKED]
            height[layer] = 1 + max(below, default=-1)
        return height[layer]

    steps = {}
    for layer in ALLOWED:
        if layer not in UNRANKED:
            steps.setdefault(height_of(layer), []).append(layer)
    return " < ".join(", ".join(steps[h]) for h in sorted(steps))


def readme_problems(root: pathlib.Path):
    readme = root / "README.md"
    if not readme.is_file():
        return
    text = readme.read_text(errors="replace")
    stated = re.search(r"`tools/layers/` the include check: ([^;]+);", text)
    if not stated:
        yield "README.md: the Layout section does not state the layer order (`tools/layers/` the include check: ...;)"
    elif stated.group(1).strip() != layer_order():
        yield f"README.md: the layers are stated as '{stated.group(1).strip()}'; the table gives '{layer_order()}'"
    script = root / "scripts" / "test-all.sh"
    if not script.is_file():
        return
    stages = re.search(r"^known_stages=\(([^)]*)\)", script.read_text(), re.MULTILINE)
    named = re.search(r"^all_stages=\(([^)]*)\)", script.read_text(), re.MULTILINE)
    listed = (stages.group(1) if stages else "") + " " + (named.group(1) if named else "")
    for stage in listed.split():
        if stage.startswith("$") or stage.startswith('"'):
            continue
        if f"`{stage}`" not in text:
            yield f"README.md: the stage '{stage}' of scripts/test-all.sh is not named"


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    found = list(violations(root)) + list(readme_problems(root))
    for line in found:
        print(line, flush=True)
    if found:
        print(f"{len(found)} problem(s) with the layers", file=sys.stderr)
        return 1
    print("layers hold")
    return 0


if __name__ == "__main__":
    sys.exit(main())
