#!/usr/bin/env python3
"""Writes the hostile image files the readers keep being tested against into
the folder given as argument: damaged or lying headers that reach the
decoders' odd paths (loops, zero sizes, sizes the data cannot fill, layouts
nobody supports). Each is made from nothing by a few lines of bytes, so the
test knows what every file holds and asserts one outcome for each.
Run: make_hostile_files.py OUTDIR
"""
import os
import struct
import sys
import zlib

OUT = sys.argv[1]
os.makedirs(OUT, exist_ok=True)


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


# ---------------------------------------------------------------- TIFF
def tiff(tags, pixels=b"", ifd_offset=8, next_ifd=0, big_endian=False):
    """A classic TIFF with one directory of (tag, type, count, value) entries;
    a value of None for tag 273 (StripOffsets) points at the pixels."""
    e = ">" if big_endian else "<"
    tags = sorted(tags)
    ifd = struct.pack(e + "H", len(tags))
    data_offset = ifd_offset + 2 + 12 * len(tags) + 4
    for tag, typ, count, value in tags:
        if tag == 273 and value is None:
            value = data_offset
        if typ == 3 and count == 1:
            ifd += struct.pack(e + "HHIHH", tag, typ, count, value, 0)
        else:
            ifd += struct.pack(e + "HHII", tag, typ, count, value)
    ifd += struct.pack(e + "I", next_ifd)
    head = (b"MM\0*" if big_endian else b"II*\0") + struct.pack(e + "I", ifd_offset)
    head += b"\0" * (ifd_offset - len(head))
    return head + ifd + pixels


