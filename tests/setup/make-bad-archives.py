#!/usr/bin/env python3
"""Writes zip archives the installer must refuse before it writes anything,
each raw, header by header, so that every field can be what a damaged or
crafted archive holds.

Usage: make-bad-archives.py OUT_DIR
"""
import os
import struct
import sys
import zlib


def archive(path, entries, counted=None, zip64_end=False):
    """entries: dicts with name, data, and optional mode (Unix, with type),
    header (index of the entry whose local header this one's directory
    record points at), crc, size (declared unpacked size)."""
    body = b""
    offsets = []
    records = []
    for e in entries:
        name = e["name"].encode()
        packer = zlib.compressobj(9, zlib.DEFLATED, -15)
        packed = packer.compress(e["data"]) + packer.flush()
        crc = e.get("crc", zlib.crc32(e["data"]) & 0xFFFFFFFF)
        size = e.get("size", len(e["data"]))
        if "header" in e:
            offset = offsets[e["header"]]
            crc, packed_size, size = records[e["header"]][1:4]
        else:
            offset = len(body)
            packed_size = len(packed)
            extra, sizes = b"", (packed_size, size)
            if e.get("zip64"):
                # The sizes in a Zip64 extra field, the header's own fields all ones.
                extra, sizes = struct.pack("<HHQQ", 1, 16, size, packed_size), (0xFFFFFFFF, 0xFFFFFFFF)
            body += struct.pack("<IHHHHHIIIHH", 0x04034B50, 45 if extra else 20, 0, 8, 0, 0x21, crc, sizes[0],
                                sizes[1], len(name), len(extra)) + name + extra + packed
        offsets.append(offset)
        records.append((name, crc, packed_size, size, offset, e.get("mode", 0o100644), e.get("zip64", False)))
    directory = b""
    for name, crc, packed_size, size, offset, mode, zip64 in records:
        extra = struct.pack("<HHQQ", 1, 16, size, packed_size) if zip64 else b""
        if zip64:
            packed_size = size = 0xFFFFFFFF
        directory += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, (3 << 8) | 20, 20, 0, 8, 0, 0x21, crc,
                                 packed_size, size, len(name), len(extra), 0, 0, 0, (mode << 16) & 0xFFFFFFFF,
                                 offset) + name + extra
    count = len(records) if counted is None else counted
    tail = b""
    if zip64_end:
        # A Zip64 end record and its locator before the classic end record,
        # which holds the same, valid, numbers.
        at = len(body) + len(directory)
        tail = struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, 45, 45, 0, 0, count, count, len(directory), len(body))
        tail += struct.pack("<IIQI", 0x07064B50, 0, at, 1)
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, count, count, len(directory), len(body), 0)
    with open(path, "wb") as f:
        f.write(body + directory + tail + end)


out = sys.argv[1]
os.makedirs(out, exist_ok=True)
doc = b'<?xml version="1.0" encoding="UTF-8"?>\n<setting set="Lumetra 6" filter="Grain"/>\n'
good = {"name": "Grain/Fine.f1s", "data": doc}
archive(os.path.join(out, "good.zip"), [good, {"name": "Grain/Coarse.f1s", "data": doc * 3}])
archive(os.path.join(out, "dotdot.zip"), [good, {"name": "../outside.f1s", "data": doc}])
archive(os.path.join(out, "absolute.zip"), [good, {"name": "/tmp/absolute-from-zip", "data": doc}])
archive(os.path.join(out, "folder.zip"), [good, {"name": "Grain/", "data": b"", "mode": 0o040755}])
archive(os.path.join(out, "link.zip"), [good, {"name": "Grain/link.f1s", "data": b"/etc/passwd", "mode": 0o120777}])
archive(os.path.join(out, "below-link.zip"),
        [good, {"name": "Tone", "data": b"/etc", "mode": 0o120777}, {"name": "Tone/passwd", "data": doc}])
archive(os.path.join(out, "twice.zip"), [good, {"name": "Grain/Fine.f1s", "data": doc * 2}])
archive(os.path.join(out, "crc.zip"), [good, {"name": "Grain/Bad.f1s", "data": doc, "crc": 0x12345678}])
archive(os.path.join(out, "size.zip"), [good, {"name": "Grain/Short.f1s", "data": doc * 4, "size": 1000}])
# Many directory records on one block of data: a small archive that
# would unpack to many times its size.
blob = {"name": "Grain/a.f1s", "data": doc * 2000}
archive(os.path.join(out, "overlap.zip"), [blob] + [{"name": "Grain/%s.f1s" % c, "data": b"", "header": 0}
                                                      for c in "bcdefgh"])
# 64 MiB of one byte: packed a thousand times smaller.
archive(os.path.join(out, "bomb.zip"), [good, {"name": "Grain/Huge.f1s", "data": b"\0" * (64 << 20)}])
# An end record that counts more entries than the directory lists.
archive(os.path.join(out, "count.zip"), [good, {"name": "Grain/Coarse.f1s", "data": doc}], counted=3)
# An end record that counts fewer entries than the directory lists: the
# rest would be left out without a word.
archive(os.path.join(out, "fewer.zip"), [good, {"name": "Grain/Coarse.f1s", "data": doc}], counted=1)
# A deflate stream four documents long, declared (size and checksum) as its first one.
archive(os.path.join(out, "longer.zip"),
        [good, {"name": "Grain/Long.f1s", "data": doc * 4, "size": len(doc), "crc": zlib.crc32(doc) & 0xFFFFFFFF}])
# A name that a NUL cuts short of the part that leaves the folder.
archive(os.path.join(out, "nul.zip"), [good, {"name": "Grain/ok.f1s\0/../../escaped", "data": doc}])
# A name part no file system takes.
archive(os.path.join(out, "long-name.zip"), [good, {"name": "Grain/" + "x" * 252 + ".f1s", "data": doc}])
archive(os.path.join(out, "zip64.zip"), [good, {"name": "Grain/Big.f1s", "data": doc, "zip64": True}])
# Plain entries, but a Zip64 end record that minizip reads the directory from.
archive(os.path.join(out, "zip64-end.zip"), [good, {"name": "Grain/Coarse.f1s", "data": doc}], zip64_end=True)
# 64 entries of exactly 1 MiB of zeros: each within the rule for one
# entry, the whole a thousand times its packed size.
archive(os.path.join(out, "many.zip"), [{"name": "Grain/%02d.f1s" % i, "data": b"\0" * (1 << 20)} for i in range(64)])
