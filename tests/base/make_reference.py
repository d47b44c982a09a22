#!/usr/bin/env python3
"""Writes data/Reference.inc: expected resampling results and colour values.

Computed here in double precision, straight from the filter definitions
(centre-aligned mapping, distance tables, mirrored taps, Lanczos-3 window fitted
to the tap radius), so the C++ kernels are checked against a second, separate
implementation. Colour values come from Python's colorsys (HSV, HLS) and from
the CIE formulas for L*a*b* relative to D50.

Run:  python3 tests/base/make_reference.py   (from the repository root)
"""
import colorsys
import math
import os
import struct

PI = 3.141592654


def f32(x):
    """Rounds to single precision: the mapping and tap distances are single precision."""
    return struct.unpack("f", struct.pack("f", x))[0]


def source_pixels(w, h, spp, maximum):
    # A pattern with edges and gradients, different per channel.
    out = []
    for y in range(h):
        for x in range(w):
            for c in range(spp):
                v = ((x * 53 + y * 97 + c * 41) * (c + 3) + (x * y * 13)) % 256
                out.append(v if maximum == 255 else min(32768, v * 128 + (x * 7 + c) % 128))
    return out


def mapping(sw, sh, dw, dh):
    return f32(sw / dw), f32(sh / dh), f32((dw - 1) * 0.5), f32((dh - 1) * 0.5), f32((sw - 1) * 0.5), f32((sh - 1) * 0.5)


def position(i, centre, ratio, source_centre):
    return f32(f32(f32(i - centre) * ratio) + source_centre)


TIES = []


def store(v, maximum):
    """The output rule. Values within reach of single-precision error of a
    rounding tie are noted in TIES: there either neighbour is right."""
    tie = 0 < v < maximum and abs((v - math.floor(v)) - 0.5) < 0.02
    TIES.append(1 if tie else 0)
    if not v > 0:
        return 0
    if v >= maximum:
        return maximum
    return int(v + 0.5)


def mirror(i, last):
    if last <= 0:
        return 0
    if i < 0:
        i = -i
    elif i > last:
        i = 2 * last - i
    return max(0, min(i, last))


def widening(sw, sh, dw, dh):
    rx = f32(max(sw - 1, 1) / max(dw - 1, 1))
    ry = f32(max(sh - 1, 1) / max(dh - 1, 1))
    return max(1.0, min(f32(f32(0.9) * max(rx, ry)), 2.0))


def distance_table(code, s):
    table = []
    for j in range(10000):
        if code == 1:
            d = j * 2 / 9999
            table.append((1 - min(d, s) / s) / s)
        elif code == 2:
            d = j * 2 / 9999
            if d <= 1:
                v = 1.5 * d ** 3 - 2.5 * d * d + 1
            elif d <= 2:
                v = -0.5 * d ** 3 + 2.5 * d * d - 4 * d + 2
            else:
                v = 0.0
            table.append(v)
        else:
            d = j * 4 / 9999
            t = min(d, s) / s
            v = 1.0 if t == 0 else 2 * math.sin(PI * t) * math.sin(PI * t / 2) / (PI * t) ** 2
            table.append(v / s)
    return table


def table_weights(pos, n, rng, table, last):
    before = n // 2 - 1
    b = int(pos)  # toward zero
    taps, weights = [], []
    for k in range(n):
        tap = b - before + k
        d = f32(abs(pos - tap))
        weights.append(table[min(int(f32(f32(d / rng) * 9999)), 9999)])
        taps.append(mirror(tap, last))
    total = sum(weights)
    return taps, [w / total for w in weights]


def resample_table(src, sw, sh, spp, dw, dh, code, maximum):
    sx, sy, dcx, dcy, scx, scy = mapping(sw, sh, dw, dh)
    n = 4 if code in (1, 2) else 8
    rng = 2.0 if n == 4 else 4.0
    s = 1.0
    if code in (1, 3):
        s = widening(sw, sh, dw, dh)
    table = distance_table(code, s)
    out = []
    for y in range(dh):
        ry, wy = table_weights(position(y, dcy, sy, scy), n, rng, table, sh - 1)
        for x in range(dw):
            rx, wx = table_weights(position(x, dcx, sx, scx), n, rng, table, sw - 1)
            for c in range(spp):
                v = 0.0
                for a in range(n):
                    row = 0.0
                    for b in range(n):
                        row += wx[b] * src[(ry[a] * sw + rx[b]) * spp + c]
                    v += wy[a] * row
                out.append(store(v, maximum))
    return out


def nearest(src, sw, sh, spp, dw, dh):
    sx, sy, dcx, dcy, scx, scy = mapping(sw, sh, dw, dh)
    out = []
    for y in range(dh):
        py = min(max(math.floor(position(y, dcy, sy, scy) + 0.5), 0), sh - 1)
        for x in range(dw):
            px = min(max(math.floor(position(x, dcx, sx, scx) + 0.5), 0), sw - 1)
            out.extend(src[(py * sw + px) * spp:(py * sw + px) * spp + spp])
    return out


def lanczos_entry(k):
    if k == 0:
        return 1.0
    if k >= 8191:
        return 0.0
    x = f32(k * 3 / 8191)
    return 3 * math.sin(PI * x) * math.sin(PI * x / 3) / (PI * PI * x * x)


def tap_count(ratio, size):
    if ratio < 1:
        return 4
    n = math.ceil(4 * ratio)
    if n % 2:
        n += 1
    return n if n <= size else size - size % 2


