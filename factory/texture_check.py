#!/usr/bin/env python3
"""Refuses overlay textures that came out empty.

Usage: texture_check.py FOLDER

Names every texture in FOLDER whose picture or thumbnail shows nothing, one
line each, and exits with 1 when there is one. A recipe that gives a blank
picture under one ImageMagick (a level or threshold that nothing reaches)
fails the factory build here instead of installing black textures.
"""
import glob
import os
import subprocess
import sys

# Standard deviation, on a scale of 0 to 1, under which a picture is one
# flat tone (JPEG's own noise on a flat image stays below it): the faintest
# factory picture, the thumbnail of the sparsest dust, has 0.008.
FLAT = 0.004


def _spread(path, view):
    env = dict(os.environ, MAGICK_THREAD_LIMIT="1")
    out = subprocess.run(["convert", path] + view + ["-colorspace", "gray", "-format", "%[fx:standard_deviation]",
                                                     "info:"], check=True, capture_output=True, text=True, env=env)
    return float(out.stdout)


def problems(base):
    """Why the texture at base (folder and name) is empty, one text per image;
    none when it shows its picture."""
    found = []
    alpha = base + "_alpha.jpg"
    border = os.path.exists(alpha)
    thumb = base + "_thumb.png"
    # A border is drawn by its opacity (a plain frame is one colour), in its
    # thumbnail without the transparent margin around the picture; dust and
    # light are light on black, which is also what shows through that margin.
    border_thumb = ["-trim", "+repage", "-alpha", "extract"]
    for path, view in ((alpha if border else base + "_rgb.jpg", []),
                       (thumb, border_thumb if border else ["-background", "black", "-alpha", "remove"])):
        if not os.path.exists(path):
            found.append("%s is missing" % path)
            continue
        spread = _spread(path, view)
        if spread < FLAT:
            found.append("%s is empty: it holds one flat tone (standard deviation %.4f)" % (path, spread))
    return found


def empty_textures(folder):
    """The problems of every texture in folder, in name order."""
    found = []
    for rgb in sorted(glob.glob(os.path.join(glob.escape(folder), "*_rgb.jpg"))):
        found += problems(rgb[:-len("_rgb.jpg")])
    return found


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__.strip())
    found = empty_textures(sys.argv[1])
    for line in found:
        print(line, file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
