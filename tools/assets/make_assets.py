#!/usr/bin/env python3
# make_assets: draws the program's pictures and writes them into resources/art.
#
# Deterministic: the same script always writes the same bytes, so the committed
# files can be checked with --check.
import argparse
import os
import sys

import formats
import pictures
from pixels import strip

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OUT = os.path.join(HERE, "..", "..", "resources", "art")


def build():
    """File name -> bytes, for every picture resource."""
    frames = pictures.copy_frames()
    palette = sorted({c for f in frames for row in f.rows for c in row})
    if len(palette) > 256:
        raise SystemExit("the copy clip needs more than 256 colours")
    return {
        "toolbar.bmp": formats.bmp24(strip(pictures.toolbar_images())),
        "history_buttons.bmp": formats.bmp24(strip(pictures.history_images())),
        "tree_images.bmp": formats.bmp24(strip(pictures.tree_images())),
        "list_small.bmp": formats.bmp24(strip(pictures.list_images(16))),
        "list_large.bmp": formats.bmp24(strip(pictures.list_images(32))),
        "splitter.cur": formats.cur(pictures.splitter_cursor(), (15, 12), ink=(0, 0, 0)),
        "fennrook.ico": formats.ico([pictures.app_icon(16), pictures.app_icon(32)]),
        "copy.avi": formats.avi_rle8(frames, palette, frame_ms=100),
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--out", default=DEFAULT_OUT, help="folder to write into")
    parser.add_argument("--check", action="store_true",
                        help="compare with the files in --out instead of writing")
    args = parser.parse_args()
    stale = []
    for name, data in build().items():
        path = os.path.join(args.out, name)
        if args.check:
            with open(path, "rb") as f:
                if f.read() != data:
                    stale.append(name)
        else:
            os.makedirs(args.out, exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
    if stale:
        print("out of date: " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