def rgb_tags(width, height, spp=3, bits=8, photometric=2, compression=1, byte_count=None, extra=()):
    size = width * height * spp * max(1, bits // 8)
    return [(256, 4, 1, width), (257, 4, 1, height), (258, 3, 1, bits), (259, 3, 1, compression),
            (262, 3, 1, photometric), (273, 4, 1, None), (277, 3, 1, spp), (278, 4, 1, height),
            (279, 4, 1, size if byte_count is None else byte_count), (284, 3, 1, 1)] + list(extra)


pixels = bytes((i * 7) & 0xFF for i in range(8 * 6 * 3))
# A well-formed 8 x 6 picture: the control that every other TIFF differs from.
write("tiff_control.tif", tiff(rgb_tags(8, 6), pixels))
write("tiff_control_be.tif", tiff(rgb_tags(8, 6), pixels, big_endian=True))
# The directory's "next" offset points back at itself.
write("tiff_ifd_loop.tif", tiff(rgb_tags(8, 6), pixels, next_ifd=8))
# Zero width; zero height.
write("tiff_zero_width.tif", tiff(rgb_tags(0, 6), pixels))
write("tiff_zero_height.tif", tiff(rgb_tags(8, 0), pixels))
# Zero samples per pixel; zero bits per sample.
write("tiff_spp0.tif", tiff(rgb_tags(8, 6, spp=0), pixels))
write("tiff_bits0.tif", tiff(rgb_tags(8, 6, bits=0), pixels))
# A compression scheme that does not exist.
write("tiff_compression_unknown.tif", tiff(rgb_tags(8, 6, compression=12345), pixels))
# A palette picture without its colour map.
write("tiff_palette_no_map.tif", tiff(rgb_tags(8, 6, spp=1, photometric=3), pixels[:48]))
# A strip that says it holds no bytes.
write("tiff_strip_empty.tif", tiff(rgb_tags(8, 6, byte_count=0), pixels))
# 20000 x 20000 RGB claimed, 144 bytes present.
write("tiff_size_lie.tif", tiff(rgb_tags(20000, 20000), pixels))
# The directory lies past the end of the file.
write("tiff_ifd_past_end.tif", b"II*\0" + struct.pack("<I", 0x7FFFFF00) + b"\0" * 32)


def two_strips(offsets):
    """The 8 x 6 picture in two strips of three rows (72 bytes each);
    `offsets(pixels_at)` gives where the directory says the strips are."""
    tags = [t for t in rgb_tags(8, 6) if t[0] not in (273, 278, 279)]
    tags += [(273, 4, 2, 0), (278, 4, 1, 3), (279, 4, 2, 0)]
    tags.sort()
    arrays_at = 8 + 2 + 12 * len(tags) + 4
    pixels_at = arrays_at + 16
    first, second = offsets(pixels_at)
    tags = [(tag, typ, count, arrays_at if tag == 273 else arrays_at + 8 if tag == 279 else value)
            for tag, typ, count, value in tags]
    return tiff(tags, struct.pack("<IIII", first, second, 72, 72) + pixels)


# Two strips side by side: the control of the two below.
write("tiff_two_strips.tif", two_strips(lambda at: (at, at + 72)))
# Both strips on the same 72 bytes: the file holds half the picture.
write("tiff_strips_overlap.tif", two_strips(lambda at: (at, at)))
# The first strip on the header and the directory.
write("tiff_strip_in_header.tif", two_strips(lambda at: (0, at + 72)))


def row_strips(order):
    """The 8 x 6 picture in six strips of one row (24 bytes each), strip i
    stored at slot order[i] of the pixel area; slots lie 26 bytes apart, so
    no two strips touch and only strips of one slot share bytes."""
    tags = [t for t in rgb_tags(8, 6) if t[0] not in (273, 278, 279)]
    tags += [(273, 4, 6, 0), (278, 4, 1, 1), (279, 4, 6, 0)]
    tags.sort()
    arrays_at = 8 + 2 + 12 * len(tags) + 4
    pixels_at = arrays_at + 48
    offsets = [pixels_at + 26 * slot for slot in order]
    area = bytearray(26 * (max(order) + 1))
    for row, slot in enumerate(order):
        area[26 * slot:26 * slot + 24] = pixels[24 * row:24 * row + 24]
    tags = [(tag, typ, count, arrays_at if tag == 273 else arrays_at + 24 if tag == 279 else value)
            for tag, typ, count, value in tags]
    return tiff(tags, struct.pack("<6I", *offsets) + struct.pack("<6I", *[24] * 6) + bytes(area))


# Six strips stored last first, apart: the file holds the whole picture,
# though no strip meets the one before it.
write("tiff_strips_reversed.tif", row_strips([5, 4, 3, 2, 1, 0]))
# The even strips on one slot, the odd ones on another: no strip shares
# bytes with the one before it, yet the file holds two rows of six.
write("tiff_strips_alternate_on_two_slots.tif", row_strips([0, 2, 0, 2, 0, 2]))


def two_tiles(offsets, tile=16):
    """A 32 x 16 picture in two tiles of 16 x 16 (768 bytes each), or one
    `tile` square covering it; `offsets(pixels_at)` gives where the
    directory says the tiles are."""
    pictured = bytes((i * 5) & 0xFF for i in range(32 * 16 * 3))
    tiles = [b"".join(pictured[(y * 32 + x0) * 3:(y * 32 + x0 + 16) * 3] for y in range(16)) for x0 in (0, 16)]
    tags = [t for t in rgb_tags(32, 16) if t[0] not in (273, 278, 279)]
    count = 2 if tile == 16 else 1
    tags += [(322, 4, 1, tile), (323, 4, 1, tile), (324, 4, count, 0), (325, 4, count, 0)]
    tags.sort()
    arrays_at = 8 + 2 + 12 * len(tags) + 4
    pixels_at = arrays_at + 16
    first, second = offsets(pixels_at)
    if count == 1:
        tags = [(tag, typ, n, first if tag == 324 else 768 * 2 if tag == 325 else value)
                for tag, typ, n, value in tags]
        return tiff(tags, b"\0" * 16 + tiles[0] + tiles[1])
    tags = [(tag, typ, n, arrays_at if tag == 324 else arrays_at + 8 if tag == 325 else value)
            for tag, typ, n, value in tags]
    return tiff(tags, struct.pack("<IIII", first, second, 768, 768) + tiles[0] + tiles[1])


# Two tiles side by side: the control of the two below.
write("tiff_tiles_control.tif", two_tiles(lambda at: (at, at + 768)))
# Both tiles on the same bytes.
write("tiff_tiles_overlap.tif", two_tiles(lambda at: (at, at)))
# One tile of 65536 x 65536 pixels (12 GB) for the whole small picture.
write("tiff_tile_huge.tif", two_tiles(lambda at: (at, 0), tile=65536))

# ---------------------------------------------------------------- JPEG
SOI, EOI = b"\xff\xd8", b"\xff\xd9"


def segment(marker, body):
    return b"\xff" + bytes([marker]) + struct.pack(">H", len(body) + 2) + body


def sof(marker, width, height, components=3, precision=8):
    body = struct.pack(">BHHB", precision, height, width, components)
    for c in range(components):
        body += bytes([c + 1, 0x11, 0])
    return segment(marker, body)


write("jpeg_soi_eoi.jpg", SOI + EOI)
write("jpeg_soi_only.jpg", SOI)
# A frame header and nothing after it.
write("jpeg_sof_no_scan.jpg", SOI + sof(0xC0, 64, 48) + EOI)
# A scan before any frame header.
write("jpeg_sos_first.jpg", SOI + segment(0xDA, bytes([1, 1, 0, 0, 63, 0])) + b"\x00" * 16 + EOI)
# 12-bit samples, which an 8-bit decoder cannot take.
write("jpeg_12bit.jpg", SOI + sof(0xC1, 64, 48, precision=12) + EOI)
# A frame of zero components.
write("jpeg_zero_components.jpg", SOI + sof(0xC0, 64, 48, components=0) + EOI)
# A segment whose length runs past the end of the file.
write("jpeg_segment_past_end.jpg", SOI + b"\xff\xe1\xff\xf0Exif\0\0" + b"\0" * 20)

# ---------------------------------------------------------------- PNG
PNG = b"\x89PNG\r\n\x1a\n"


def chunk(kind, body, crc=None):
    c = zlib.crc32(kind + body) if crc is None else crc
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", c & 0xFFFFFFFF)


def ihdr(width, height, depth=8, colour=2):
    return chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 0))


rows = b"".join(b"\0" + bytes((x * 30 + y * 40) & 0xFF for x in range(8 * 3)) for y in range(6))
write("png_control.png", PNG + ihdr(8, 6) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
# The header chunk's checksum is wrong.
write("png_bad_crc.png", PNG + chunk(b"IHDR", struct.pack(">IIBBBBB", 8, 6, 8, 2, 0, 0, 0), crc=0)
      + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
# Zero width.
write("png_zero_width.png", PNG + ihdr(0, 6) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
# 100000 x 100000 claimed, a few rows of data present.
write("png_size_lie.png", PNG + ihdr(100000, 100000) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
# No pixel data at all.
write("png_no_idat.png", PNG + ihdr(8, 6) + chunk(b"IEND", b""))
