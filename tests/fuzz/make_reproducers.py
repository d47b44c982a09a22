#!/usr/bin/env python3
"""Writes the hostile inputs that once took the program down, or made it
invent pictures or spend gigabytes, into OUTDIR/<harness>/. The fuzz replay
runs every one of them under the sanitizers, and the image, parameter and
batch tests assert what the program now does with each.
Run: make_reproducers.py OUTDIR
"""
import os
import struct
import sys
import zlib

import corpus_files
from corpus_files import write

OUT = sys.argv[1]


def folder(name):
    return corpus_files.folder(OUT, name)


# ------------------------------------------------------------------ JPEG
def segment(marker, body):
    return struct.pack(">BBH", 0xFF, marker, len(body) + 2) + body


def flat_jpeg(width, height, luminance, chrominance):
    """A baseline YCbCr JPEG of 8 x 8 blocks without subsampling whose every
    coefficient is zero: each block is one DC code and one end-of-block code
    of one-bit Huffman tables, so the tables are the only thing that varies."""
    dqt = segment(0xDB, bytes([0]) + bytes(luminance) + bytes([1]) + bytes(chrominance))
    sof = segment(0xC0, struct.pack(">BHHB", 8, height, width, 3) +
                  bytes([1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1]))
    one_code = bytes([1] + [0] * 15) + bytes([0])  # one code of length 1 for the symbol 0
    dht = segment(0xC4, bytes([0x00]) + one_code + bytes([0x10]) + one_code)
    sos = segment(0xDA, bytes([3, 1, 0x00, 2, 0x00, 3, 0x00, 0, 63, 0]))
    blocks = ((width + 7) // 8) * ((height + 7) // 8) * 3
    bits = "00" * blocks  # DC difference category 0, then end of block
    bits += "1" * (-len(bits) % 8)
    scan = bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))
    scan = scan.replace(b"\xff", b"\xff\x00")
    return b"\xff\xd8" + dqt + sof + dht + sos + scan + b"\xff\xd9"


jpeg = folder("jpeg")
luminance = [16, 11, 10, 16, 24, 40, 51, 61] * 8
chrominance = [17, 18, 24, 47, 99, 99, 99, 99] * 8
write(os.path.join(jpeg, "control-flat-64x48.jpg"), flat_jpeg(64, 48, luminance, chrominance))
# libjpeg decodes a table entry of 0 (the coefficient is simply lost); the
# encoder that copies the table divides by it.
zero = list(luminance)
zero[5] = 0
write(os.path.join(jpeg, "zero-quant-table.jpg"), flat_jpeg(64, 48, zero, chrominance))
write(os.path.join(jpeg, "zero-quant-table-chroma.jpg"), flat_jpeg(64, 48, luminance, [0] * 64))


def exif_block_of_spanning_longs(entries_wanted):
    """A little-endian EXIF block of the largest size one marker holds, whose
    IFD0 carries Make and Orientation 6 and `entries_wanted` LONG entries of
    distinct tags, each an array that spans the whole block from its first
    byte: entries may share bytes, so 64 kB claim some 26 MB of values."""
    size = 65533 - 6  # the TIFF structure after "Exif\0\0"
    tags = [t for t in range(1, 1000) if t not in (271, 274)][:entries_wanted]
    count = size // 4
    entries = [(271, 2, 8, None), (274, 3, 1, 6)] + [(t, 4, count, 0) for t in tags]
    entries.sort()
    data_at = 8 + 2 + 12 * len(entries) + 4
    ifd = struct.pack("<H", len(entries))
    for tag, typ, n, value in entries:
        if tag == 271:
            ifd += struct.pack("<HHII", tag, typ, n, data_at)
        elif typ == 3:
            ifd += struct.pack("<HHIHH", tag, typ, n, value, 0)
        else:
            ifd += struct.pack("<HHII", tag, typ, n, value)
    body = b"II*\0" + struct.pack("<I", 8) + ifd + struct.pack("<I", 0) + b"TestCam\0"
    body += bytes((i * 37) & 0xFF for i in range(size - len(body)))
    return b"Exif\0\0" + body


def with_app1(jpeg_bytes, payload):
    return jpeg_bytes[:2] + segment(0xE1, payload) + jpeg_bytes[2:]


# Found exporting a photograph whose EXIF block held 400 such entries: one
# QVariant per claimed value, the block parsed three times and laid out again
# for every entry dropped to fit, 49 s and 668 MB for one export.
write(os.path.join(jpeg, "exif-400-longs-spanning-the-block.jpg"),
      with_app1(flat_jpeg(64, 48, luminance, chrominance), exif_block_of_spanning_longs(400)))


