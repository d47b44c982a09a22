#!/usr/bin/env python3
"""Draws the program's built-in images with ImageMagick and writes the
resource collection (.qrc) that lists them with the static files of
factory/resources/.

Usage: make_resources.py SOURCE_FACTORY_FOLDER OUTPUT_FOLDER

Each image is a simple glyph on a transparent square, coloured by its state
(normal, hover or active, disabled). Names the windows use without an
extension get an alias.
"""
import os
import shutil
import subprocess
import sys

STATE_COLOUR = {"normal": "#c8c8c8", "active": "#ffffff", "hover": "#ffffff", "disabled": "#5a5a5a",
                "passive": "#9a9a9a", "inactive": "#7a7a7a", "selected": "#6fa0e0"}

# (resource name, file name in the collection, size, glyph)
ICONS = []


def icon(name, size, glyph, ext=True):
    ICONS.append((name, size, glyph, ext))


for state in ("normal", "active", "disabled"):
    icon("icons/filterreset_%s" % state, 16, "reset", False)
    icon("icons/planar_tool-%s.png" % state, 24, "planar")
    icon("icons/half_planar_tool-%s.png" % state, 24, "halfplanar")
    icon("icons/radial_tool-%s.png" % state, 24, "radial")
    icon("icons/trash-icon-%s.png" % state, 16, "trash")
    icon("icons/minus_%s" % state, 16, "minus", False)
for state in ("normal", "active"):
    icon("icons/plus_%s" % state, 16, "plus", False)
    icon("icons/collapse-all-%s" % state, 16, "collapse", False)
    icon("icons/two_columns_%s" % state, 16, "cols2", False)
    icon("icons/three_columns_%s" % state, 16, "cols3", False)
    icon("icons/text_columns_%s" % state, 16, "textcols", False)
    icon("icons/magnifying_glass_zoom_in_24_%s.png" % state, 24, "zoomin")
    icon("icons/magnifying_glass_zoom_out_24_%s.png" % state, 24, "zoomout")
for state in ("active", "disabled"):
    icon("icons/Invert_%s" % state, 16, "invert", False)
    icon("icons/flipH_%s" % state, 16, "fliph", False)
    icon("icons/flipV_%s" % state, 16, "flipv", False)
    icon("icons/randomize_%s.png" % state, 16, "dice")
for n in (16, 24, 48, 128):
    icon("icons/app_%d.png" % n, n, "app")
icon("icons/activity", 16, "spinner", False)
icon("icons/spinning.png", 24, "spinner")
icon("icons/clear.png", 16, "cross")
icon("icons/color_picker_menu_16_normal.png", 16, "picker")
icon("icons/eyedropper_16_normal.png", 16, "dropper")
for tone in ("black", "gray", "white"):
    icon("icons/eyedropper_%s_16_normal.png" % tone, 16, "dropper_" + tone)
icon("icons/errorIcon", 32, "error", False)
icon("icons/warningIcon", 32, "warning", False)
icon("icons/tipIcon", 32, "tip", False)
for n, g in (("favorite", "star"), ("favorite-hover", "star"), ("favorite-small", "star"),
             ("favorite-small-hover", "star"), ("notfavorite", "starline"), ("notfavorite-hover", "starline"),
             ("notfavorite-small", "starline"), ("notfavorite-small-hover", "starline")):
    icon("icons/" + n, 12 if "small" in n else 16, g, False)
icon("icons/flickr_24_active.png", 24, "share")
icon("icons/flickr_24_inactive.png", 24, "share")
icon("icons/manage_preset.png", 16, "gear")
icon("icons/manage_preset_active.png", 16, "gear")
icon("icons/manage_preset_disabled.png", 16, "gear")
icon("icons/search.png", 16, "search")
icon("icons/search-active.png", 16, "search")
for n in ("split_none", "split_horizontal_AB", "split_horizontal_BA", "split_vertical_AB", "split_vertical_BA"):
    icon("icons/%s_24_normal.png" % n, 24, n)
for n in ("switched-off", "switched-off-hover", "switched-on", "switched-on-hover"):
    icon("icons/%s.png" % n, 24, "switch_on" if "-on" in n else "switch_off")
