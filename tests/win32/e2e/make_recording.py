#!/usr/bin/env python3
"""Writes a small camcorder recording and the bytes its copy must hold.

    make_recording.py SOURCE EXPECTED_COPY

The recording is built from 2048-byte packs laid out as the camcorder writes
them (pack header, sequence header for 704 x 576 at byte 36, sequence display
extension at byte 122): a 720-wide pack, a 540-wide 4:3 pack, a plain block, a
pack already at 704, and a short last block that still holds a 720-wide pack
header. In the copy 720 and 540 read 704, and the 540 pack's 4:3 reads 16:9.
"""
import sys

PACK = 2048
DISPLAY = {
    720: bytes([0x0B, 0x42, 0x12, 0x00]),
    540: bytes([0x08, 0x72, 0x12, 0x00]),
    704: bytes([0x0B, 0x02, 0x12, 0x00]),
}


def pack(width, aspect_frame_rate, filler):
    block = bytearray(filler * PACK)
    block[0:4] = b"\x00\x00\x01\xBA"
    block[36:44] = bytes([0x00, 0x00, 0x01, 0xB3, 0x2C, 0x02, 0x40, aspect_frame_rate])
    block[122:130] = bytes([0x00, 0x00, 0x01, 0xB5, 0x23, 0x05, 0x05, 0x05])
    block[130:134] = DISPLAY[width]
    return bytes(block)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    source = b"".join([
        pack(720, 0x23, b"a"),
        pack(540, 0x23, b"b"),
        b"y" * PACK,
        pack(704, 0x23, b"c"),
        pack(720, 0x13, b"d")[:904],
    ])
    copy = b"".join([
        pack(704, 0x23, b"a"),
        pack(704, 0x33, b"b"),
        b"y" * PACK,
        pack(704, 0x23, b"c"),
        pack(704, 0x13, b"d")[:904],
    ])
    with open(sys.argv[1], "wb") as f:
        f.write(source)
    with open(sys.argv[2], "wb") as f:
        f.write(copy)


if __name__ == "__main__":
    main()