XMP_HEADER = b"http://ns.adobe.com/xap/1.0/\0"


def xmp_packet(description):
    return (b'<?xpacket begin="\xef\xbb\xbf" id="W5M0MpCehiHzreSzNTczkc9d"?>'
            b'<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">' +
            description + b'</rdf:RDF></x:xmpmeta><?xpacket end="w"?>')


def xmp_of_quoted_children(children):
    """One rdf:Description of `children` small properties whose attribute
    values hold double quotes between single ones: written back, each quote
    becomes &quot; and the packet outgrows its marker."""
    body = b"".join(b"<e:a v='\"\"\"'/>" for _ in range(children))
    return xmp_packet(b'<rdf:Description xmlns:e="urn:e" xmlns:xmp="http://ns.adobe.com/xap/1.0/">'
                      b"<xmp:CreatorTool>Camera</xmp:CreatorTool>" + body + b"</rdf:Description>")


# Found exporting a photograph whose 61 kB XMP packet held 4,349 such
# properties: written back it needs 130 kB, and each property dropped to fit
# one marker laid the whole packet out again, 8 s for one export.
write(os.path.join(jpeg, "xmp-4349-quoted-children.jpg"),
      with_app1(flat_jpeg(64, 48, luminance, chrominance), XMP_HEADER + xmp_of_quoted_children(4349)))


def xmp_nested(depth, closed=True):
    """A packet whose description holds one property nested `depth` deep,
    closed again or left open to the end of the packet."""
    inner = b"<a>" * depth + (b"</a>" * depth if closed else b"")
    return xmp_packet(b'<rdf:Description xmlns:e="urn:e" xmlns:xmp="http://ns.adobe.com/xap/1.0/">'
                      b"<xmp:CreatorTool>Scanner</xmp:CreatorTool>" + inner + b"</rdf:Description>")


# Found exporting photographs whose XMP nests one element in another a few
# thousand deep: the XML parser, and every walk of the parsed packet, go one
# call deeper per level, and the export's stack ran out. This JPEG's packet
# of 60 kB nests 8,500 deep.
write(os.path.join(jpeg, "xmp-nested-8500-deep.jpg"),
      with_app1(flat_jpeg(64, 48, luminance, chrominance), XMP_HEADER + xmp_nested(8500)))


def xmp_nested_behind_an_entity(depth):
    """A packet of `depth` nested elements that its bytes do not show: they
    are the text of an entity of its document type declaration, referred to
    once in the description."""
    inner = b"<a>" * depth + b"</a>" * depth
    return (b'<?xpacket begin="\xef\xbb\xbf" id="W5M0MpCehiHzreSzNTczkc9d"?>'
            b'<!DOCTYPE x:xmpmeta [<!ENTITY e "' + inner + b'">]>'
            b'<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">'
            b'<rdf:Description xmlns:xmp="http://ns.adobe.com/xap/1.0/">'
            b"<xmp:CreatorTool>Scanner</xmp:CreatorTool>&e;</rdf:Description></rdf:RDF></x:xmpmeta>"
            b'<?xpacket end="w"?>')


# Found in a batch whose second photograph's 42 kB XMP packet nested 6,000
# deep behind one entity: its bytes nest nothing, the XML parser expands the
# entity, and the export's stack ran out.
write(os.path.join(jpeg, "xmp-nested-6000-deep-behind-an-entity.jpg"),
      with_app1(flat_jpeg(64, 48, luminance, chrominance), XMP_HEADER + xmp_nested_behind_an_entity(6000)))


# ------------------------------------------------------------------ TIFF
def tiff(entries, size):
    """A little-endian TIFF with one directory of (tag, type, count, value)
    entries and nothing after it but zero padding up to `size` bytes."""
    entries = sorted(entries)
    ifd = struct.pack("<H", len(entries))
    for tag, typ, count, value in entries:
        if typ == 3 and count == 1:
            ifd += struct.pack("<HHIHH", tag, typ, count, value, 0)
        else:
            ifd += struct.pack("<HHII", tag, typ, count, value)
    ifd += struct.pack("<I", 0)
    data = b"II*\0" + struct.pack("<I", 8) + ifd
    return data + b"\0" * (size - len(data))


