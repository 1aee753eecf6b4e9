#!/usr/bin/env python3
"""Packs the program's XPM icon images into one Windows .ico file.

    xpm_to_ico.py output.ico image.xpm [image.xpm ...]

Each image becomes a 32-bit BGRA bitmap with its AND mask, the form every
Windows version reads. Only the XPM subset the icon images use is read: one
character per pixel, colours as #RRGGBB or None.
"""
import re
import struct
import sys


def read_xpm(path):
    with open(path, encoding="ascii") as f:
        rows = re.findall(r'"([^"]*)"', f.read())
    width, height, colours, chars = (int(n) for n in rows[0].split()[:4])
    if chars != 1:
        raise SystemExit(f"{path}: only one character per pixel is supported")
    palette = {}
    for line in rows[1:1 + colours]:
        key, spec = line[0], line[1:].split()
        value = spec[spec.index("c") + 1]
        if value.lower() == "none":
            palette[key] = None
        elif value.startswith("#") and len(value) == 7:
            palette[key] = tuple(int(value[i:i + 2], 16) for i in (1, 3, 5))
        else:
            raise SystemExit(f"{path}: colour {value!r} is not supported")
    pixels = rows[1 + colours:1 + colours + height]
    if len(pixels) != height or any(len(r) != width for r in pixels):
        raise SystemExit(f"{path}: pixel rows do not match {width}x{height}")
    return width, height, [[palette[c] for c in row] for row in pixels]


def bitmap(width, height, pixels):
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = bytearray()
    mask = bytearray()
    mask_stride = ((width + 31) // 32) * 4
    for row in reversed(pixels):  # bottom-up
        bits = bytearray(mask_stride)
        for x, rgb in enumerate(row):
            if rgb is None:
                colour += b"\0\0\0\0"
                bits[x // 8] |= 0x80 >> (x % 8)
            else:
                colour += bytes((rgb[2], rgb[1], rgb[0], 0xFF))
        mask += bits
    return header + bytes(colour) + bytes(mask)


def main(argv):
    if len(argv) < 3:
        raise SystemExit(__doc__)
    images = [read_xpm(p) for p in argv[2:]]
    images.sort(key=lambda image: -image[0])
    blobs = [bitmap(*image) for image in images]
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for (width, height, _), blob in zip(images, blobs):
        out += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
    for blob in blobs:
        out += blob
    with open(argv[1], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main(sys.argv)
