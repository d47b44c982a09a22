#!/usr/bin/env python3
"""Copies a classic TIFF of one directory to TARGET with its strips or tiles
moved to the end of a file of SIZE bytes, after a gap that is never written
(a sparse file: it takes no room on the disk). The picture is the same; the
file is as large as asked.
Run: pad_tiff.py SOURCE TARGET SIZE
"""
import struct
import sys

source, target, size = sys.argv[1], sys.argv[2], int(sys.argv[3])
data = bytearray(open(source, "rb").read())
e = "<" if data[:2] == b"II" else ">"
ifd = struct.unpack_from(e + "I", data, 4)[0]
count = struct.unpack_from(e + "H", data, ifd)[0]
entries = {}
for i in range(count):
    at = ifd + 2 + 12 * i
    tag, typ, n = struct.unpack_from(e + "HHI", data, at)
    entries[tag] = (typ, n, at + 8)


def values(tag):
    typ, n, field = entries[tag]
    width = {3: 2, 4: 4}[typ]
    where = field if n * width <= 4 else struct.unpack_from(e + "I", data, field)[0]
    fmt = e + ("H" if width == 2 else "I") * n
    return list(struct.unpack_from(fmt, data, where)), where, typ


offsets_tag, counts_tag = (324, 325) if 324 in entries else (273, 279)
offsets, where, typ = values(offsets_tag)
counts = values(counts_tag)[0]
assert typ == 4, "offsets must be LONG"
pieces = [bytes(data[o:o + c]) for o, c in zip(offsets, counts)]
at = size - sum(counts)
assert at >= len(data), "SIZE is smaller than the file"
moved = []
for piece in pieces:
    moved.append(at)
    at += len(piece)
struct.pack_into(e + "I" * len(moved), data, where, *moved)
with open(target, "wb") as f:
    f.write(data)
    f.seek(moved[0])
    for piece in pieces:
        f.write(piece)
