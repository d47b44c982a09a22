#!/usr/bin/env python3
"""Makes the 8-bit statistics fixture and its expected band records.

Writes data/stats_fixture.ppm (binary PPM, 64 x 40, 8-bit RGB) and
data/stats_expected.txt: one line per band of a 3-band split, 18 numbers
in record order (sums normalised by 255, squares by 255^2, counts,
detail level, fractions, sample count). Computed here in double precision
from first principles, independently of the C++ code.
Usage: make_stats_fixture.py [output folder]
"""
import math
import os
import sys

W, H, BANDS = 64, 40, 3


def pixel(x, y):
    # A picture with dark and bright areas, a hard edge and some texture.
    r = (x * 4 + y * 3) % 256
    g = 200 if x >= 40 else (y * 6) % 256
    b = (x * y * 7 + 13) % 256
    if 10 <= y < 14:
        r = g = b = 250
    return r, g, b


def smooth(grey, w, h, spatial=21.0, rng=0.2, size=1000, trange=7.0):
    table = [math.exp(-(j / size) * trange) for j in range(size)]
    q = spatial / rng
    scale = 1.4142135 / spatial * size / trange

    def weight(d):
        i = math.floor(d * scale)
        return table[i] if i < size else 0.0

    s = [row[:] for row in grey]
    # Horizontal: the weight of the step between the two pixels mixed.
    if w > 1:
        for y in range(h):
            L = grey[y]
            wh = [weight(q * abs(L[x + 1] - L[x]) + 1.0) for x in range(w - 1)]
            S = s[y]
            for x in range(1, w):
                S[x] += wh[x - 1] * (S[x - 1] - S[x])
            for x in range(w - 2, -1, -1):
                S[x] += wh[x] * (S[x + 1] - S[x])
    if h > 1:
        wv = [[weight(q * abs(grey[y + 1][x] - grey[y][x]) + 1.0) for x in range(w)] for y in range(h - 1)]
        for y in range(1, h):
            for x in range(w):
                s[y][x] += wv[y - 1][x] * (s[y - 1][x] - s[y][x])
        for y in range(h - 2, -1, -1):
            for x in range(w):
                s[y][x] += wv[y][x] * (s[y + 1][x] - s[y][x])
    return s


def band_record(top, bottom, step):
    M = 255.0
    rec = [0.0] * 17
    hl = sh = n = 0
    for y in range(top, bottom, step):
        for x in range(0, W, step):
            r, g, b = pixel(x, y)
            L = 0.3 * r + 0.6 * g + 0.1 * b
            if L >= 127.5:
                rec[6] += r; rec[7] += g; rec[8] += b; rec[9] += 1
            else:
                rec[10] += r; rec[11] += g; rec[12] += b; rec[13] += 1
            rec[0] += r; rec[1] += g; rec[2] += b
            rec[3] += r * r; rec[4] += g * g; rec[5] += b * b
            hl += L >= 204
            sh += L <= 51
            n += 1
    if n == 0:
        return [0.0] * 17 + [0]
    rec[15] = hl / n
    rec[16] = sh / n
    bh = bottom - top
    grey = [[0.299 * (pixel(x, y)[0] / M) + 0.587 * (pixel(x, y)[1] / M) + 0.114 * (pixel(x, y)[2] / M)
             for x in range(W)] for y in range(top, bottom)]
    s = smooth(grey, W, bh)
    total = sum((grey[y][x] - s[y][x]) ** 2 for y in range(bh) for x in range(W))
    rec[14] = math.sqrt(total / (W * bh))
    for i in (0, 1, 2, 6, 7, 8, 10, 11, 12):
        rec[i] /= M
    for i in (3, 4, 5):
        rec[i] /= M * M
    return rec + [n]


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "stats_fixture.ppm"), "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (W, H))
        f.write(bytes(v for y in range(H) for x in range(W) for v in pixel(x, y)))
    step = max(10, (W + H) // 100)
    band_h = H // BANDS
    with open(os.path.join(out, "stats_expected.txt"), "w") as f:
        for i in range(BANDS):
            top = i * band_h
            bottom = H if i == BANDS - 1 else top + band_h
            rec = band_record(top, bottom, step)
            f.write(" ".join("%.9g" % v for v in rec[:17]) + " %d\n" % rec[17])


if __name__ == "__main__":
    main()
