# formats: writes canvases as Windows BMP, ICO, CUR and RLE8-compressed AVI files.
import struct

from pixels import MAGENTA


def _rows_bottom_up(canvas):
    return [canvas.rows[y] for y in range(canvas.height - 1, -1, -1)]


def _pad4(data):
    return data + b"\0" * (-len(data) % 4)


def _info_header(width, height, bits, compression=0, image_size=0, colours=0):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression,
                       image_size, 2835, 2835, colours, colours)


def bmp24(canvas):
    """A 24-bit bitmap; transparent pixels become magenta, the image lists' mask colour."""
    pixels = b""
    for row in _rows_bottom_up(canvas):
        line = b"".join(bytes(((c or MAGENTA)[2], (c or MAGENTA)[1], (c or MAGENTA)[0])) for c in row)
        pixels += _pad4(line)
    header = _info_header(canvas.width, canvas.height, 24, image_size=len(pixels))
    offset = 14 + len(header)
    return struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset) + header + pixels


def _and_mask(canvas):
    mask = b""
    for row in _rows_bottom_up(canvas):
        bits = 0
        line = bytearray()
        for x, c in enumerate(row):
            bits = (bits << 1) | (1 if c is None else 0)
            if x % 8 == 7:
                line.append(bits)
                bits = 0
        if canvas.width % 8:
            line.append(bits << (8 - canvas.width % 8))
        mask += _pad4(bytes(line))
    return mask


def _icon_image_32(canvas):
    pixels = b""
    for row in _rows_bottom_up(canvas):
        pixels += b"".join(bytes((0, 0, 0, 0)) if c is None else bytes((c[2], c[1], c[0], 255)) for c in row)
    mask = _and_mask(canvas)
    header = _info_header(canvas.width, canvas.height * 2, 32, image_size=len(pixels) + len(mask))
    return header + pixels + mask


def _directory(kind, entries):
    """entries: (canvas, image bytes, plane-or-hotspot x, bits-or-hotspot y)."""
    out = struct.pack("<HHH", 0, kind, len(entries))
    offset = 6 + 16 * len(entries)
    for canvas, image, a, b in entries:
        out += struct.pack("<BBBBHHII", canvas.width % 256, canvas.height % 256, 0, 0, a, b, len(image), offset)
        offset += len(image)
    return out + b"".join(e[1] for e in entries)


def ico(canvases):
    """One icon file with a 32-bit image (alpha and mask) per canvas."""
    return _directory(1, [(c, _icon_image_32(c), 1, 32) for c in canvases])


def cur(canvas, hotspot, ink):
    """A monochrome cursor: pixels equal to ink are black, other visible ones white."""
    colour_bits = b""
    for row in _rows_bottom_up(canvas):
        line = bytearray()
        bits = 0
        for x, c in enumerate(row):
            bits = (bits << 1) | (0 if (c is None or c == ink) else 1)
            if x % 8 == 7:
                line.append(bits)
                bits = 0
        colour_bits += _pad4(bytes(line))
    mask = _and_mask(canvas)
    palette = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    header = _info_header(canvas.width, canvas.height * 2, 1, image_size=len(colour_bits) + len(mask), colours=2)
    image = header + palette + colour_bits + mask
    return _directory(2, [(canvas, image, hotspot[0], hotspot[1])])


def _rle8_row(indices):
    out = bytearray()
    i = 0
    while i < len(indices):
        run = 1
        while i + run < len(indices) and run < 255 and indices[i + run] == indices[i]:
            run += 1
        out += bytes((run, indices[i]))
        i += run
    return bytes(out + b"\0\0")


def rle8_frame(canvas, palette_index):
    rows = [_rle8_row([palette_index[c] for c in row]) for row in _rows_bottom_up(canvas)]
    data = b"".join(rows)
    return data[:-2] + b"\0\1"  # the last end-of-line becomes end-of-bitmap


def _chunk(tag, data):
    return tag + struct.pack("<I", len(data)) + data + (b"\0" if len(data) % 2 else b"")


def _list(kind, body):
    return _chunk(b"LIST", kind + body)


def avi_rle8(frames, palette, frame_ms):
    """One video stream of full RLE8 key frames at a fixed frame time."""
    width, height = frames[0].width, frames[0].height
    index = {colour: i for i, colour in enumerate(palette)}
    encoded = [rle8_frame(f, index) for f in frames]
    largest = max(len(e) for e in encoded)

    avih = struct.pack("<IIIIIIIIII4I", frame_ms * 1000, 0, 0, 0x10, len(frames), 0, 1,
                       largest, width, height, 0, 0, 0, 0)
    strh = struct.pack("<4s4sIHHIIIIIIIIhhhh", b"vids", b"mrle", 0, 0, 0, 0,
                       frame_ms * 1000, 1000000, 0, len(frames), largest, 0xFFFFFFFF, 0,
                       0, 0, width, height)
    colours = b"".join(bytes((c[2], c[1], c[0], 0)) for c in palette)
    strf = _info_header(width, height, 8, compression=1, image_size=width * height,
                        colours=len(palette)) + colours
    hdrl = _list(b"hdrl", _chunk(b"avih", avih) + _list(b"strl", _chunk(b"strh", strh) + _chunk(b"strf", strf)))

    movi_body = b""
    idx = b""
    for e in encoded:
        offset = 4 + len(movi_body)  # relative to the 'movi' tag
        movi_body += _chunk(b"00dc", e)
        idx += struct.pack("<4sIII", b"00dc", 0x10, offset, len(e))
    movi = _list(b"movi", movi_body)
    body = b"AVI " + hdrl + movi + _chunk(b"idx1", idx)
    return b"RIFF" + struct.pack("<I", len(body)) + body
