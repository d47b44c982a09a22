"""The factory overlay textures: the catalogue and the ImageMagick recipes
that draw them.

Every texture is drawn from noise and geometry with a fixed seed, so a
rerun gives the same pictures. Borders keep their colour in <name>_rgb.jpg
and their opacity in <name>_alpha.jpg (white is the frame); dust and light
leaks are light on black, for the screen blend.
"""
import os
import random
import subprocess
import zlib

W, H = 1500, 1000

CATEGORY_JA = {
    "Brushed Paper": "筆塗りの紙", "Damaged": "傷んだ枠", "Film": "フィルム", "Grunge": "グランジ",
    "Plain": "シンプル", "Instant 55": "インスタント 55", "Print": "プリント", "Sloppy": "ラフな枠",
    "Vintage": "ヴィンテージ", "Dust": "ほこり", "Paper": "紙", "Scratches": "傷", "Corner": "角",
    "Side": "横", "Sun Flare": "太陽のフレア", "Surround": "周囲",
}


def _t(name, kind, category, title, title_ja, recipe, blend, orientation=0, opacity=1.0):
    return {"name": name, "kind": kind, "category": category, "title": title, "title_ja": title_ja,
            "recipe": recipe, "blend": blend, "orientation": orientation, "opacity": opacity}


def catalogue():
    out = []
    border = lambda n, c, t, tj, r, blend=0: out.append(_t(n, "Border", c, t, tj, r, blend))
    for i in range(1, 11):
        border("FilmFrame35_%d" % i, "Film", "35mm Film Frame %d" % i, "35mmフィルム枠 %d" % i, ("film35", i))
    for i in range(1, 11):
        border("FilmFrame120_%d" % i, "Film", "Medium Format Frame %d" % i, "中判フィルム枠 %d" % i, ("film120", i))
    for i in range(1, 13):
        border("InstantFrame%d" % i, "Instant 55", "Peel-Apart Frame %d" % i, "ピールアパート枠 %d" % i, ("instant", i))
    for i in range(1, 13):
        border("PlainFrame%d" % i, "Plain", "Plain Frame %d" % i, "シンプルな枠 %d" % i, ("plain", i))
    for i in range(1, 13):
        border("PrintFrame%d" % i, "Print", "Print Frame %d" % i, "プリント枠 %d" % i, ("print", i))
    for i in range(1, 13):
        border("GrungeFrame%d" % i, "Grunge", "Grunge Frame %d" % i, "グランジ枠 %d" % i, ("grunge", i))
    for i in range(1, 11):
        border("BrushedFrame%d" % i, "Brushed Paper", "Brushed Paper %d" % i, "筆塗りの紙 %d" % i, ("brushed", i))
    for i in range(1, 11):
        border("DamagedFrame%d" % i, "Damaged", "Damaged Frame %d" % i, "傷んだ枠 %d" % i, ("damaged", i))
    for i in range(1, 10):
        # The last three are light edges on black, made for the screen blend.
        border("SloppyFrame%d" % i, "Sloppy", "Sloppy Frame %d" % i, "ラフな枠 %d" % i, ("sloppy", i),
               2 if i > 6 else 0)
    for i in range(1, 9):
        border("VintageFrame%d" % i, "Vintage", "Vintage Frame %d" % i, "ヴィンテージ枠 %d" % i, ("vintage", i))

    dust = lambda n, c, t, tj, r: out.append(_t(n, "DustScratch", c, t, tj, r, 2, 0, 0.6))
    for i in range(1, 13):
        dust("dust%d" % i, "Dust", "Dust %d" % i, "ほこり %d" % i, ("dust", i))
    for i in range(1, 7):
        dust("paper%d" % i, "Paper", "Paper Fibres %d" % i, "紙の繊維 %d" % i, ("paper", i))
    for i in range(1, 11):
        dust("scratches%d" % i, "Scratches", "Scratches %d" % i, "傷 %d" % i, ("scratches", i))

    leak = lambda n, c, t, tj, r, o=1, op=1.0: out.append(_t(n, "LightLeak", c, t, tj, r, 2, o, op))
    corner = ["CornerBlob"] + ["Corner%d" % i for i in range(2, 17)]
    for i, n in enumerate(corner):
        leak("LightLeak_" + n, "Corner", "Corner Leak %d" % (i + 1), "角の光漏れ %d" % (i + 1), ("corner", i + 1))
    for i in range(1, 15):
        leak("LightLeak_Side%d" % i, "Side", "Side Leak %d" % i, "横の光漏れ %d" % i, ("side", i))
    for i in range(1, 13):
        leak("SunFlare%d" % i, "Sun Flare", "Sun Flare %d" % i, "太陽のフレア %d" % i, ("flare", i), 1, 0.7)
    for i in range(1, 13):
        # Two surrounds are symmetric enough to turn with the photograph.
        leak("LightLeak_Surround%d" % i, "Surround", "Surround Glow %d" % i, "周囲の光 %d" % i, ("surround", i),
             0 if i > 10 else 1, 0.7 if i == 1 else 1.0)
    return out


