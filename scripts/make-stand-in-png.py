#!/usr/bin/env python3
"""Writes a stand-in picture: a valid PNG of the given pixel size in one plain colour, with an
optional caption in an iTXt chunk (keyword "Caption", UTF-8), which the screen capture writes
over the picture so that a person can tell what it stands for.

    scripts/make-stand-in-png.py assets/ClientZK_VEM/kv_game_res/peng.png 200 90 碰
"""
import struct
import sys
import zlib


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def colour_of(name):
    value = zlib.crc32(name.encode()) & 0xFFFFFF
    return bytes([((value >> 16) & 0x7F) + 96, ((value >> 8) & 0x7F) + 96, (value & 0x7F) + 96])


def stand_in_png(path, width, height, caption=None):
    head = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    row = b"\x00" + colour_of(path.rsplit("/", 1)[-1]) * width
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head)
    if caption:
        out += chunk(b"iTXt", b"Caption\x00\x00\x00\x00\x00" + caption.encode("utf-8"))
    out += chunk(b"IDAT", zlib.compress(row * height, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as file:
        file.write(out)


if __name__ == "__main__":
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    stand_in_png(sys.argv[1], int(sys.argv[2]), int(sys.argv[3]),
                 sys.argv[4] if len(sys.argv) == 5 else None)