for n in ("vignette_center", "vignette_disabled", "vignette_hover", "vignette_reset"):
    icon("icons/%s.png" % n, 24, "target")
for n, g in (("arrow", "cursor"), ("arrow_head", "cursor"), ("directional_resize", "resize"), ("expand", "expand"),
             ("pan", "pan"), ("rotation", "rotate")):
    icon("cursors/%s_16_cursor.png" % n, 16, g)
STYLE_IMAGES = [("branch-closed.png", "right"), ("branch-closed-disabled.png", "right"), ("branch-open.png", "down"),
                ("branch-open-disabled.png", "down"), ("branch-open-white.png", "down"),
                ("checkbox-checked.png", "check_on"), ("checkbox-unchecked.png", "check_off"),
                ("checkbox-disabled-checked.png", "check_on"), ("checkbox-disabled-unchecked.png", "check_off"),
                ("menu-open.png", "down"), ("radio-checked.png", "radio_on"), ("radio-unchecked.png", "radio_off"),
                ("slider-handle.png", "handle"), ("slider-handle-disabled.png", "handle"),
                ("slider-handle-horiz.png", "handle"), ("spin-up.png", "up"), ("spin-down.png", "down")]
for n, g in STYLE_IMAGES:
    icon("styles/gray/" + n, 13 if "check" in n or "radio" in n else 9 if "handle" in n or "spin" in n else 10, g)


def colour_for(name):
    lower = name.lower()
    for state in ("disabled", "hover", "active", "selected", "passive", "inactive", "normal"):
        if state in lower:
            return STATE_COLOUR[state]
    if "white" in lower:
        return "#ffffff"
    return STATE_COLOUR["normal"]