def _im(*args):
    # One thread per call: the textures are drawn side by side already.
    env = dict(os.environ, MAGICK_THREAD_LIMIT="1")
    subprocess.run(["convert"] + [str(a) for a in args], check=True, env=env)


def _rough_mask(path, margin, roughness, grain, seed, window_radius=0, extra=()):
    """White frame, black window; the window's edge torn by blurred noise.
    The blur and the noise run at half size, which the smooth edge allows."""
    m = margin
    draw = "roundrectangle %d,%d %d,%d %d,%d" % (m[0], m[1], W - m[2], H - m[3], max(window_radius, 1), max(window_radius, 1))
    _im("-size", "%dx%d" % (W, H), "xc:white", "-fill", "black", "-draw", draw, *extra,
        "-resize", "50%", "-blur", "0x%g" % max(roughness / 2, 0.3),
        "(", "-size", "%dx%d" % (max(W // grain // 2, 8), max(H // grain // 2, 8)), "xc:gray50", "-seed", seed,
        "+noise", "Random", "-colorspace", "gray", "-resize", "%dx%d!" % (W // 2, H // 2), ")",
        "-evaluate-sequence", "mean", "-resize", "%dx%d!" % (W, H), "-threshold", "50%", "-blur", "0x0.7", path)


def _noise_rgb(path, base, amount, seed, blur=1.0):
    _im("-size", "%dx%d" % (W, H), "xc:" + base, "-seed", seed, "-attenuate", amount, "+noise", "Gaussian",
        "-blur", "0x%g" % blur, "-quality", "92", path)


def _border(t, folder):
    kind, i = t["recipe"]
    rgb = os.path.join(folder, t["name"] + "_rgb.jpg")
    alpha = os.path.join(folder, t["name"] + "_alpha.jpg")
    tmp = os.path.join(folder, t["name"] + "_mask.png")
    seed = 1000 + zlib.crc32(t["name"].encode()) % 9000
    rnd = random.Random(t["name"])
    if kind == "film35":
        # Rebate with sprocket holes above and below the frame.
        holes = []
        for x in range(30, W, 95):
            for y0 in (22, H - 72):
                holes += ["-draw", "roundrectangle %d,%d %d,%d 8,8" % (x, y0, x + 50, y0 + 50)]
        _im("-size", "%dx%d" % (W, H), "xc:#14110e", "-seed", seed, "-attenuate", 0.3, "+noise", "Gaussian",
            "-fill", "#f2efe6", *holes, "-fill", "#c87b2c",
            "-draw", "rectangle %d,100 %d,108" % (100 + 40 * i, 160 + 40 * i), "-quality", "92", rgb)
        _rough_mask(tmp, (70 + i * 2, 120, 70 + i * 2, 120), 2 + i * 0.6, 4, seed, 14)
    elif kind == "film120":
        _noise_rgb(rgb, "#0f0d0c", 0.4, seed)
        _rough_mask(tmp, (60 + 6 * i, 60 + 4 * i, 60 + 6 * i, 60 + 4 * i), 3 + i, 3, seed, 6,
                    ["-fill", "white", "-draw", "rectangle %d,%d %d,%d" % (W // 2 - 20, 40, W // 2 + 20, 90)])
    elif kind == "instant":
        _noise_rgb(rgb, ["#f4f0e6", "#ede7d8", "#e9e4d9", "#f7f4ee"][i % 4], 0.6, seed, 1.5)
        _rough_mask(tmp, (70, 70, 70, 170 + 8 * (i % 4)), 1 + i * 0.8, 6, seed, 4)
    elif kind == "plain":
        colour = ["white", "black", "#808080", "#f3eee2"][i % 4]
        width = 30 + 25 * ((i - 1) // 4)
        _im("-size", "%dx%d" % (W, H), "xc:" + colour, "-quality", "95", rgb)
        _rough_mask(tmp, (width,) * 4, 0.1, 1, seed)
    elif kind == "print":
        _noise_rgb(rgb, "#fbfaf6", 0.3, seed, 1.2)
        m = 45 + 6 * i
        line = "rectangle %d,%d %d,%d" % (m - 6, m - 6, W - m + 6, H - m + 6)
        _im(rgb, "-fill", "none", "-stroke", "#1a1a1a", "-strokewidth", 2 + i % 3, "-draw", line, "-quality", "92", rgb)
        _rough_mask(tmp, (m, m, m, m + (40 if i % 2 else 0)), 0.1, 1, seed)
    elif kind == "grunge":
        _noise_rgb(rgb, "#0c0a09", 0.5, seed, 2)
        _rough_mask(tmp, (40 + 5 * i,) * 4, 18 + 3 * i, 2 + i % 4, seed, 30)
    elif kind == "brushed":
        # Brush strokes: noise smeared along one direction, at a quarter size.
        _im("-size", "%dx%d" % (W // 4, H // 4), "xc:#efe9dc", "-seed", seed, "-attenuate", 0.8, "+noise",
            "Gaussian", "-motion-blur", "0x5+%d" % (rnd.choice([0, 90])), "-resize", "%dx%d!" % (W, H),
            "-quality", "92", rgb)
        _rough_mask(tmp, (90 + 4 * i,) * 4, 10 + 2 * i, 2, seed, 0,
                    ["-resize", "25%", "-blur", "0x3", "-motion-blur", "0x6+0", "-resize", "%dx%d!" % (W, H)])
    elif kind == "damaged":
        _noise_rgb(rgb, "#100e0c", 0.5, seed, 1)
        lines = []
        for _ in range(12 + 3 * i):
            x = rnd.randint(0, W)
            lines += ["-draw", "line %d,0 %d,%d" % (x, x + rnd.randint(-60, 60), H)]
        _rough_mask(tmp, (55 + 3 * i,) * 4, 12 + 2 * i, 3, seed, 10, ["-fill", "white", "-stroke", "white",
                                                                      "-strokewidth", 2] + lines)
    elif kind == "sloppy":
        base = "#f4f1ea" if i > 6 else "#0b0a09"
        _noise_rgb(rgb, base, 0.4, seed, 1.5)
        _rough_mask(tmp, (50 + rnd.randint(0, 60), 50 + rnd.randint(0, 60), 50 + rnd.randint(0, 60),
                          50 + rnd.randint(0, 60)), 25 + 4 * i, 2, seed, 0)
    else:  # vintage: deckled sepia paper with rounded window corners
        _noise_rgb(rgb, ["#e8d9b8", "#dcc8a0", "#efe3c8", "#d8c4a4"][i % 4], 0.7, seed, 1.5)
        _rough_mask(tmp, (85, 85, 85, 85), 4 + i, 8, seed, 40 + 6 * i)
    _im(tmp, "-quality", "95", alpha)
    os.remove(tmp)


def _on_black(path, draws, blur_small, colourise=None):
    """Shapes drawn small and blurred, then enlarged: smooth light at little cost."""
    sw, sh = W // 5, H // 5
    _im("-size", "%dx%d" % (sw, sh), "xc:black", *draws, "-blur", "0x%g" % blur_small,
        *(colourise or []), "-resize", "%dx%d!" % (W, H), "-quality", "92", path)


def _overlay(t, folder):
    kind, i = t["recipe"]
    rgb = os.path.join(folder, t["name"] + "_rgb.jpg")
    rnd = random.Random(t["name"])
    seed = 2000 + i * 37
    if kind == "dust":
        threshold = 99.85 - 0.07 * (i % 4)
        # +channel before the threshold: with G alone selected it would leave
        # the red and blue noise standing as a grey floor under the specks.
        _im("-size", "%dx%d" % (W, H), "xc:black", "-seed", seed, "+noise", "Random", "-channel", "G", "-separate",
            "+channel", "-threshold", "%g%%" % threshold, "-morphology", "Dilate", "Disk:%g" % (1 + i % 3),
            "-blur", "0x0.8", "-quality", "92", rgb)
    elif kind == "paper":
        # Noise around mid grey, streaked, then stretched to the full range
        # (all but the extreme 0.5 % at either end) before the level keeps
        # the brightest streaks as fibres. Noise on black loses its lower
        # half, and how far the rest reaches depends on ImageMagick's version:
        # with 6.9.11 nothing reached the level's 55 %.
        _im("-size", "%dx%d" % (W // 2, H // 2), "xc:gray50", "-seed", seed, "-attenuate", 2, "+noise", "Gaussian",
            "-colorspace", "gray", "-motion-blur", "0x6+%d" % (i * 30), "-contrast-stretch", "0.5%x0.5%",
            "-level", "55%,100%", "-resize", "%dx%d!" % (W, H), "-quality", "92", rgb)
    elif kind == "scratches":
        draws = ["-stroke", "white", "-fill", "none"]
        for _ in range(6 + 3 * i):
            x = rnd.randint(0, W)
            draws += ["-strokewidth", rnd.choice([1, 1, 2]),
                      "-draw", "line %d,%d %d,%d" % (x, rnd.randint(-200, H // 2), x + rnd.randint(-40, 40),
                                                     rnd.randint(H // 2, H + 200))]
        _im("-size", "%dx%d" % (W, H), "xc:black", *draws, "-blur", "0x0.6", "-quality", "92", rgb)
    elif kind in ("corner", "side", "flare", "surround"):
        sw, sh = W // 5, H // 5
        hues = ["#ff5a1e", "#ff9a2e", "#ffd04a", "#ff3a5a", "#ff7a00", "#ffb0a0"]
        draws = []
        if kind == "corner":
            cx, cy = rnd.choice([(0, 0), (sw, 0), (0, sh), (sw, sh)])
            for _ in range(3):
                r = rnd.randint(sh // 4, sh // 2 + 10)
                draws += ["-fill", rnd.choice(hues), "-draw", "circle %d,%d %d,%d" % (
                    cx + rnd.randint(-20, 20), cy + rnd.randint(-20, 20), cx, cy + r)]
            blur = 14 + i % 5
        elif kind == "side":
            x = rnd.choice([0, sw])
            for _ in range(3):
                y = rnd.randint(0, sh)
                draws += ["-fill", rnd.choice(hues), "-draw", "ellipse %d,%d %d,%d 0,360" % (
                    x, y, rnd.randint(15, 40), rnd.randint(30, 90))]
            blur = 12 + i % 4
        elif kind == "flare":
            cx, cy = rnd.randint(sw // 5, sw - sw // 5), rnd.randint(sh // 8, sh // 2)
            draws += ["-fill", "#fff2c0", "-draw", "circle %d,%d %d,%d" % (cx, cy, cx, cy + 12),
                      "-fill", "#ffc060", "-draw", "circle %d,%d %d,%d" % (sw - cx, sh - cy, sw - cx, sh - cy + 6)]
            blur = 9 + i % 3
        else:
            draws += ["-fill", rnd.choice(hues), "-draw", "rectangle 0,0 %d,%d" % (sw, sh),
                      "-fill", "black", "-draw", "ellipse %d,%d %d,%d 0,360" % (sw // 2, sh // 2, sw // 2 - 8 - i,
                                                                               sh // 2 - 6 - i)]
            blur = 10 + i % 4
        _on_black(rgb, draws, blur)


def draw(t, folder):
    """Draws one texture's images and thumbnail into folder."""
    if t["kind"] == "Border":
        _border(t, folder)
    else:
        _overlay(t, folder)
    rgb = os.path.join(folder, t["name"] + "_rgb.jpg")
    thumb = os.path.join(folder, t["name"] + "_thumb.png")
    if t["kind"] == "Border":
        alpha = os.path.join(folder, t["name"] + "_alpha.jpg")
        source = [rgb, alpha, "-alpha", "off", "-compose", "CopyOpacity", "-composite"]
    else:
        source = [rgb, "-alpha", "set"]
    # Thumbnails are 100 x 100 RGBA: the picture fitted in, transparent around it.
    _im(*source, "-compose", "Over", "-resize", "100x100", "-background", "none", "-gravity", "center",
        "-extent", "100x100",
        "PNG32:" + thumb)
