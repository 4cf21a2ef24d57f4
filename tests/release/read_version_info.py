#!/usr/bin/env python3
"""Prints what a Windows .exe says about its version, read from the file's bytes.

Usage: read_version_info.py EXE

One NAME=VALUE line each: pe_timestamp (the link time in the PE header),
fixed_file_version and fixed_product_version (VS_FIXEDFILEINFO), every string of
the StringFileInfo tables, and manifest_version (the assemblyIdentity of the
manifest, when there is one). Exits 1 on a file that is not a well-formed PE image
with a version resource.
"""
import re
import struct
import sys

RT_VERSION = 16
RT_MANIFEST = 24


class bad_image(Exception):
    pass


def unpack(fmt, data, offset):
    size = struct.calcsize(fmt)
    if offset < 0 or offset + size > len(data):
        raise bad_image(f"read of {size} bytes at {offset:#x} beyond the file")
    return struct.unpack_from(fmt, data, offset)


class pe_image:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise bad_image("no MZ header")
        (pe,) = unpack("<I", data, 0x3C)
        if data[pe:pe + 4] != b"PE\0\0":
            raise bad_image("no PE signature")
        _, sections, self.timestamp, _, _, optional_size, _ = unpack("<HHIIIHH", data, pe + 4)
        optional = pe + 24
        (magic,) = unpack("<H", data, optional)
        directories = {0x10B: 96, 0x20B: 112}.get(magic)
        if directories is None:
            raise bad_image(f"unknown optional header {magic:#x}")
        (count,) = unpack("<I", data, optional + directories - 4)
        if count <= 2:
            raise bad_image("no resource directory entry")
        self.resource_rva, self.resource_size = unpack("<II", data, optional + directories + 2 * 8)
        self.sections = []
        table = optional + optional_size
        for i in range(sections):
            _, _, rva, raw_size, raw_offset = unpack("<8sIIII", data, table + 40 * i)
            self.sections.append((rva, raw_offset, raw_size))

    def offset_of(self, rva, size):
        # The bytes past a section's raw size are zeros in memory, not in the file.
        for start, raw_offset, raw_size in self.sections:
            if start <= rva and rva + size <= start + raw_size:
                return raw_offset + rva - start
        raise bad_image(f"RVA {rva:#x} (+{size}) outside every section")


def resource_bytes(image, type_id):
    """The first resource of the type, walking type, name and language levels."""
    if image.resource_rva == 0:
        return None
    data = image.data
    base = image.offset_of(image.resource_rva, 16)
    node = 0
    for level, wanted in enumerate((type_id, None, None)):
        named, numbered = unpack("<HH", data, base + node + 12)
        entries = [unpack("<II", data, base + node + 16 + 8 * i) for i in range(named + numbered)]
        chosen = [target for name, target in entries if wanted is None or name == wanted]
        if not chosen:
            return None
        target = chosen[0]
        is_directory = bool(target & 0x80000000)
        if is_directory != (level < 2):
            raise bad_image("resource tree not three levels deep")
        node = target & 0x7FFFFFFF
    rva, size, _, _ = unpack("<IIII", data, base + node)
    offset = image.offset_of(rva, size)
    return data[offset:offset + size]


def align4(n):
    return (n + 3) & ~3


def version_node(block, offset, end):
    """(key, value bytes, is text, children) of the version structure at offset."""
    length, value_length, kind = unpack("<HHH", block, offset)
    if length < 6 or offset + length > end:
        raise bad_image("version structure runs past its parent")
    key_start = offset + 6
    key_end = key_start
    while unpack("<H", block, key_end)[0] != 0:
        key_end += 2
    key = block[key_start:key_end].decode("utf-16-le")
    value_start = align4(key_end + 2)
    value_size = value_length * 2 if kind == 1 else value_length
    value = block[value_start:value_start + value_size]
    children = []
    child = align4(value_start + value_size)
    while child < offset + length:
        children.append(version_node(block, child, offset + length))
        child = align4(child + unpack("<H", block, child)[0])
    return key, value, kind == 1, children


def four_numbers(most, least):
    return f"{most >> 16}.{most & 0xFFFF}.{least >> 16}.{least & 0xFFFF}"


def version_facts(block):
    key, fixed, _, children = version_node(block, 0, len(block))
    if key != "VS_VERSION_INFO" or len(fixed) < 52:
        raise bad_image("no VS_VERSION_INFO with a fixed part")
    signature, _, file_ms, file_ls, product_ms, product_ls = unpack("<6I", fixed, 0)
    if signature != 0xFEEF04BD:
        raise bad_image("VS_FIXEDFILEINFO without its signature")
    facts = [("fixed_file_version", four_numbers(file_ms, file_ls)),
             ("fixed_product_version", four_numbers(product_ms, product_ls))]
    for name, _, _, tables in children:
        if name != "StringFileInfo":
            continue
        for _, _, _, strings in tables:
            for string_key, value, is_text, _ in strings:
                if is_text:
                    facts.append((string_key, value.decode("utf-16-le").rstrip("\0")))
    return facts


def main(argv):
    if len(argv) != 2:
        sys.exit(__doc__)
    try:
        with open(argv[1], "rb") as f:
            image = pe_image(f.read())
        block = resource_bytes(image, RT_VERSION)
        if block is None:
            raise bad_image("no version resource")
        facts = [("pe_timestamp", str(image.timestamp))] + version_facts(block)
        manifest = resource_bytes(image, RT_MANIFEST)
        if manifest is not None:
            identity = re.search(rb"<assemblyIdentity\b[^>]*?\bversion=\"([^\"]*)\"", manifest)
            facts.append(("manifest_version", identity.group(1).decode() if identity else ""))
    except (bad_image, OSError) as error:
        print(f"{argv[1]}: {error}", file=sys.stderr)
        return 1
    for name, value in facts:
        print(f"{name}={value}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
