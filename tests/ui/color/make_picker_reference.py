#!/usr/bin/env python3
"""Reference images of the colour dialog's field and strip, written as PPM.

The field and the strip are computed here from their definitions: which
component runs across, which upwards, at what scale, and the colour of each
pixel. HSV colours are turned into RGB with QColor's integer and double
arithmetic (16-bit components, value * 0x101, hue * 100, rounded back to 8 bits), so the images must match the widgets' pixel for pixel.

usage: make_picker_reference.py field|strip COMPONENT DOMINANT FIRST SECOND W H OUT.ppm
"""
import math
import sys

USHRT_MAX = 65535


def to_8bit(x):
    # QColor keeps 16-bit components; rgb() rounds them to x / 257.
    return (x + 128 - ((x + 128) >> 8)) >> 8


def qround(d):
    # The values rounded here are never negative.
    return int(d + 0.5)


def hsv_to_rgb(h, s, v):
    """QColor::setHsv(h, s, v) followed by red(), green(), blue()."""
    hue = USHRT_MAX if h == -1 else (h % 360) * 100
    sat = s * 0x101
    val = v * 0x101
    if sat == 0 or hue == USHRT_MAX:
        return (to_8bit(val),) * 3
    hh = 0.0 if hue == 36000 else hue / 6000.0
    ss = sat / float(USHRT_MAX)
    vv = val / float(USHRT_MAX)
    i = int(hh)
    f = hh - i
    p = vv * (1.0 - ss)
    if i & 1:
        q = vv * (1.0 - (ss * f))
        rgb = {1: (q, vv, p), 3: (p, q, vv), 5: (vv, p, q)}[i]
    else:
        t = vv * (1.0 - (ss * (1.0 - f)))
        rgb = {0: (vv, t, p), 2: (p, vv, t), 4: (t, p, vv)}[i]
    return tuple(to_8bit(qround(c * USHRT_MAX)) for c in rgb)


HUE, SAT, BRI, RED, GREEN, BLUE = range(6)


def colour(component, d, a, b):
    """The colour with dominant value d and the two others a (across) and b."""
    if component == HUE:
        return hsv_to_rgb(d, a, b)
    if component == SAT:
        return hsv_to_rgb(a, d, b)
    if component == BRI:
        return hsv_to_rgb(a, b, d)
    if component == RED:
        return (d, a, b)
    if component == GREEN:
        return (a, d, b)
    return (a, b, d)


def field(component, d, w, h):
    across = 360 if component in (SAT, BRI) else 255
    rows = []
    for y in range(h):
        up = 255 - y * 255 // (h - 1)
        rows.append([colour(component, d, x * across // (w - 1), up) for x in range(w)])
    return rows


def strip(component, d_unused, first, second, w, h):
    """The strip's gradient image: (w - 11) x (h - 10), row r at widget row r + 6."""
    d = h - 13
    rows = []
    for r in range(h - 10):
        v = max(0, min(255, 255 - r * 255 // d))
        if component == HUE:
            c = hsv_to_rgb(int(math.floor(v * 360 / 255 + 0.5)), 255, 255)
        else:
            c = colour(component, v, first, second)
        rows.append([c] * (w - 11))
    return rows


def main():
    kind, component, dominant, first, second, w, h, out = sys.argv[1:]
    component, dominant, first, second, w, h = map(int, (component, dominant, first, second, w, h))
    rows = field(component, dominant, w, h) if kind == "field" else strip(component, dominant, first, second, w, h)
    with open(out, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (len(rows[0]), len(rows)))
        for row in rows:
            f.write(bytes(v for px in row for v in px))


if __name__ == "__main__":
    main()