def glyph_draw(glyph, s, c):
    """ImageMagick draw arguments for one glyph in an s x s square."""
    h, q, e = s / 2.0, s / 4.0, s - 1 - s / 8.0
    b = s / 8.0
    line = ["-stroke", c, "-strokewidth", max(1, s // 10), "-fill", "none"]
    fill = ["-stroke", "none", "-fill", c]
    tri = lambda pts: fill + ["-draw", "polygon " + " ".join("%g,%g" % p for p in pts)]
    d = {
        "reset": line + ["-draw", "arc %g,%g %g,%g 40,320" % (b, b, e, e)] + tri([(e, b), (e, h), (h + b, b + b)]),
        "plus": line + ["-draw", "line %g,%g %g,%g" % (b, h, e, h), "-draw", "line %g,%g %g,%g" % (h, b, h, e)],
        "minus": line + ["-draw", "line %g,%g %g,%g" % (b, h, e, h)],
        "cross": line + ["-draw", "line %g,%g %g,%g" % (b, b, e, e), "-draw", "line %g,%g %g,%g" % (e, b, b, e)],
        "down": tri([(b, q), (e, q), (h, e - b)]), "up": tri([(b, e - q), (e, e - q), (h, b + b)]),
        "left": tri([(e - q, b), (e - q, e), (b + b, h)]), "right": tri([(q, b), (q, e), (e - b, h)]),
        "planar": line + ["-draw", "line %g,%g %g,%g" % (b, q, e, q), "-draw", "line %g,%g %g,%g" % (b, e - q, e, e - q)],
        "halfplanar": line + ["-draw", "line %g,%g %g,%g" % (b, h, e, h)] + fill + ["-draw", "rectangle %g,%g %g,%g" % (b, h, e, e)],
        "radial": line + ["-draw", "circle %g,%g %g,%g" % (h, h, h, b)],
        "target": line + ["-draw", "circle %g,%g %g,%g" % (h, h, h, b), "-draw", "line %g,0 %g,%g" % (h, h, s),
                          "-draw", "line 0,%g %g,%g" % (h, s, h)],
        "trash": fill + ["-draw", "rectangle %g,%g %g,%g" % (q, q + 1, e - b, e), "-draw", "rectangle %g,%g %g,%g" % (b, b, e, q)],
        "collapse": tri([(b, h - 1), (e, h - 1), (h, b)]) + tri([(b, e), (e, e), (h, h + 1)]),
        "cols2": fill + ["-draw", "rectangle %g,%g %g,%g" % (b, b, h - 1, e), "-draw", "rectangle %g,%g %g,%g" % (h + 1, b, e, e)],
        "cols3": fill + ["-draw", "rectangle %g,%g %g,%g" % (0, b, s / 3 - 1, e), "-draw",
                         "rectangle %g,%g %g,%g" % (s / 3 + 0.5, b, 2 * s / 3 - 1, e), "-draw",
                         "rectangle %g,%g %g,%g" % (2 * s / 3 + 0.5, b, s - 1, e)],
        "textcols": fill + ["-draw", "rectangle %g,%g %g,%g" % (b, b, q + b, e)] + line + [
            "-draw", "line %g,%g %g,%g" % (h, q, e, q), "-draw", "line %g,%g %g,%g" % (h, h, e, h),
            "-draw", "line %g,%g %g,%g" % (h, e - q, e, e - q)],
        "zoomin": line + ["-draw", "circle %g,%g %g,%g" % (h - b, h - b, h - b, b), "-draw", "line %g,%g %g,%g" % (h, h, e, e),
                          "-draw", "line %g,%g %g,%g" % (q, h - b, h, h - b), "-draw", "line %g,%g %g,%g" % (h - b, q, h - b, h)],
        "zoomout": line + ["-draw", "circle %g,%g %g,%g" % (h - b, h - b, h - b, b), "-draw", "line %g,%g %g,%g" % (h, h, e, e),
                           "-draw", "line %g,%g %g,%g" % (q, h - b, h, h - b)],
        "search": line + ["-draw", "circle %g,%g %g,%g" % (h - b, h - b, h - b, b), "-draw", "line %g,%g %g,%g" % (h, h, e, e)],
        "invert": fill + ["-draw", "rectangle %g,%g %g,%g" % (b, b, h, e)] + line + ["-draw", "rectangle %g,%g %g,%g" % (b, b, e, e)],
        "fliph": tri([(b, h), (h - 1, b), (h - 1, e)]) + line + ["-draw", "polygon %g,%g %g,%g %g,%g" % (e, h, h + 1, b, h + 1, e)],
        "flipv": tri([(h, b), (b, h - 1), (e, h - 1)]) + line + ["-draw", "polygon %g,%g %g,%g %g,%g" % (h, e, b, h + 1, e, h + 1)],
        "dice": line + ["-draw", "roundrectangle %g,%g %g,%g 2,2" % (b, b, e, e)] + fill + [
            "-draw", "circle %g,%g %g,%g" % (q + 1, q + 1, q + 1, q + 2), "-draw", "circle %g,%g %g,%g" % (h, h, h, h + 1),
            "-draw", "circle %g,%g %g,%g" % (e - q, e - q, e - q, e - q + 1)],
        "spinner": line + ["-draw", "arc %g,%g %g,%g 0,270" % (b, b, e, e)],
        "picker": fill + ["-draw", "rectangle %g,%g %g,%g" % (b, b, e, e)] + ["-fill", "#202020",
                                                                           "-draw", "rectangle %g,%g %g,%g" % (h, h, e, e)],
        "error": ["-fill", "#d03030", "-draw", "circle %g,%g %g,%g" % (h, h, h, 1), "-stroke", "white", "-strokewidth",
                  s // 8, "-draw", "line %g,%g %g,%g" % (q + 2, q + 2, e - q, e - q), "-draw",
                  "line %g,%g %g,%g" % (e - q, q + 2, q + 2, e - q)],
        "warning": tri([(h, 1), (s - 1, s - 2), (1, s - 2)]) + ["-fill", "#e0a020", "-draw",
                                                               "polygon %g,%g %g,%g %g,%g" % (h, 3, s - 4, s - 3, 3, s - 3),
                                                               "-fill", "#202020", "-draw",
                                                               "rectangle %g,%g %g,%g" % (h - 1.5, q + 2, h + 1.5, e - q)],
        "tip": ["-fill", "#3c78c8", "-draw", "circle %g,%g %g,%g" % (h, h, h, 1), "-fill", "white",
                "-draw", "rectangle %g,%g %g,%g" % (h - 1.5, h - 2, h + 1.5, e - 2), "-draw",
                "circle %g,%g %g,%g" % (h, q, h, q + 1.8)],
        "star": tri([(h, 0), (h + s * 0.12, h - s * 0.15), (s - 1, h - s * 0.12), (h + s * 0.2, h + s * 0.1), (h + s * 0.3, s - 1),
                     (h, h + s * 0.25), (h - s * 0.3, s - 1), (h - s * 0.2, h + s * 0.1), (0, h - s * 0.12), (h - s * 0.12, h - s * 0.15)]),
        "share": line + ["-draw", "circle %g,%g %g,%g" % (q + 1, h, q + 1, h + 3), "-draw", "circle %g,%g %g,%g" % (e - 2, q, e - 2, q + 3),
                         "-draw", "circle %g,%g %g,%g" % (e - 2, e - q, e - 2, e - q + 3)],
        "ink": fill + ["-draw", "circle %g,%g %g,%g" % (h, h + b, h, e)] + tri([(h, b), (q + 1, h), (e - q, h)]),
        "inkmask": ["-fill", "white", "-draw", "circle %g,%g %g,%g" % (h, h + b, h, e), "-draw",
                    "polygon %g,%g %g,%g %g,%g" % (h, b, q + 1, h, e - q, h)],
        "gear": line + ["-draw", "circle %g,%g %g,%g" % (h, h, h, q)] + fill + [
            "-draw", "rectangle %g,0 %g,%g" % (h - 1, h + 1, b + 1), "-draw", "rectangle %g,%g %g,%g" % (h - 1, e - 1, h + 1, s),
            "-draw", "rectangle 0,%g %g,%g" % (h - 1, b + 1, h + 1), "-draw", "rectangle %g,%g %g,%g" % (e - 1, h - 1, s, h + 1)],
        "switch_on": ["-fill", "#4778b2", "-draw", "roundrectangle 1,%g %g,%g %g,%g" % (q, s - 2, e - b, q, q),
                      "-fill", "white", "-draw", "circle %g,%g %g,%g" % (e - q, h, e - q, q + 2)],
        "switch_off": ["-fill", "#505050", "-draw", "roundrectangle 1,%g %g,%g %g,%g" % (q, s - 2, e - b, q, q),
                       "-fill", "#b0b0b0", "-draw", "circle %g,%g %g,%g" % (q + 1, h, q + 1, q + 2)],
        "cursor": ["-fill", "white", "-stroke", "black", "-draw", "polygon 1,1 1,%g %g,%g %g,%g" % (e, q + 1, e - q, e, h + 1)],
        "resize": ["-stroke", "black", "-strokewidth", 3, "-draw", "line 2,%g %g,%g" % (h, s - 3, h), "-stroke", "white",
                   "-strokewidth", 1, "-draw", "line 2,%g %g,%g" % (h, s - 3, h)],
        "expand": ["-stroke", "black", "-fill", "white", "-draw", "rectangle 2,2 %g,%g" % (s - 3, s - 3)],
        "pan": ["-stroke", "black", "-fill", "white", "-draw", "circle %g,%g %g,%g" % (h, h, h, 2)],
        "rotate": ["-stroke", "black", "-strokewidth", 3, "-fill", "none", "-draw", "arc 2,2 %g,%g 30,300" % (s - 3, s - 3),
                   "-stroke", "white", "-strokewidth", 1, "-draw", "arc 2,2 %g,%g 30,300" % (s - 3, s - 3)],
        "check_on": line + ["-draw", "rectangle 0,0 %g,%g" % (s - 1, s - 1), "-draw",
                            "polyline %g,%g %g,%g %g,%g" % (q - 1, h, h - 1, e - 1, e, q)],
        "check_off": line + ["-draw", "rectangle 0,0 %g,%g" % (s - 1, s - 1)],
        "radio_on": line + ["-draw", "circle %g,%g %g,0.5" % (h, h, h)] + fill + ["-draw", "circle %g,%g %g,%g" % (h, h, h, q + 1)],
        "radio_off": line + ["-draw", "circle %g,%g %g,0.5" % (h, h, h)],
        "handle": fill + ["-draw", "roundrectangle 0,0 %g,%g 2,2" % (s - 1, s - 1)],
        "app": ["-fill", "#1e1e1e", "-draw", "roundrectangle 0,0 %g,%g %g,%g" % (s - 1, s - 1, s / 6, s / 6),
                "-fill", "#c87b2c", "-draw", "circle %g,%g %g,%g" % (h, h, h, s / 6),
                "-fill", "#1e1e1e", "-draw", "circle %g,%g %g,%g" % (h, h, h, s / 3)],
    }
    if glyph.startswith("dropper"):
        tip = {"dropper_black": "#000000", "dropper_gray": "#808080", "dropper_white": "#ffffff"}.get(glyph, c)
        return line + ["-draw", "line %g,%g %g,%g" % (b + 1, e - 1, e - q, q)] + [
            "-stroke", "none", "-fill", c, "-draw", "circle %g,%g %g,%g" % (e - b - 1, b + 1, e - b - 1, b + 3),
            "-fill", tip, "-stroke", "#808080", "-strokewidth", 1, "-draw", "circle %g,%g %g,%g" % (b + 1, e - 1, b + 1, e - 3)]
    if glyph == "starline":
        return [a if a != "polygon" else a for a in d["star"]][:0] + ["-stroke", c, "-fill", "none", "-strokewidth", 1,
                                                                        "-draw", d["star"][-1]]
    if glyph.startswith("split_"):
        parts = glyph.split("_")
        base = fill + ["-draw", "rectangle 2,4 %g,%g" % (s - 3, s - 5)]
        if parts[1] == "none":
            return line + ["-draw", "rectangle 2,4 %g,%g" % (s - 3, s - 5)]
        if parts[1] == "horizontal":
            return line + ["-draw", "rectangle 2,4 %g,%g" % (s - 3, s - 5)] + fill + [
                "-draw", "rectangle 2,%g %g,%g" % (h if parts[2] == "AB" else 4, s - 3, s - 5 if parts[2] == "AB" else h)]
        return line + ["-draw", "rectangle 2,4 %g,%g" % (s - 3, s - 5)] + fill + [
            "-draw", "rectangle %g,4 %g,%g" % (h if parts[2] == "AB" else 2, s - 3 if parts[2] == "AB" else h, s - 5)]
    return d[glyph]


def draw_icon(path, size, glyph, colour):
    subprocess.run(["convert", "-size", "%dx%d" % (size, size), "xc:none"] + [str(a) for a in glyph_draw(glyph, size, colour)]
                   + ["PNG32:" + path], check=True, env=dict(os.environ, MAGICK_THREAD_LIMIT="1"))


def _convert(*args):
    subprocess.run(["convert"] + [str(a) for a in args], check=True, env=dict(os.environ, MAGICK_THREAD_LIMIT="1"))


def write_png(path, rows):
    """Writes rows of (r, g, b, a) pixels as an RGBA PNG, pixel for pixel."""
    import struct
    import zlib

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in rows)
    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def draw_ink_cartridges(out):
    """The split-toning handles: a 21 x 21 cartridge whose window lets the
    ink's colour (painted behind the icon) show through, and whose point at
    column 10, row 20 marks the ink's place on the bar. Drawn pixel by pixel:
    the handle's mask is cut from the silhouette, so no edge may be blended."""
    size = 21

    def body(x, y):
        if 4 <= y <= 14:
            return 4 <= x <= 16
        if 15 <= y <= 20:  # the point narrows by one pixel a side per row
            return y - 10 <= x <= 30 - y
        return False

    def window(x, y):
        return 6 <= x <= 14 and 6 <= y <= 13

    clear, black, glint = (0, 0, 0, 0), (0, 0, 0, 255), (255, 255, 255, 76)
    plain = [[black if body(x, y) and not window(x, y) else clear for x in range(size)] for y in range(size)]
    selected = [[glint if window(x, y) and y <= 9 else plain[y][x] for x in range(size)] for y in range(size)]
    mask = [[black if body(x, y) else clear for x in range(size)] for y in range(size)]
    names = {"ink.png": plain, "ink_selected.png": selected, "ink-mask.png": mask, "ink_selected-mask.png": mask}
    os.makedirs(os.path.join(out, "icons"), exist_ok=True)
    for name, rows in names.items():
        write_png(os.path.join(out, "icons", name), rows)
    return [("icons/" + name, "icons/" + name) for name in names]


def draw_side_arrows(out):
    """The disclosure and dock arrows: a solid triangle 11 pixels wide and 7
    high pointing down (7 x 11 when it points left or right), passive grey
    or bright under the pointer. Drawn pixel by pixel so the point is one
    sharp pixel on the centre column."""
    def down(x, y):  # rows 1 to 6 narrow by a pixel a side, from all 11 columns to column 5
        return 1 <= y <= 6 and y - 1 <= x <= 11 - y

    shapes = {"D": (11, 7, lambda x, y: down(x, y)), "U": (11, 7, lambda x, y: down(x, 6 - y)),
              "R": (7, 11, lambda x, y: down(y, x)), "L": (7, 11, lambda x, y: down(y, 6 - x))}
    entries = []
    os.makedirs(os.path.join(out, "icons"), exist_ok=True)
    for side, (w, h, inside) in shapes.items():
        for look, grey in (("Passive", 0x9a), ("Hover", 0xff)):
            rows = [[(grey, grey, grey, 255) if inside(x, y) else (0, 0, 0, 0) for x in range(w)] for y in range(h)]
            name = "icons/%s-Arrow-Side-%s" % (side, look)
            write_png(os.path.join(out, name + ".png"), rows)
            entries.append((name, name + ".png"))
    return entries


def draw_pictures(out):
    # The placeholder of an image that cannot be read: a torn photograph.
    _convert("-size", "128x128", "xc:#2a2a2a", "-fill", "#6a6a6a", "-draw",
             "polygon 16,24 112,24 112,70 90,60 70,82 40,64 16,80", "-fill", "#4a4a4a", "-draw",
                    "polygon 16,90 40,74 70,92 90,70 112,80 112,104 16,104", "-stroke", "#d03030", "-strokewidth", 6,
                    "-draw", "line 40,40 88,88", "-draw", "line 88,40 40,88", "PNG32:" + os.path.join(out, "error_corrupt.png"))
    # About box picture: a film strip of warm and cool frames.
    frames = []
    for i, c in enumerate(["#c87b2c", "#3c6596", "#8c8c8c", "#a0522d", "#4778b2"]):
        x = 20 + i * 76
        frames += ["-fill", c, "-draw", "rectangle %d,50 %d,150" % (x, x + 66)]
    holes = []
    for x in range(10, 400, 24):
        holes += ["-draw", "roundrectangle %d,18 %d,34 3,3" % (x, x + 12), "-draw", "roundrectangle %d,166 %d,182 3,3" % (x, x + 12)]
    _convert("-size", "400x200", "xc:#141210", *frames, "-fill", "#e6e1d6", *holes, "PNG32:" + os.path.join(out, "About.png"))
    # The quiet strip that closes the control column.
    marks = sum([["-draw", "rectangle %d,10 %d,14" % (x, x + 6)] for x in range(8, 192, 14)], [])
    _convert("-size", "200x24", "xc:none", "-fill", "#3a3a3a", "-draw", "roundrectangle 0,8 199,16 4,4",
             "-fill", "#555555", *marks, "PNG32:" + os.path.join(out, "decoration.png"))


def main():
    source, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    entries = []  # (alias, file)
    for name, size, glyph, ext in ICONS:
        file_name = name if ext else name + ".png"
        path = os.path.join(out, file_name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        draw_icon(path, size, glyph, colour_for(name))
        entries.append((name, file_name))
    draw_pictures(out)
    entries += draw_ink_cartridges(out)
    entries += draw_side_arrows(out)
    entries += [("error_corrupt", "error_corrupt.png"), ("About.png", "About.png"), ("decoration", "decoration.png")]
    static = os.path.join(source, "resources")
    for folder, _, files in os.walk(static):
        for f in files:
            rel = os.path.relpath(os.path.join(folder, f), static)
            target = os.path.join(out, rel)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copyfile(os.path.join(folder, f), target)
            entries.append((rel, rel))
    with open(os.path.join(out, "lumetra.qrc"), "w", encoding="utf-8") as qrc:
        qrc.write("<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/\">\n")
        for alias, file_name in sorted(entries):
            qrc.write("    <file alias=\"%s\">%s</file>\n" % (alias, file_name))
        qrc.write("</qresource>\n</RCC>\n")


if __name__ == "__main__":
    main()
