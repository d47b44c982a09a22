#!/usr/bin/env python3
"""Draws the setup programs' pictures with ImageMagick and writes the
resource collection (.qrc) that carries them with the compiled Japanese
string table.

Usage: make-pictures.py OUTPUT_FOLDER JAPANESE_QM QT_JAPANESE_QM

QT_JAPANESE_QM, Qt's own Japanese texts, goes in beside the string table.

Pictures, named as the programs ask for them (resource type / name):
  TYPE_PNG_IMAGE/QUARROW_LOGO      128 x 128, the maker's mark with its name,
                                   drawn into the wizard's lower left corner
  TYPE_PNG_IMAGE/INSTALL_COMPLETE  200 x 200, shown at its own size on the
                                   install-complete page
  TYPE_PNG_IMAGE/INSTALL_ERROR     200 x 200, the same on the error page
  ICON/201_<n>                     the installer's window icon, n = 16, 32, 48, 128
  ICON/301_<n>                     the uninstaller's icon, the same mark
All on transparent ground, so they sit on the window's own colour.
"""
import os
import shutil
import subprocess
import sys

TEAL = "#1d6f8c"
TEAL_DARK = "#124a5e"
AMBER = "#e3a13b"


def convert(args, out):
    subprocess.run(["convert"] + [str(a) for a in args] + [out], check=True)


def mark(size):
    """The maker's mark: a lens ring (the Q) whose arrow tail leaves it to the
    lower right, an amber pupil inside. Drawn at 4x and scaled down so small
    icons stay smooth."""
    s = size * 4
    k = s / 128.0
    c, r = 60 * k, 40 * k
    w = 13 * k
    tail = [(83 * k, 83 * k), (101 * k, 101 * k)]
    head = [(118 * k, 118 * k), (90 * k, 112 * k), (112 * k, 90 * k)]
    return (["-size", "%dx%d" % (s, s), "xc:none",
             "-fill", "none", "-stroke", TEAL, "-strokewidth", w,
             "-draw", "circle %g,%g %g,%g" % (c, c, c, c - r),
             "-stroke", TEAL, "-strokewidth", w * 0.9, "-draw",
             "line %g,%g %g,%g" % (tail[0] + tail[1]),
             "-stroke", "none", "-fill", TEAL, "-draw",
             "polygon " + " ".join("%g,%g" % p for p in head),
             "-fill", AMBER, "-draw", "circle %g,%g %g,%g" % (c, c, c, c - 15 * k),
             "-fill", TEAL_DARK, "-draw", "circle %g,%g %g,%g" % (c - 5 * k, c - 5 * k, c - 5 * k, c - 9 * k)],
            s)


def draw_icon(size, out):
    args, s = mark(size)
    convert(args + ["-resize", "%dx%d" % (size, size)], out)


def draw_logo(out):
    # The mark fills the upper part; the maker's name runs below it.
    args, s = mark(128)
    tmp = out + ".mark.png"
    convert(args + ["-resize", "104x104"], tmp)
    convert(["-size", "128x128", "xc:none", tmp, "-geometry", "+12+0", "-composite",
             "-font", "DejaVu-Sans-Bold", "-pointsize", 17, "-fill", TEAL_DARK, "-gravity", "south",
             "-annotate", "+0+2", "QUARROW"], out)
    os.remove(tmp)


def draw_badge(out, colour, glyph):
    """A 200 x 200 badge: a soft shadow, a coloured disc with a light rim and
    a white glyph (a tick, or an exclamation mark)."""
    s = 800  # drawn at 4x
    args = ["-size", "%dx%d" % (s, s), "xc:none",
            "-fill", "#00000030", "-draw", "circle 408,420 408,112",
            "-fill", colour, "-draw", "circle 400,400 400,88",
            "-fill", "none", "-stroke", "#ffffff60", "-strokewidth", 14, "-draw", "circle 400,400 400,112",
            "-stroke", "none"]
    if glyph == "tick":
        args += ["-fill", "none", "-stroke", "white", "-strokewidth", 70, "-draw",
                 "stroke-linecap round stroke-linejoin round polyline 250,410 355,515 560,290"]
    else:
        args += ["-fill", "white", "-draw", "roundrectangle 364,210 436,480 30,30",
                 "-draw", "circle 400,570 400,528"]
    convert(args + ["-resize", "200x200"], out)


def main():
    out, qm, qt_qm = sys.argv[1], sys.argv[2], sys.argv[3]
    os.makedirs(os.path.join(out, "TYPE_PNG_IMAGE"), exist_ok=True)
    os.makedirs(os.path.join(out, "ICON"), exist_ok=True)
    os.makedirs(os.path.join(out, "strings"), exist_ok=True)
    files = []
    draw_logo(os.path.join(out, "TYPE_PNG_IMAGE", "QUARROW_LOGO.png"))
    draw_badge(os.path.join(out, "TYPE_PNG_IMAGE", "INSTALL_COMPLETE.png"), "#2e9d4f", "tick")
    draw_badge(os.path.join(out, "TYPE_PNG_IMAGE", "INSTALL_ERROR.png"), "#c8372d", "bang")
    files += [("TYPE_PNG_IMAGE/%s" % n, "TYPE_PNG_IMAGE/%s.png" % n)
              for n in ("QUARROW_LOGO", "INSTALL_COMPLETE", "INSTALL_ERROR")]
    for n in (16, 32, 48, 128):
        draw_icon(n, os.path.join(out, "ICON", "201_%d.png" % n))
        for group in ("201", "301"):
            files.append(("ICON/%s_%d" % (group, n), "ICON/201_%d.png" % n))
    shutil.copyfile(qm, os.path.join(out, "strings", "setup_ja.qm"))
    files.append(("strings/setup_ja.qm", "strings/setup_ja.qm"))
    shutil.copyfile(qt_qm, os.path.join(out, "strings", "qtbase_ja.qm"))
    files.append(("strings/qtbase_ja.qm", "strings/qtbase_ja.qm"))
    with open(os.path.join(out, "setup.qrc"), "w", encoding="utf-8") as f:
        f.write('<RCC>\n  <qresource prefix="/setup">\n')
        for alias, path in files:
            f.write('    <file alias="%s">%s</file>\n' % (alias, path))
        f.write("  </qresource>\n</RCC>\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
