#!/usr/bin/env python3
"""Packs the program's XPM icon images into one Windows .ico file.

    xpm_to_ico.py output.ico image.xpm [image.xpm ...]

Each image is stored at 4, 8 and 24 bits per pixel, each a bitmap with its AND
mask, the forms every Windows version reads. Only the XPM subset the icon
images use is read: one character per pixel, colours as #RRGGBB or None.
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
        key, fields = line[0], line[1:].split()
        value = fields[fields.index("c") + 1]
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


# The sixteen colours of the standard 4-bit palette.
VGA16 = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
         (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
         (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
CUBE = [(r * 51, g * 51, b * 51) for r in range(6) for g in range(6) for b in range(6)]


def palette_for(pixels, bits):
    """The image's own colours where they fit, else a fixed palette."""
    colours = sorted({rgb for row in pixels for rgb in row if rgb is not None})
    size = 1 << bits
    if len(colours) <= size:
        palette = colours
    else:
        palette = VGA16 if bits == 4 else CUBE
    return palette + [(0, 0, 0)] * (size - len(palette))


def nearest(palette, rgb):
    return min(range(len(palette)),
               key=lambda i: sum((a - b) ** 2 for a, b in zip(palette[i], rgb)))


def pack_row(values, bits):
    """One bottom-up bitmap row of values at bits per pixel, padded to 4 bytes."""
    row = bytearray()
    if bits == 24:
        for rgb in values:
            row += bytes((rgb[2], rgb[1], rgb[0]))
    elif bits == 8:
        row += bytes(values)
    else:  # 4 bits
        for i in range(0, len(values), 2):
            high = values[i]
            low = values[i + 1] if i + 1 < len(values) else 0
            row.append(high << 4 | low)
    row += bytes(-len(row) % 4)
    return row


def bitmap(width, height, pixels, bits):
    palette = palette_for(pixels, bits) if bits < 24 else []
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, bits, 0, 0, 0, 0,
                         len(palette), 0)
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    colour = bytearray()
    mask = bytearray()
    mask_stride = ((width + 31) // 32) * 4
    for row in reversed(pixels):  # bottom-up
        bits_row = bytearray(mask_stride)
        values = []
        for x, rgb in enumerate(row):
            if rgb is None:
                bits_row[x // 8] |= 0x80 >> (x % 8)
                values.append((0, 0, 0) if bits == 24 else 0)
            else:
                values.append(rgb if bits == 24 else nearest(palette, rgb))
        colour += pack_row(values, bits)
        mask += bits_row
    return header + table + bytes(colour) + bytes(mask), len(palette)


def main(argv):
    if len(argv) < 3:
        raise SystemExit(__doc__)
    images = [read_xpm(p) for p in argv[2:]]
    images.sort(key=lambda image: -image[0])
    entries = []
    for width, height, pixels in images:
        for bits in (4, 8, 24):
            blob, colours = bitmap(width, height, pixels, bits)
            entries.append((width, height, bits, colours, blob))
    out = bytearray(struct.pack("<HHH", 0, 1, len(entries)))
    offset = 6 + 16 * len(entries)
    for width, height, bits, colours, blob in entries:
        out += struct.pack("<BBBBHHII", width % 256, height % 256, colours % 256, 0, 1, bits,
                           len(blob), offset)
        offset += len(blob)
    for entry in entries:
        out += entry[4]
    with open(argv[1], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main(sys.argv)
