#!/usr/bin/env python3
"""Copies a JPEG with the size in its frame header replaced, so the header
claims a picture its compressed data cannot hold.
Run: forge_jpeg_size.py SOURCE TARGET WIDTH HEIGHT
"""
import struct
import sys

source, target, width, height = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
with open(source, "rb") as f:
    data = bytearray(f.read())
i = 2
while i + 4 <= len(data):
    marker = data[i + 1]
    length = struct.unpack(">H", data[i + 2:i + 4])[0]
    if marker in (0xC0, 0xC1, 0xC2):
        data[i + 5:i + 9] = struct.pack(">HH", height, width)
        break
    i += 2 + length
else:
    sys.exit("no frame header in " + source)
with open(target, "wb") as f:
    f.write(bytes(data))