tif = folder("tiff")
# 32808 x 9508 pixels of five 8-bit samples in one strip that starts far
# past the end of the 586-byte file: 1.5 GB of pixels from no data at all.
write(os.path.join(tif, "no-pixel-data-32808x9508.tif"), tiff([
    (256, 4, 1, 32808), (257, 4, 1, 9508), (258, 3, 1, 8), (259, 3, 1, 1), (262, 3, 1, 2),
    (273, 4, 1, 0x7FFFFF00), (277, 3, 1, 5), (278, 4, 1, 9508), (279, 4, 1, 32808 * 9508 * 5 & 0xFFFFFFFF),
    (284, 3, 1, 1), (338, 3, 1, 0)], 586))
# 4194344 x 36 pixels of five samples, LZW-compressed, whose strips all
# point at the file's own header bytes: 912 bytes for 755 MB of pixels.
write(os.path.join(tif, "no-pixel-data-4194344x36.tif"), tiff([
    (256, 4, 1, 4194344), (257, 4, 1, 36), (258, 3, 1, 8), (259, 3, 1, 5), (262, 3, 1, 2),
    (273, 4, 1, 8), (277, 3, 1, 5), (278, 4, 1, 36), (279, 4, 1, 900), (284, 3, 1, 1),
    (338, 3, 1, 0)], 912))


# Found by the TIFF fuzzer as a timeout: 6 x 3801088 pixels of five samples
# in 318 bytes. StripOffsets and StripByteCounts have the wrong counts and
# the byte counts differ, so libtiff ignores them, computes 950272 strips of
# 120 bytes, and puts every strip after the first two at offset 0: the
# file's first bytes, its header, counted 950270 times over as pixel data.
def strips_on_the_same_bytes():
    entries = [(256, 4, 1, 6), (257, 4, 1, 3801088), (258, 3, 1, 8), (259, 3, 1, 1), (262, 3, 1, 2),
               (273, 4, 2, None), (277, 3, 1, 5), (278, 4, 1, 4), (279, 4, 3, None), (284, 3, 1, 1),
               (338, 3, 1, 0)]
    data_at = 8 + 2 + 12 * len(entries) + 4
    offsets_at, counts_at = data_at, data_at + 8
    strip_at = counts_at + 12
    ifd = struct.pack("<H", len(entries))
    for tag, typ, count, value in entries:
        if tag == 273:
            value = offsets_at
        elif tag == 279:
            value = counts_at
        if typ == 3 and count == 1:
            ifd += struct.pack("<HHIHH", tag, typ, count, value, 0)
        else:
            ifd += struct.pack("<HHII", tag, typ, count, value)
    data = struct.pack("<II", strip_at, strip_at) + struct.pack("<III", 120, 60, 0)
    head = b"II*\0" + struct.pack("<I", 8) + ifd + struct.pack("<I", 0) + data
    pixels = bytes((i * 11) & 0xFF for i in range(318 - len(head)))
    return head + pixels


write(os.path.join(tif, "strips-on-the-same-bytes-6x3801088.tif"), strips_on_the_same_bytes())



def xmp_of_attributes(attributes):
    """One rdf:Description with `attributes` simple properties as attributes,
    the creator tool last."""
    attrs = b"".join(b' e:a%d="v"' % i for i in range(attributes))
    return xmp_packet(b'<rdf:Description xmlns:e="urn:e" xmlns:xmp="http://ns.adobe.com/xap/1.0/"' + attrs +
                      b' xmp:CreatorTool="Scanner"/>')


def tiff_with_xmp(width, height, packet):
    """A sound uncompressed 8-bit RGB TIFF whose XMP tag (700) holds `packet`."""
    pixels = bytes((i * 7) & 0xFF for i in range(width * height * 3))
    entries = [(256, 4, 1, width), (257, 4, 1, height), (258, 3, 1, 8), (259, 3, 1, 1), (262, 3, 1, 2),
               (273, 4, 1, None), (277, 3, 1, 3), (278, 4, 1, height), (279, 4, 1, len(pixels)), (284, 3, 1, 1),
               (700, 1, len(packet), None)]
    data_at = 8 + 2 + 12 * len(entries) + 4
    ifd = struct.pack("<H", len(entries))
    for tag, typ, count, value in entries:
        if tag == 273:
            value = data_at
        elif tag == 700:
            value = data_at + len(pixels)
        if typ == 3 and count == 1:
            ifd += struct.pack("<HHIHH", tag, typ, count, value, 0)
        else:
            ifd += struct.pack("<HHII", tag, typ, count, value)
    return b"II*\0" + struct.pack("<I", 8) + ifd + struct.pack("<I", 0) + pixels + packet


