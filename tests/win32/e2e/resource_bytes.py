#!/usr/bin/env python3
"""Reads resources that wrestool extracted raw from an exe.

    resource_bytes.py string BLOCK_FILE ID    prints string ID of a string-table block
    resource_bytes.py version VERSION_FILE    prints the version record's fixed
                                              versions, file type and OS, then
                                              its texts, one "name=value" a line
"""
import struct
import sys


def string_from_block(data, string_id):
    # A block holds 16 strings, each a 16-bit length and that many UTF-16 units.
    at = 0
    for index in range(16):
        (length,) = struct.unpack_from("<H", data, at)
        at += 2
        text = data[at:at + 2 * length].decode("utf-16-le")
        at += 2 * length
        if index == string_id % 16:
            return text
    raise ValueError("short string block")


def dotted(ms, ls):
    return "%d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)


def align4(at):
    return (at + 3) & ~3


def version_nodes(data, at, end, path=()):
    """Yields (path of keys, text value) for every text node of a version record.

    A node is its length, its value's length, its type (1: text, counted in
    UTF-16 units), its key in UTF-16 with a NUL, the value, then its children,
    each part starting on a 4-byte boundary."""
    while at + 6 <= end:
        length, value_length, kind = struct.unpack_from("<HHH", data, at)
        if length < 6:
            return
        key_at = at + 6
        key_end = key_at
        while key_end + 1 < len(data) and data[key_end:key_end + 2] != b"\x00\x00":
            key_end += 2
        key = data[key_at:key_end].decode("utf-16-le", "replace")
        value_at = align4(key_end + 2)
        value_size = value_length * 2 if kind == 1 else value_length
        if kind == 1 and value_length:
            text = data[value_at:value_at + value_size].decode("utf-16-le", "replace")
            yield path + (key,), text.rstrip("\x00")
        yield from version_nodes(data, align4(value_at + value_size), at + length, path + (key,))
        at = align4(at + length)


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "string":
        with open(sys.argv[2], "rb") as f:
            print(string_from_block(f.read(), int(sys.argv[3])))
        return
    if len(sys.argv) == 3 and sys.argv[1] == "version":
        with open(sys.argv[2], "rb") as f:
            data = f.read()
        fixed = data.find(struct.pack("<I", 0xFEEF04BD))
        if fixed < 0:
            sys.exit("no fixed version part")
        (_, _, file_ms, file_ls, product_ms, product_ls, _, flags, file_os, file_type,
         _, _, _) = struct.unpack_from("<13I", data, fixed)
        print("fixed file version=" + dotted(file_ms, file_ls))
        print("fixed product version=" + dotted(product_ms, product_ls))
        print("file flags=%d" % flags)
        print("file os=0x%x" % file_os)
        print("file type=%d" % file_type)
        for path, value in version_nodes(data, 0, len(data)):
            if "StringFileInfo" in path:
                print("%s=%s" % (path[-1], value))
        return
    sys.exit(__doc__)


if __name__ == "__main__":
    main()
