#!/usr/bin/env python3
"""Draws the program's icon (a film frame with a tick).

Writes icon_<size>.xpm at 16, 32 and 48 pixels (compiled into the program),
vidmend_<size>.png at 16 to 256 pixels and vidmend.svg (installed for the
desktop). Run from this folder; the outputs are committed.
"""
import struct
import zlib

PALETTE = {
    " ": None,                 # transparent
    "b": (0x1F, 0x3A, 0x5F),   # frame body, dark blue
    "f": (0xF2, 0xF2, 0xF2),   # film, light grey
    "h": (0x1F, 0x3A, 0x5F),   # sprocket holes
    "g": (0x2E, 0xA0, 0x43),   # tick, green
}


def pixel(u, v):
    """Colour key of the point (u, v) in the unit square."""
    r = 0.18
    # Rounded square body.
    cu = min(max(u, r), 1 - r)
    cv = min(max(v, r), 1 - r)
    if (u - cu) ** 2 + (v - cv) ** 2 > r * r:
        return " "
    # Tick: two strokes.
    def near(ax, ay, bx, by, width):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((u - ax) * dx + (v - ay) * dy) / (dx * dx + dy * dy)))
        return (u - ax - t * dx) ** 2 + (v - ay - t * dy) ** 2 <= width * width
    if near(0.28, 0.52, 0.44, 0.68, 0.075) or near(0.44, 0.68, 0.74, 0.34, 0.075):
        return "g"
    # Film strip across the middle with holes along both edges.
    if 0.14 <= v <= 0.86 and 0.10 <= u <= 0.90:
        edge = v < 0.26 or v > 0.74
        if edge:
            k = int((u - 0.10) / 0.8 * 5)
            local = (u - 0.10) / 0.8 * 5 - k
            inner = 0.17 <= v <= 0.23 or 0.77 <= v <= 0.83
            if inner and 0.25 <= local <= 0.75:
                return "h"
            return "f"
        return "f"
    return "b"


def draw(size):
    rows = []
    samples = 4
    for y in range(size):
        row = ""
        for x in range(size):
            votes = {}
            for sy in range(samples):
                for sx in range(samples):
                    key = pixel((x + (sx + 0.5) / samples) / size, (y + (sy + 0.5) / samples) / size)
                    votes[key] = votes.get(key, 0) + 1
            row += max(votes, key=lambda k: (votes[k], k != " "))
        rows.append(row)
    return rows


def draw_smooth(size):
    """Rows of RGBA pixels, each the average of its samples: for the large sizes,
    where a blended edge looks better than a voted one."""
    samples = 4
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            total = [0, 0, 0, 0]
            for sy in range(samples):
                for sx in range(samples):
                    colour = PALETTE[pixel((x + (sx + 0.5) / samples) / size,
                                           (y + (sy + 0.5) / samples) / size)]
                    if colour:
                        total = [t + c for t, c in zip(total, colour + (255,))]
            count = samples * samples
            covered = total[3] // 255
            if covered == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(t // covered for t in total[:3]) + (total[3] // count,))
        rows.append(row)
    return rows


def write_xpm(size, rows):
    keys = [k for k in PALETTE if any(k in row for row in rows)]
    lines = [f"/* XPM */", f"static const char* const icon_{size}_xpm[] = {{",
             f'"{size} {size} {len(keys)} 1",']
    for k in keys:
        colour = PALETTE[k]
        value = "None" if colour is None else "#%02X%02X%02X" % colour
        lines.append(f'"{k} c {value}",')
    lines += [f'"{row}",' for row in rows[:-1]] + [f'"{rows[-1]}"', "};", ""]
    with open(f"icon_{size}.xpm", "w") as out:
        out.write("\n".join(lines))


def rgba_rows(rows):
    return [[PALETTE[k] + (255,) if PALETTE[k] else (0, 0, 0, 0) for k in row] for row in rows]


def write_png(size, pixels):
    raw = b""
    for row in pixels:
        raw += b"\0" + b"".join(bytes(p) for p in row)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(f"vidmend_{size}.png", "wb") as out:
        out.write(png)


def write_svg():
    """The same drawing as pixel(), in the unit square scaled to 256."""
    def hex_of(key):
        return "#%02X%02X%02X" % PALETTE[key]
    s = 256
    holes = []
    for k in range(5):
        left = (0.10 + (k + 0.25) * 0.16) * s
        for top in (0.17, 0.77):
            holes.append(f'  <rect x="{left:g}" y="{top * s:g}" width="{0.08 * s:g}" '
                         f'height="{0.06 * s:g}" fill="{hex_of("h")}"/>')
    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{s}" height="{s}" viewBox="0 0 {s} {s}">',
        f'  <rect width="{s}" height="{s}" rx="{0.18 * s:g}" fill="{hex_of("b")}"/>',
        f'  <rect x="{0.10 * s:g}" y="{0.14 * s:g}" width="{0.80 * s:g}" height="{0.72 * s:g}" '
        f'fill="{hex_of("f")}"/>',
        *holes,
        f'  <polyline points="{0.28 * s:g},{0.52 * s:g} {0.44 * s:g},{0.68 * s:g} '
        f'{0.74 * s:g},{0.34 * s:g}" fill="none" stroke="{hex_of("g")}" '
        f'stroke-width="{0.15 * s:g}" stroke-linecap="round" stroke-linejoin="round"/>',
        '</svg>',
        '',
    ]
    with open("vidmend.svg", "w") as out:
        out.write("\n".join(lines))


if __name__ == "__main__":
    for size in (16, 32, 48):
        rows = draw(size)
        write_xpm(size, rows)
        write_png(size, rgba_rows(rows))
    for size in (64, 128, 256):
        write_png(size, draw_smooth(size))
    write_svg()