# Found exporting a scan whose 258 kB XMP packet held 20,000 attributes on
# one description: finding the creator tool among them walked the attribute
# map from its start for every attribute, 6 s for one export (506 s for
# 1.3 MB); a TIFF's XMP tag has no size bound but the file's.
write(os.path.join(tif, "xmp-20000-attributes.tif"), tiff_with_xmp(8, 6, xmp_of_attributes(20000)))


# The same in TIFF packets; the 200,000 unclosed elements overflow the
# stack inside the parser itself.
write(os.path.join(tif, "xmp-nested-6000-deep.tif"), tiff_with_xmp(8, 6, xmp_nested(6000)))
write(os.path.join(tif, "xmp-200000-unclosed.tif"), tiff_with_xmp(8, 6, b"<a>" * 200000))
write(os.path.join(tif, "xmp-nested-6000-deep-behind-an-entity.tif"),
      tiff_with_xmp(8, 6, xmp_nested_behind_an_entity(6000)))


def tiff_with_pairs(width, height, pairs):
    """A sound uncompressed 8-bit RGB TIFF that also carries SHORT tags of
    two values (tag, first, second), held in their entries."""
    pixels = bytes((i * 5) & 0xFF for i in range(width * height * 3))
    entries = [(256, 4, 1, width), (257, 4, 1, height), (258, 3, 1, 8), (259, 3, 1, 1), (262, 3, 1, 2),
               (273, 4, 1, None), (277, 3, 1, 3), (278, 4, 1, height), (279, 4, 1, len(pixels)), (284, 3, 1, 1)]
    entries += [(tag, 3, 2, (first, second)) for tag, first, second in pairs]
    entries.sort()
    data_at = 8 + 2 + 12 * len(entries) + 4
    ifd = struct.pack("<H", len(entries))
    for tag, typ, count, value in entries:
        if tag == 273:
            value = data_at
        if typ == 3 and count == 2:
            ifd += struct.pack("<HHIHH", tag, typ, count, *value)
        elif typ == 3:
            ifd += struct.pack("<HHIHH", tag, typ, count, value, 0)
        else:
            ifd += struct.pack("<HHII", tag, typ, count, value)
    return b"II*\0" + struct.pack("<I", 8) + ifd + struct.pack("<I", 0) + pixels


# Found in a batch whose first scan carried DotRange (336), as `tiffset -s
# 336 0 255` sets it: libtiff hands its two values back through two
# pointers, and copying the tag into the export with one crashed the batch.
# PageNumber, HalftoneHints and YCbCrSubsampling are handed back the same way.
write(os.path.join(tif, "dot-range-0-255.tif"), tiff_with_pairs(8, 6, [(336, 0, 255)]))
write(os.path.join(tif, "every-pair-valued-tag.tif"),
      tiff_with_pairs(8, 6, [(297, 2, 7), (321, 16, 240), (336, 3, 251), (530, 2, 2)]))


def packbits_tiff(width, height, rows_present):
    """Five 8-bit samples a pixel (read through libtiff's RGBA path), PackBits
    rows of literal runs, of which only the first `rows_present` are there;
    the strip's byte count says so, so no count lies, the data just ends."""
    row = lambda y: bytes([width * 5 - 1]) + bytes((x * 30 + y * 40 + s * 9) & 0xFF
                                                    for x in range(width) for s in range(5))
    data = b"".join(row(y) for y in range(rows_present))
    entries = [(256, 4, 1, width), (257, 4, 1, height), (258, 3, 1, 8), (259, 3, 1, 32773), (262, 3, 1, 2),
               (273, 4, 1, 0), (277, 3, 1, 5), (278, 4, 1, height), (279, 4, 1, len(data)), (284, 3, 1, 1),
               (338, 3, 1, 0)]
    head = tiff(entries, 0)
    offset = len(head)
    head = tiff([(t, ty, c, offset if t == 273 else v) for t, ty, c, v in entries], 0)
    return head + data


# A sound five-sample picture, and the same with its last rows missing:
# libtiff says "Not enough data", and a reader that goes on past that error
# delivers rows nobody stored.
write(os.path.join(tif, "five-samples-8x6.tif"), packbits_tiff(8, 6, 6))
write(os.path.join(tif, "five-samples-cut-short.tif"), packbits_tiff(8, 6, 2))

# ------------------------------------------------------------------- PNG
def chunk(kind, body, length=None):
    length = len(body) if length is None else length
    return struct.pack(">I", length) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def small_png():
    rows = b"".join(b"\0" + bytes((x * 16 + y * 8) & 0xFF for x in range(16) for _ in range(3)) for y in range(12))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 16, 12, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)))


