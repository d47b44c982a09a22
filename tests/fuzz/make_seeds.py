#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz harnesses into OUTDIR/<harness>/:
small well-formed inputs of every kind each reader meets, made here from
nothing (ImageMagick for the pictures, Python for the rest), and the damaged
image files the image tests use. Run: make_seeds.py OUTDIR
"""
import glob
import os
import shutil
import struct
import subprocess
import sys
import tempfile

import corpus_files
from corpus_files import write

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
OUT = sys.argv[1]


def folder(name):
    return corpus_files.folder(OUT, name)


def convert(*args):
    subprocess.run(["convert", *args], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


# ------------------------------------------------------------ pictures
# A small gradient with detail; every variant is a few hundred bytes to a
# few kB, so the fuzzers spend their time in the readers, not in copying.
jpeg, tiff, png = folder("jpeg"), folder("tiff"), folder("png")
source = ["-size", "24x16", "gradient:red-blue", "(", "-size", "24x16", "pattern:checkerboard", ")",
          "-compose", "multiply", "-composite"]
for name, options in [("baseline", ["-quality", "85"]), ("quality100", ["-quality", "100"]),
                      ("progressive", ["-interlace", "JPEG"]), ("grey", ["-colorspace", "Gray"]),
                      ("cmyk", ["-colorspace", "CMYK"]), ("subsampled", ["-sampling-factor", "2x2"]),
                      ("restart", ["-define", "jpeg:restart-interval=1"]),
                      ("comment", ["-set", "comment", "Lumetra seed"])]:
    convert(*source, *options, "-strip" if name != "comment" else "+repage", os.path.join(jpeg, name + ".jpg"))
for name, options in [("none", ["-compress", "None"]), ("lzw", ["-compress", "LZW"]), ("zip", ["-compress", "Zip"]),
                      ("packbits", ["-compress", "RLE"]), ("16bit", ["-depth", "16", "-compress", "None"]),
                      ("alpha", ["-alpha", "set", "-compress", "None"]), ("planar", ["-interlace", "Plane"]),
                      ("tiled", ["-define", "tiff:tile-geometry=16x16"]), ("grey", ["-colorspace", "Gray"]),
                      ("cmyk", ["-colorspace", "CMYK"]), ("rotated", ["-orient", "RightTop"]),
                      ("bigendian", ["-endian", "MSB"])]:
    convert(*source, *options, os.path.join(tiff, name + ".tif"))
for name, options in [("rgb", []), ("palette", ["-colors", "8", "PNG8:"]), ("grey", ["-colorspace", "Gray"]),
                      ("alpha", ["-alpha", "set", "-channel", "A", "-evaluate", "set", "50%", "+channel"]),
                      ("16bit", ["-depth", "16"]), ("interlaced", ["-interlace", "PNG"]),
                      ("text", ["-set", "comment", "Lumetra seed"])]:
    target = os.path.join(png, name + ".png")
    if options and options[-1].endswith(":"):
        convert(*source, *options[:-1], options[-1] + target)
    else:
        convert(*source, *options, target)

# The damaged files of the image tests, each to the reader of its kind.
with tempfile.TemporaryDirectory() as scratch:
    subprocess.run([sys.executable, os.path.join(ROOT, "tests", "imageio", "make_hostile_files.py"), scratch],
                   check=True)
    for path in sorted(glob.glob(os.path.join(scratch, "*"))):
        name = os.path.basename(path)
        kind = {"jpeg": jpeg, "tiff": tiff, "png": png}.get(name.split("_", 1)[0])
        if kind:
            shutil.copy(path, os.path.join(kind, "damaged-" + name))

# ------------------------------------------------------ setting documents
looks = folder("setting-document")
for path in sorted(glob.glob(os.path.join(ROOT, "examples", "looks", "*.f1s"))):
    shutil.copy(path, looks)
write(os.path.join(looks, "every-type.f1s"), b"""<?xml version="1.0" encoding="UTF-8"?>
<setting set="Lumetra 6" filter="Lumetra" vxxml_version="1">
    <languages>
        <lang locale="en_us" name="Seed" category="Fuzz" desc="One of each&#10;type"/>
        <lang locale="ja_jp" name="\xe7\xa8\xae" category="\xe8\xa9\xa6" desc=""/>
    </languages>
    <parameters>
        <param keyid="1128752487">true</param>
        <param keyid="1181306191">1815372646</param>
        <param keyid="1382966355">7</param>
        <param keyid="1128690546">2.5</param>
        <param keyid="1128686444">30</param>
        <!--<param keyid="1">commented</param>-->
    </parameters>
</setting>
""")

# -------------------------------------------------------------- manifest
manifest = folder("manifest")
write(os.path.join(manifest, "two-entries.xml"), b"""<?xml version="1.0" encoding="UTF-8"?>
<en-us>
  <s cat="Black &amp; White" set="Classic Pan 400" path="/Black &amp; White/Classic Pan 400.f1s" desc="Grain"/>
  <s cat="Mine" set="Warm" path="/Mine/Warm.f1s" desc="" user="YES"/>
  <s cat="Recently Used" set="Warm 1" path="/Recently Used/Warm 1.f1s" recent="YES"/>
</en-us>
""")
write(os.path.join(manifest, "other-language.xml"), b'<?xml version="1.0"?>\n<ja-jp><s cat="a" set="b" path="/a/b.f1s"/></ja-jp>\n')
write(os.path.join(manifest, "empty.xml"), b'<?xml version="1.0"?>\n<en-us/>\n')

# ---------------------------------------------------------- link records
records = folder("link-record")
with tempfile.TemporaryDirectory() as scratch:
    stream = os.path.join(scratch, "records")
    subprocess.run([sys.executable, os.path.join(ROOT, "tests", "ipc", "link_records.py"), "encode", stream],
                   check=True)
    data = open(stream, "rb").read()
    offset = 0
    while offset + 4 <= len(data):
        (length,) = struct.unpack_from("<I", data, offset)
        record = data[offset + 4:offset + 4 + length]
        (selector,) = struct.unpack_from("<i", record, 0)
        write(os.path.join(records, "selector-%02d.bin" % selector), record)
        offset += 4 + length


# -------------------------------------------------------- parameter blobs
def record(key, kind, value):
    return struct.pack("<iIB", key, len(value), kind) + value


def fourcc(text):
    return struct.unpack(">i", text.encode("latin-1"))[0]


blobs = folder("parameter-blob")
write(os.path.join(blobs, "every-type.bin"), b"".join(sorted([
    record(fourcc("CGeg"), 3, struct.pack("<i", 1)),
    record(fourcc("RndS"), 2, struct.pack("<i", 7)),
    record(fourcc("CFsr"), 1, struct.pack("<d", 2.5)),
    record(fourcc("SEna"), 0, "Warm \u00e9".encode("utf-8") + b"\0"),
], key=lambda r: struct.unpack_from("<i", r, 0)[0])))
write(os.path.join(blobs, "empty.bin"), b"")
