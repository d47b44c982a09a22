#!/usr/bin/env python3
"""Builds the image-file test corpus into the folder given as argument.

Everything is made here from nothing with ImageMagick (convert), exiftool and
small byte-level writers for the files those tools will not make (hostile
headers, crafted EXIF blocks, broken ICC chunk sequences, a 200,000-byte ICC
profile). Run: make_corpus.py OUTDIR
"""
import os
import shutil
import struct
import subprocess
import sys

OUT = sys.argv[1]
os.makedirs(OUT, exist_ok=True)


def p(name):
    return os.path.join(OUT, name)


def run(*args):
    subprocess.run(list(args), check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def exif(path, *tags):
    run("exiftool", "-q", "-q", "-m", "-overwrite_original", *tags, path)


# ---------------------------------------------------------------- ICC profiles
def s15(v):
    return struct.pack(">i", int(round(v * 65536)))


def xyz(x, y, z):
    return b"XYZ " + b"\0" * 4 + s15(x) + s15(y) + s15(z)


def desc(text):
    a = text.encode("ascii") + b"\0"
    return b"desc" + b"\0" * 4 + struct.pack(">I", len(a)) + a + struct.pack(">II", 0, 0) + struct.pack(">HB", 0, 0) + b"\0" * 67


def curv_gamma(g):
    return b"curv" + b"\0" * 4 + struct.pack(">I", 1) + struct.pack(">H", int(round(g * 256)))


def curv_table(values):
    return b"curv" + b"\0" * 4 + struct.pack(">I", len(values)) + b"".join(struct.pack(">H", v) for v in values)


def icc(tags, space=b"RGB ", pad_to=None):
    """tags: list of (signature, data or signature-of-shared-tag)."""
    count = len(tags)
    offset = 128 + 4 + 12 * count
    table, blob, placed = b"", b"", {}
    for sig, data in tags:
        if isinstance(data, str):  # shares the data of another tag
            off, size = placed[data]
        else:
            while (offset + len(blob)) % 4:
                blob += b"\0"
            off, size = offset + len(blob), len(data)
            blob += data
        placed[sig] = (off, size)
        table += sig.encode() + struct.pack(">II", off, size)
    body = struct.pack(">I", count) + table + blob
    total = 128 + len(body)
    if pad_to:
        body += b"\0" * (pad_to - total)
        total = pad_to
    header = struct.pack(">I", total) + b"lcms" + struct.pack(">I", 0x02100000) + b"mntr" + space + b"XYZ "
    header += struct.pack(">6H", 2026, 1, 1, 0, 0, 0) + b"acsp" + b"APPL" + b"\0" * 4 + b"\0" * 8 + b"\0" * 8
    header += struct.pack(">I", 0) + s15(0.9642) + s15(1.0) + s15(0.8249) + b"lcms" + b"\0" * 16 + b"\0" * 28
    assert len(header) == 128
    return header + body


def rgb_profile(name, trc, pad_to=None):
    return icc([("desc", desc(name)), ("wtpt", xyz(0.9642, 1.0, 0.8249)),
                ("rXYZ", xyz(0.4361, 0.2225, 0.0139)), ("gXYZ", xyz(0.3851, 0.7169, 0.0971)),
                ("bXYZ", xyz(0.1431, 0.0606, 0.7141)), ("gTRC", trc), ("rTRC", "gTRC"), ("bTRC", "gTRC")],
               pad_to=pad_to)


def write(name, data):
    with open(p(name), "wb") as f:
        f.write(data)


# Gamma 2.2 as a 2.2 power table large enough that the whole profile is
# 200,000 bytes: four APP2 chunks in a JPEG.
n = (200000 - 2000) // 2
big = rgb_profile("Big Test RGB", curv_table([int(round(65535 * (i / (n - 1)) ** 2.2)) for i in range(n)]),
                  pad_to=200000)
assert len(big) == 200000
write("big.icc", big)
write("gamma18.icc", rgb_profile("ProPhoto-like test", curv_gamma(1.8)))
write("srgb-named.icc", rgb_profile("sRGB IEC61966-2.1 test", curv_gamma(2.2)))
write("adobe-named.icc", rgb_profile("Adobe RGB (1998)", curv_gamma(2.2)))
write("p3-named.icc", rgb_profile("Display P3", curv_gamma(2.2)))
# Not a power law: a hard step in the middle.
write("table.icc", rgb_profile("Stepped", curv_table([0] * 128 + [65535] * 128)))
# Grey profile: no green curve.
write("gray.icc", icc([("desc", desc("Gray test")), ("wtpt", xyz(0.9642, 1.0, 0.8249)), ("kTRC", curv_gamma(2.2))],
                      space=b"GRAY"))

# ---------------------------------------------------------------- JPEG files
run("convert", "-size", "240x160", "-seed", "7", "plasma:fractal", "-quality", "90", p("src.jpg"))
# Asymmetric marks to follow orientation: red top-left, blue bottom-right.
run("convert", "-size", "60x40", "xc:white", "-fill", "red", "-draw", "rectangle 0,0 14,9", "-fill", "blue",
    "-draw", "rectangle 45,30 59,39", "-quality", "95", p("orient_base.jpg"))
for o in range(1, 9):
    shutil.copy(p("orient_base.jpg"), p("orient%d.jpg" % o))
    exif(p("orient%d.jpg" % o), "-n", "-Orientation=%d" % o)
    # What an independent tool makes of it upright.
    run("convert", p("orient%d.jpg" % o), "-auto-orient", p("orient%d_upright.png" % o))

shutil.copy(p("src.jpg"), p("colorspace2.jpg"))
exif(p("colorspace2.jpg"), "-n", "-ExifIFD:ColorSpace=2")
shutil.copy(p("src.jpg"), p("adobe_dcf.jpg"))
exif(p("adobe_dcf.jpg"), "-n", "-ExifIFD:ColorSpace=65535", "-InteropIndex=R03")
shutil.copy(p("src.jpg"), p("colorspace65535.jpg"))
exif(p("colorspace65535.jpg"), "-n", "-ExifIFD:ColorSpace=65535")

thumb = p("thumb_tmp.jpg")
run("convert", "-size", "32x24", "xc:gray", thumb)
shutil.copy(p("src.jpg"), p("meta.jpg"))
exif(p("meta.jpg"), "-Make=TestCam", "-Model=X100 Mark II", "-Artist=A. Photographer", "-Copyright=(c) 2026 Test",
     "-ImageDescription=Harbour at dawn", "-DateTimeOriginal=2026:01:02 03:04:05", "-CreateDate=2026:01:02 03:04:05",
     "-ExposureTime=1/125", "-FNumber=5.6", "-ISO=200", "-FocalLength=35", "-ExifVersion=0232",
     "-UserComment=undefined comment", "-ExifIFD:ColorSpace=1", "-LensModel=Test 35mm F1.4",
     "-GPSLatitude=48.8566", "-GPSLatitudeRef=N", "-GPSLongitude=2.3522", "-GPSLongitudeRef=E",
     "-GPSAltitude=35.5", "-GPSAltitudeRef=0", "-GPSMapDatum=WGS-84", "-GPSDateStamp=2026:01:02",
     "-GPSTimeStamp=03:04:05", "-InteropIndex=R98", "-ThumbnailImage<=" + thumb,
     "-XMP-dc:Title=Café Über Straße", "-XMP-xmp:CreatorTool=Some Camera Firmware 1.0", "-n", "-Orientation=6")
os.remove(thumb)

# XMP variants, written as raw APP1 markers after SOI.
XMP_HEADER = b"http://ns.adobe.com/xap/1.0/\0"


def insert_after_soi(src, markers, out):
    with open(p(src), "rb") as f:
        data = f.read()
    blob = b"".join(b"\xff" + bytes([code]) + struct.pack(">H", len(payload) + 2) + payload for code, payload in markers)
    write(out, data[:2] + blob + data[2:])


xmp_attr = ('<?xpacket begin="\ufeff" id="W5M0MpCehiHzreSzNTczkc9d"?><x:xmpmeta xmlns:x="adobe:ns:meta/">'
            '<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description rdf:about="" '
            'xmlns:xmp="http://ns.adobe.com/xap/1.0/" xmp:CreatorTool="Old Tool" xmp:Rating="3"/></rdf:RDF>'
            '</x:xmpmeta><?xpacket end="w"?>')
xmp_elem = ('<?xpacket begin="\ufeff" id="W5M0MpCehiHzreSzNTczkc9d"?><x:xmpmeta xmlns:x="adobe:ns:meta/">'
            '<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description rdf:about="" '
            'xmlns:xmp="http://ns.adobe.com/xap/1.0/" xmlns:dc="http://purl.org/dc/elements/1.1/">'
            '<xmp:CreatorTool>Old Tool</xmp:CreatorTool><dc:title><rdf:Alt><rdf:li xml:lang="x-default">'
            'Ærøskøbing café</rdf:li></rdf:Alt></dc:title></rdf:Description></rdf:RDF></x:xmpmeta>'
            '<?xpacket end="w"?>')
xmp_none = ('<?xpacket begin="" id="W5M0MpCehiHzreSzNTczkc9d"?><x:xmpmeta xmlns:x="adobe:ns:meta/">'
            '<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description rdf:about="" '
            'xmlns:xmp="http://ns.adobe.com/xap/1.0/" xmp:Rating="5"/></rdf:RDF></x:xmpmeta><?xpacket end="w"?>')
xmp_bad = '<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF><rdf:Description xmp:CreatorTool="Old"></rdf:RDF>'
for name, text in [("xmp_attr.jpg", xmp_attr), ("xmp_elem.jpg", xmp_elem), ("xmp_none.jpg", xmp_none),
                   ("xmp_bad.jpg", xmp_bad)]:
    insert_after_soi("src.jpg", [(0xE1, XMP_HEADER + text.encode("utf-8"))], name)

shutil.copy(p("src.jpg"), p("icc_big.jpg"))
exif(p("icc_big.jpg"), "-ICC_Profile<=" + p("big.icc"))
shutil.copy(p("src.jpg"), p("icc_gray.jpg"))
exif(p("icc_gray.jpg"), "-ICC_Profile<=" + p("gray.icc"))
shutil.copy(p("src.jpg"), p("icc_g18.jpg"))
exif(p("icc_g18.jpg"), "-ICC_Profile<=" + p("gamma18.icc"))

run("convert", p("src.jpg"), "-colorspace", "Gray", p("grey.jpg"))
run("convert", p("src.jpg"), "-colorspace", "CMYK", p("cmyk.jpg"))
run("convert", "-size", "1000x750", "-seed", "3", "plasma:fractal", "-quality", "85", p("large.jpg"))


# Broken ICC chunk sets: (sequence, count) per chunk.
def icc_chunks(layout, payload=b"\x01" * 100):
    return [(0xE2, b"ICC_PROFILE\0" + bytes([seq, cnt]) + payload) for seq, cnt in layout]


for name, layout in [("icc_mismatch.jpg", [(1, 2), (2, 3)]), ("icc_dup.jpg", [(1, 2), (1, 2)]),
                   ("icc_missing.jpg", [(1, 3), (3, 3)]), ("icc_zero.jpg", [(0, 1)]),
                   ("icc_over.jpg", [(3, 2), (1, 2)])]:
    insert_after_soi("src.jpg", icc_chunks(layout), name)


# Crafted EXIF blocks with offsets and counts pointing everywhere.
def exif_block(entries, ifd0=8, little=True, extra=b""):
    e = "<" if little else ">"
    body = (b"II*\0" if little else b"MM\0*") + struct.pack(e + "I", ifd0)
    body += struct.pack(e + "H", len(entries))
    for tag, typ, count, value in entries:
        body += struct.pack(e + "HHI", tag, typ, count) + (value if isinstance(value, bytes) else struct.pack(e + "I", value))
    body += struct.pack(e + "I", 0) + extra
    return b"Exif\0\0" + body


hostile_exif = {
    "exif_overflow.jpg": exif_block([(274, 3, 1, struct.pack("<HH", 6, 0)), (270, 2, 0xFFFFFFF0, 0xFFFFFFF0),
                                     (305, 2, 20, 60000), (282, 5, 1, 0xFFFFFFFC), (283, 5, 0x20000000, 16),
                                     (34665, 4, 1, 0xFFFF0000), (34853, 4, 1, 9)], extra=b"\0" * 64),
    "exif_ifd0_out.jpg": exif_block([(274, 3, 1, 6)], ifd0=0xFFFFFFF8, extra=b"\0" * 32),
    "exif_count_huge.jpg": exif_block([(0x0112, 3, 0xFFFFFFFF, 8), (0x9000, 7, 0xFFFFFFFF, 8)], extra=b"\0" * 32),
    "exif_loop.jpg": exif_block([(274, 3, 1, 3), (34665, 4, 1, 8), (34853, 4, 1, 8)], extra=b"\0" * 32),
    "exif_short.jpg": b"Exif\0\0II*\0\x08\0\0\0\x05\0",
    "exif_nosig.jpg": b"Exif\0\0" + b"XX" * 30,
}
for name, block in hostile_exif.items():
    insert_after_soi("src.jpg", [(0xE1, block)], name)


def patch_sof(src, out, width=None, height=None):
    with open(p(src), "rb") as f:
        data = bytearray(f.read())
    i = 2
    while i < len(data):
        marker = data[i + 1]
        length = struct.unpack(">H", data[i + 2:i + 4])[0]
        if marker in (0xC0, 0xC1, 0xC2):
            if height is not None:
                data[i + 5:i + 7] = struct.pack(">H", height)
            if width is not None:
                data[i + 7:i + 9] = struct.pack(">H", width)
            break
        i += 2 + length
    write(out, bytes(data))


patch_sof("src.jpg", "huge.jpg", 65000, 65000)
run("convert", p("src.jpg"), "-interlace", "JPEG", p("progressive.jpg"))
patch_sof("progressive.jpg", "huge_progressive.jpg", 30000, 30000)
patch_sof("src.jpg", "zero_height.jpg", height=0)
with open(p("large.jpg"), "rb") as f:
    jpeg = f.read()
write("truncated.jpg", jpeg[: len(jpeg) // 2])
write("truncated_header.jpg", jpeg[:120])
write("empty.jpg", b"")
# A header that claims 60000 x 60000 pixels over about 100 KB of data.
run("convert", "-size", "380x380", "-seed", "5", "plasma:fractal", "-quality", "95", p("forged_base.jpg"))
patch_sof("forged_base.jpg", "forged_60000.jpg", 60000, 60000)
patch_sof("forged_base.jpg", "forged_20000.jpg", 20000, 20000)  # a size the readers would allocate


def scan_start(data):
    i = 2
    while data[i + 1] != 0xDA:
        i += 2 + struct.unpack(">H", data[i + 2:i + 4])[0]
    return i + 2 + struct.unpack(">H", data[i + 2:i + 4])[0]


# Damage in the middle of the compressed data: a stray restart marker, which
# libjpeg reports as "premature end of data segment"; and, harmless, stray
# bytes before the end marker, as many cameras write.
start = scan_start(jpeg)
middle = start + (len(jpeg) - start) // 2
while jpeg[middle - 1] == 0xFF:
    middle += 1
write("corrupt_scan.jpg", jpeg[:middle] + b"\xff\xd3" + jpeg[middle:])
write("extraneous_bytes.jpg", jpeg[:-2] + b"\x00\x00\x00" + jpeg[-2:])
write("garbage.jpg", b"This is not a JPEG file at all." * 20)

# ---------------------------------------------------------------- TIFF files
run("convert", p("src.jpg"), "-depth", "8", "-compress", "none", p("rgb8.tif"))
run("convert", p("src.jpg"), "-depth", "16", "-compress", "none", p("rgb16.tif"))
run("convert", p("src.jpg"), "-depth", "8", "-compress", "lzw", p("rgb8_lzw.tif"))
run("convert", p("src.jpg"), "-alpha", "set", "-channel", "A", "-evaluate", "set", "50%", "+channel", "-depth", "8",
    p("rgba8.tif"))
run("convert", p("src.jpg"), "-alpha", "set", "-depth", "16", p("rgba16.tif"))
run("convert", p("src.jpg"), "-define", "tiff:tile-geometry=32x32", p("tiled.tif"))
run("convert", p("src.jpg"), "-interlace", "plane", p("planar.tif"))
run("convert", p("src.jpg"), "-colorspace", "Gray", p("grey.tif"))
run("convert", "-size", "2400x1600", "-seed", "5", "plasma:fractal", "-depth", "16", p("big16.tif"))
shutil.copy(p("rgb8.tif"), p("orient6.tif"))
exif(p("orient6.tif"), "-n", "-Orientation=6")
shutil.copy(p("rgb8.tif"), p("meta.tif"))
exif(p("meta.tif"), "-Make=TestCam", "-Model=X100 Mark II", "-Artist=A. Photographer", "-Copyright=(c) 2026 Test",
     "-ImageDescription=Harbour at dawn", "-DateTimeOriginal=2026:01:02 03:04:05", "-ExposureTime=1/125",
     "-FNumber=5.6", "-ISO=200", "-FocalLength=35", "-LensModel=Test 35mm F1.4", "-GPSLatitude=48.8566",
     "-GPSLatitudeRef=N", "-GPSLongitude=2.3522", "-GPSLongitudeRef=E", "-GPSAltitude=35.5",
     "-XMP-dc:Title=Café Über Straße", "-XMP-xmp:CreatorTool=Old Tool", "-XResolution=300", "-YResolution=300",
     "-ResolutionUnit=inches", "-ICC_Profile<=" + p("gamma18.icc"))
shutil.copy(p("rgb8.tif"), p("icc_gray.tif"))
exif(p("icc_gray.tif"), "-ICC_Profile<=" + p("gray.icc"))


# Minimal uncompressed TIFF writer for layouts the tools will not make.
def tiff(name, width, height, spp, bits, photometric=2, pixels=None, strip_offset=None, extra_tags=()):
    bps = bits // 8 if bits >= 8 else 1
    if pixels is None:
        pixels = bytes((i * 7) & 0xFF for i in range(width * height * spp * bps))
    tags = [(256, 4, 1, width), (257, 4, 1, height), (258, 3, 1, bits), (259, 3, 1, 1), (262, 3, 1, photometric),
            (273, 4, 1, 0), (277, 3, 1, spp), (278, 4, 1, height), (279, 4, 1, len(pixels)), (284, 3, 1, 1)]
    tags += list(extra_tags)
    tags.sort()
    ifd_size = 2 + 12 * len(tags) + 4
    data_offset = 8 + ifd_size
    out = b"II*\0" + struct.pack("<I", 8) + struct.pack("<H", len(tags))
    for tag, typ, count, value in tags:
        if tag == 273:
            value = strip_offset if strip_offset is not None else data_offset
        if typ == 3 and count == 1:
            out += struct.pack("<HHIHH", tag, typ, count, value, 0)
        else:
            out += struct.pack("<HHII", tag, typ, count, value)
    out += struct.pack("<I", 0) + pixels
    write(name, out)


tiff("spp5.tif", 16, 12, 5, 8, extra_tags=[(338, 3, 1, 2)])
# The same 6 x 4 picture in every orientation through both TIFF read paths:
# three samples (scanlines) and five (libtiff's RGBA reader).
for o in range(1, 9):
    rgb = [(x * 40, y * 60, 200 - x * 30) for y in range(4) for x in range(6)]
    tiff("rgb3_orient%d.tif" % o, 6, 4, 3, 8, pixels=bytes(v for px in rgb for v in px),
         extra_tags=[(274, 3, 1, o)])
    tiff("spp5_orient%d.tif" % o, 6, 4, 5, 8, pixels=bytes(v for px in rgb for v in px + (255, 9)),
         extra_tags=[(274, 3, 1, o), (338, 3, 1, 2)])
tiff("bits12.tif", 16, 12, 3, 12, pixels=b"\0" * (16 * 12 * 3 * 2))
tiff("rgb_spp2.tif", 16, 12, 2, 8)
tiff("huge.tif", 1000000, 1000000, 3, 8, pixels=b"\0" * 64)
tiff("wide.tif", 40000, 40000, 3, 16, pixels=b"\0" * 64)
tiff("bad_strip.tif", 16, 12, 3, 8, strip_offset=0x7FFFFFF0)
# Samples that are not unsigned integers: half floats (an 8 x 8 grey of
# 0.5), signed 8- and 16-bit integers, untyped bytes; 32-bit floats; and a
# half float through libtiff's RGBA reader (five samples).
tiff("half_float.tif", 8, 8, 3, 16, pixels=struct.pack("<H", 0x3800) * (8 * 8 * 3), extra_tags=[(339, 3, 1, 3)])
tiff("signed16.tif", 8, 8, 3, 16, extra_tags=[(339, 3, 1, 2)])
tiff("signed8.tif", 8, 8, 3, 8, extra_tags=[(339, 3, 1, 2)])
tiff("untyped8.tif", 8, 8, 3, 8, extra_tags=[(339, 3, 1, 4)])
tiff("float32.tif", 8, 8, 3, 32, pixels=struct.pack("<f", 0.5) * (8 * 8 * 3), extra_tags=[(339, 3, 1, 3)])
tiff("half_float_spp5.tif", 8, 8, 5, 16, pixels=struct.pack("<H", 0x3800) * (8 * 8 * 5),
     extra_tags=[(338, 3, 1, 2), (339, 3, 1, 3)])
tiff("unsigned16.tif", 8, 8, 3, 16, extra_tags=[(339, 3, 1, 1)])  # the same layout, said outright
with open(p("rgb8.tif"), "rb") as f:
    t = f.read()
write("truncated.tif", t[: len(t) // 2])  # its directory comes last: cut off
tiff("truncated_data.tif", 40, 30, 3, 8)
with open(p("truncated_data.tif"), "rb") as f:
    td = f.read()
write("truncated_data.tif", td[: len(td) - 1000])  # directory first, pixels cut
write("truncated_ifd.tif", t[:6])
write("garbage.tif", b"II*\0" + b"\xff" * 100)

# Tiled files beside the same pictures in strips: 100 x 70, so the last
# column and row of tiles reach past the picture. tiffcp makes 32 x 16 tiles
# (uncompressed, LZW, Deflate, separate planes), ImageMagick 48 x 32.
run("convert", "-size", "100x70", "-seed", "11", "plasma:fractal", "-depth", "8", "-compress", "none",
    p("strips8.tif"))
run("convert", "-size", "100x70", "-seed", "11", "plasma:fractal", "-depth", "16", "-compress", "none",
    p("strips16.tif"))
run("convert", p("strips8.tif"), "-alpha", "set", "-channel", "A", "-fx", "i/w", "+channel", "-depth", "8",
    "-compress", "none", p("strips_rgba8.tif"))
run("convert", p("strips16.tif"), "-alpha", "set", "-channel", "A", "-fx", "j/h", "+channel", "-depth", "16",
    "-compress", "none", p("strips_rgba16.tif"))
for name, options in [("tiles8.tif", ["-c", "none"]), ("tiles8_lzw.tif", ["-c", "lzw"]),
                      ("tiles8_planar.tif", ["-c", "none", "-p", "separate"])]:
    run("tiffcp", *options, "-t", "-w", "32", "-l", "16", p("strips8.tif"), p(name))
for name, source in [("tiles16_zip.tif", "strips16.tif"), ("tiles_rgba8.tif", "strips_rgba8.tif"),
                     ("tiles_rgba16.tif", "strips_rgba16.tif")]:
    run("tiffcp", "-c", "zip", "-t", "-w", "32", "-l", "16", p(source), p(name))
run("convert", p("strips16.tif"), "-define", "tiff:tile-geometry=48x32", "-compress", "none", p("tiles16_im.tif"))
# Five samples a pixel in tiles, which libtiff's RGBA reader refuses when it
# reads through callbacks instead of a memory map, as ours does.
for name, compression in [("tiles_spp5.tif", "none"), ("tiles_spp5_lzw.tif", "lzw")]:
    run("tiffcp", "-c", compression, "-t", "-w", "16", "-l", "16", p("spp5.tif"), p(name))
# Large enough (2.2 megapixels) for a read to ask whether to stop.
run("convert", "-size", "2000x1100", "gradient:red-blue", "-depth", "8", "-compress", "none", p("big_strips.tif"))
run("tiffcp", "-c", "zip", "-t", "-w", "256", "-l", "256", p("big_strips.tif"), p("big_tiles.tif"))
os.remove(p("big_strips.tif"))
shutil.copy(p("tiles8.tif"), p("tiles8_orient6.tif"))
exif(p("tiles8_orient6.tif"), "-n", "-Orientation=6")
shutil.copy(p("strips8.tif"), p("strips8_orient6.tif"))
exif(p("strips8_orient6.tif"), "-n", "-Orientation=6")

# ---------------------------------------------------------------- PNG files
run("convert", p("src.jpg"), "png24:" + p("rgb.png"))
run("convert", p("src.jpg"), "-alpha", "set", "-channel", "A", "-evaluate", "set", "40%", "+channel",
    "png32:" + p("rgba.png"))
run("convert", p("src.jpg"), "-colors", "16", "png8:" + p("palette.png"))
run("convert", p("src.jpg"), "-colorspace", "Gray", "-depth", "8", p("grey.png"))
run("convert", p("src.jpg"), "-depth", "16", "png48:" + p("rgb16.png"))
with open(p("rgb.png"), "rb") as f:
    png = f.read()
write("truncated.png", png[: len(png) // 2])

with open(p("stamp"), "w") as f:
    f.write("done\n")