png = folder("png")
# After the pixels, a text chunk that claims 2.1 GB in a file of 150 bytes:
# libpng allocates the claimed length before reading a byte of it.
for name, length in [("huge-text-chunk-2.1GB.png", 0x7FFFFFF0), ("huge-text-chunk-1.7GB.png", 0x65000000)]:
    write(os.path.join(png, name), small_png() + chunk(b"tEXt", b"Comment\0x", length) + chunk(b"IEND", b""))
# A compressed text chunk that inflates to 64 MB from 64 kB, beyond the
# 8 MB libpng inflates at most.
write(os.path.join(png, "text-bomb.png"),
      small_png() + chunk(b"zTXt", b"Comment\0\0" + zlib.compress(b"\0" * (64 << 20), 9)) + chunk(b"IEND", b""))


# ---------------------------------------------------------- link records
# Found by the link-record fuzzer: an output band whose channel count is the
# largest int, with alpha, overflowed the check of the row size.
records = folder("link-record")
band = bytearray(76)
struct.pack_into("<i4iiiiii", band, 0, 20, 0, 100, 0, 50, 400, 1, 4, 3, 0x7FFFFFFF)
band[40] = 1
band[41:41 + 6] = b"Out01\0"
write(os.path.join(records, "output-band-channels-int-max.bin"), bytes(band))

# ------------------------------------------------------ setting documents
def look(name, params):
    lines = "".join('        <param keyid="%d">%s</param>\n' % (key, value) for key, value in params)
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<setting set="Lumetra 6" filter="Lumetra" vxxml_version="1">\n'
            '    <languages>\n'
            '        <lang locale="en_us" name="%s" category="Hostile" desc="Out of range"/>\n'
            '    </languages>\n'
            '    <parameters>\n%s    </parameters>\n'
            '</setting>\n' % (name, lines)).encode("utf-8")


def fourcc(text):
    return struct.unpack(">i", text.encode("latin-1"))[0]


documents = folder("setting-document")
write(os.path.join(documents, "sharpen-radius-1e308.f1s"),
      look("Huge radius", [(fourcc("CFsr"), "1e308"), (fourcc("CFsa"), "100")]))
write(os.path.join(documents, "random-seed-int-max.f1s"),
      look("Last seed", [(fourcc("Lxva"), "-60"), (fourcc("Lxda"), "80"), (fourcc("RndS"), "2147483647")]))
write(os.path.join(documents, "clarity-formula-int-min.f1s"),
      look("Clarity low", [(fourcc("CFcl"), "50"), (fourcc("CCf1"), "-2147483648")]))
write(os.path.join(documents, "int-beyond-32-bits.f1s"),
      look("Wide ints", [(fourcc("RndS"), "1e300"), (fourcc("CFcl"), "-9e18")]))
# Finite but far beyond their sliders: each became an infinite float inside
# its pass and the picture came out black.
write(os.path.join(documents, "grain-strength-1e300.f1s"),
      look("Huge grain", [(fourcc("CGeg"), "true"), (fourcc("CGst"), "1e300")]))
write(os.path.join(documents, "sharpen-amount-1e300.f1s"),
      look("Huge sharpening", [(fourcc("CFsa"), "1e300")]))
# A vignette centre whose pixel position lies beyond the int range.
write(os.path.join(documents, "vignette-centre-beyond-int.f1s"),
      look("Far centre", [(fourcc("VGen"), "true"), (fourcc("Lxva"), "20"), (fourcc("Lxce"), "3e9 -3e9")]))

# Every double of the product's parameter table as NaN, and as infinity.
TABLE = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                     "params", "ParameterTable.tsv")
doubles = [fourcc(line.split("\t")[0]) for line in open(TABLE, encoding="utf-8")
           if not line.startswith("#") and line.split("\t")[2:3] == ["double"]]
write(os.path.join(documents, "every-double-nan.f1s"), look("All NaN", [(key, "nan") for key in doubles]))
write(os.path.join(documents, "every-double-infinite.f1s"), look("All infinite", [(key, "-inf") for key in doubles]))
# Five million elements that are never closed: 15 MB, under the size limit
# of a document.
write(os.path.join(documents, "five-million-unclosed.f1s"),
      b'<?xml version="1.0"?>\n<setting set="Lumetra 6" filter="Lumetra">' + b"<a>" * 5000000)
