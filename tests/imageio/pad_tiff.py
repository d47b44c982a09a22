#!/usr/bin/env python3
"""Copies a classic TIFF of one directory to TARGET, a file of SIZE bytes
whose gap is never written (a sparse file: it takes no room on the disk).
By default its strips or tiles move to the end of the file, after the gap:
the picture is the same, the file as large as asked. With --claim TAG
nothing moves and the gap lies after the file's own bytes; TAG's count is
made to reach the end of the file: for the byte counts of strips (279) or
tiles (325) the last piece's, for a tag of bytes (the XMP packet, 700) the
tag's own, so the file declares a value that lies over the gap.
Run: pad_tiff.py SOURCE TARGET SIZE [--claim TAG]
"""
import struct
import sys

source, target, size = sys.argv[1], sys.argv[2], int(sys.argv[3])
claim = int(sys.argv[5]) if len(sys.argv) > 5 and sys.argv[4] == "--claim" else None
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
    width = {1: 1, 3: 2, 4: 4, 7: 1}[typ]
    where = field if n * width <= 4 else struct.unpack_from(e + "I", data, field)[0]
    fmt = e + {1: "B", 2: "H", 4: "I"}[width] * n
    return list(struct.unpack_from(fmt, data, where)), where, typ


assert size >= len(data), "SIZE is smaller than the file"
if claim is not None:
    if claim in (279, 325):
        offsets = values(324 if claim == 325 else 273)[0]
        counts, where, typ = values(claim)
        assert typ == 4, "byte counts must be LONG"
        counts[-1] = size - offsets[-1]
        struct.pack_into(e + "I" * len(counts), data, where, *counts)
    else:
        typ, n, field = entries[claim]
        assert typ in (1, 7) and n > 4, "TAG must hold more than four bytes"
        value = struct.unpack_from(e + "I", data, field)[0]
        struct.pack_into(e + "I", data, field - 4, size - value)
    with open(target, "wb") as f:
        f.write(data)
        f.truncate(size)
    sys.exit(0)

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