def lanczos_weights(pos, taps, size):
    # The window never reaches past the source, however small it is.
    window = max(1, min(taps, size))
    r = taps // 2
    o = math.ceil(pos - r)
    w0 = max(0, min(o, size - window))
    w = [0.0] * window
    for j in range(o, o + taps):
        u = f32(abs(pos - j))
        if u >= r:
            continue
        weight = lanczos_entry(math.floor(f32(f32(f32(u * 8191) / r) + 0.5)))
        col = -j if j < 0 else j
        if col >= size or not 0 <= col - w0 < window:
            continue
        w[col - w0] += weight
    total = sum(w)
    if total == 0:
        w = [0.0] * window
        w[max(0, min(math.floor(pos + 0.5), w0 + window - 1)) - w0] = 1.0
        return w0, w
    return w0, [v / total for v in w]


def lanczos(src, sw, sh, spp, dw, dh, maximum):
    sx, sy, dcx, dcy, scx, scy = mapping(sw, sh, dw, dh)
    tx, ty = tap_count(sx, sw), tap_count(sy, sh)
    wtx, wty = max(1, min(tx, sw)), max(1, min(ty, sh))
    out = []
    for y in range(dh):
        y0, wy = lanczos_weights(position(y, dcy, sy, scy), ty, sh)
        for x in range(dw):
            x0, wx = lanczos_weights(position(x, dcx, sx, scx), tx, sw)
            for c in range(spp):
                v = 0.0
                for a in range(wty):
                    row = sum(wx[b] * src[((y0 + a) * sw + x0 + b) * spp + c] for b in range(wtx))
                    v += wy[a] * row
                out.append(store(v, maximum))
    return out


def resample(src, sw, sh, spp, dw, dh, code, maximum):
    if code in (0, 5):
        return nearest(src, sw, sh, spp, dw, dh)
    if code == 1 and (sw < 4 or sh < 4):
        return nearest(src, sw, sh, spp, dw, dh)
    if code in (1, 2, 3, 4):
        return resample_table(src, sw, sh, spp, dw, dh, code, maximum)
    return lanczos(src, sw, sh, spp, dw, dh, maximum)


def lab(rgb):
    def decode(x):
        return x / 12.92 if x <= 0.04045 else ((x + 0.055) / 1.055) ** 2.4

    r, g, b = (decode(v) for v in rgb)
    x = (0.4360747 * r + 0.3850649 * g + 0.1430804 * b) / 0.96422
    y = 0.2225045 * r + 0.7168786 * g + 0.0606169 * b
    z = (0.0139322 * r + 0.0971045 * g + 0.7141733 * b) / 0.82521

    def f(t):
        t = min(max(t, 0.0), 1.0)
        return t ** (1 / 3) if t > 0.008856 else (903.3 * t + 16) / 116

    return (min(max(116 * f(y) - 16, 0), 100), 500 * (f(x) - f(y)), 200 * (f(y) - f(z)))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    lines = ["// Generated by tests/base/make_reference.py; do not edit.", ""]
    cases = [(8, 6, 4, 3), (12, 6, 8, 4), (4, 3, 8, 6), (5, 5, 3, 2)]
    lines.append("// tolerance: 1 where the exact value lies on a rounding tie, else 0.")
    lines.append("struct ResampleCase { int bytes; int code; int sw, sh, dw, dh; std::vector<int> source; std::vector<int> expected; std::vector<int> tolerance; };")
    lines.append("static const std::vector<ResampleCase> kResampleCases = {")
    for bytes_ in (1, 2):
        maximum = 255 if bytes_ == 1 else 32768
        for (sw, sh, dw, dh) in cases:
            src = source_pixels(sw, sh, 3, maximum)
            for code in (0, 1, 2, 3, 4, 5, 7):
                TIES.clear()
                exp = resample(src, sw, sh, 3, dw, dh, code, maximum)
                tol = TIES[:] if TIES else [0] * len(exp)
                assert len(tol) == len(exp)
                lines.append("    {%d, %d, %d, %d, %d, %d, {%s}, {%s}, {%s}}," % (
                    bytes_, code, sw, sh, dw, dh, ",".join(map(str, src)), ",".join(map(str, exp)),
                    ",".join(map(str, tol))))
    lines.append("};")
    lines.append("")

    colours = [(0.0, 0.0, 0.0), (1.0, 1.0, 1.0), (1.0, 0.0, 0.0), (0.0, 1.0, 0.0), (0.0, 0.0, 1.0),
               (0.5, 0.5, 0.5), (0.2, 0.4, 0.6), (0.9, 0.1, 0.3), (0.25, 0.75, 0.125), (0.01, 0.02, 0.005),
               (0.6, 0.6, 0.2), (0.3, 0.1, 0.9), (0.75, 0.5, 0.25), (0.04045, 0.5, 0.9)]
    lines.append("struct ColourCase { double rgb[3]; double hsv[3]; double hsl[3]; double lab[3]; };")
    lines.append("static const std::vector<ColourCase> kColourCases = {")
    for c in colours:
        h, s, v = colorsys.rgb_to_hsv(*c)
        hh, ll, ss = colorsys.rgb_to_hls(*c)
        L, a, b = lab(c)
        lines.append("    {{%r, %r, %r}, {%r, %r, %r}, {%r, %r, %r}, {%.12f, %.12f, %.12f}}," % (
            c + (h, s, v, hh, ss, ll, L, a, b)))
    lines.append("};")
    with open(os.path.join(here, "data", "Reference.inc"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
