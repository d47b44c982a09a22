#!/usr/bin/env python3
"""Makes the factory data folder: the complete looks, the panel presets and
the overlay textures with their descriptors.

Usage: make_factory.py SOURCE_ROOT OUTPUT_FOLDER [--jobs N] [--only documents|images]

OUTPUT_FOLDER becomes the factory data folder (installed as
<prefix>/share/Quarrow/Lumetra 6). Everything is made from the tables in
this folder and ImageMagick; nothing is downloaded. A texture image that
comes out empty fails the run (texture_check.py).
"""
import argparse
import concurrent.futures
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import looks  # noqa: E402
import presets  # noqa: E402
import settingdoc  # noqa: E402
import texture_check  # noqa: E402
import textures  # noqa: E402


def languages(name, ja, category, category_ja, desc, desc_ja):
    return {"en_us": (name, category, desc), "ja_jp": (ja, category_ja, desc_ja)}


def panel_values(table, folder, values):
    out = {key: table[key].default for key in presets.PANEL_KEYS[folder]}
    out.update(values)
    return out


def write_presets(table, root):
    made = {}
    for folder, entries in presets.panel_presets().items():
        made[folder] = []
        for p in entries:
            values = panel_values(table, folder, p["values"])
            cat_ja = presets.JA.get(p["category"], p["category"])
            doc = settingdoc.document(table, folder, languages(p["name"], p["ja"], p["category"], cat_ja,
                                                                p["desc"], p["desc_ja"]), values)
            file_name = settingdoc.escape_file_name(p["name"]) + ".f1s"
            settingdoc.write(os.path.join(root, folder, file_name), doc)
            made[folder].append((file_name[:-4], values))
    return made


def selection(table, folder, values, made):
    """The panel preset a look's values came from, or a custom selection."""
    mine = {key: values.get(key, table[key].default) for key in presets.PANEL_KEYS[folder]}
    for file_name, preset_values in made[folder]:
        if preset_values == mine:
            return "Factory: " + file_name
    return "Custom: Custom"


def write_looks(table, root, made):
    names = set()
    for look in looks.looks():
        values = {key: p.default for key, p in table.items()}
        values.update(look["values"])
        for folder, key in presets.PRESET_KEY.items():
            values[key] = selection(table, folder, values, made)
        file_name = settingdoc.setting_file_name(look["category"], look["name"])
        if file_name in names:
            raise SystemExit("two looks share the file " + file_name)
        names.add(file_name)
        doc = settingdoc.document(table, "Lumetra", languages(look["name"], look["ja"], look["category"],
                                                               look["category_ja"], look["desc"], look["desc_ja"]),
                                  values)
        settingdoc.write(os.path.join(root, "Lumetra", file_name), doc)


LAYER_KEY = {"Border": "TBLy", "DustScratch": "TDLy", "LightLeak": "TLLy"}


def layer_text(t):
    # File name, blend, orientation flag, opacity, enabled, then the fields
    # a fresh layer holds (zoom 1 last).
    fields = [t["name"] + "_rgb.jpg", str(t["blend"]), str(t["orientation"]), settingdoc.format_double(t["opacity"]),
              "1", "0", "0", "0", "0", "0", "0", "0", "1"]
    return "*^*".join(fields)


def write_texture_descriptors(table, folder):
    for t in textures.catalogue():
        values = {LAYER_KEY[t["kind"]]: layer_text(t), "TxMO": t["kind"]}
        doc = settingdoc.document(table, t["kind"], {
            "en_us": (t["title"], t["category"], ""),
            "ja_jp": (t["title_ja"], textures.CATEGORY_JA[t["category"]], "")}, values, keep_unsaved=("TxMO",))
        settingdoc.write(os.path.join(folder, t["name"] + ".f1s"), doc)


def draw_and_check(t, folder):
    textures.draw(t, folder)
    return texture_check.problems(os.path.join(folder, t["name"]))


def draw_textures(folder, jobs):
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        futures = [pool.submit(draw_and_check, t, folder) for t in textures.catalogue()]
        found = [line for f in futures for line in f.result()]
    if found:
        raise SystemExit("\n".join(found + ["%d factory texture images are empty" % len(found)]))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("source_root")
    parser.add_argument("output")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--only", choices=("documents", "images"),
                        help="the setting documents alone (quick), or the texture images alone (slow)")
    args = parser.parse_args()
    root = args.output
    texture_folder = os.path.join(root, "Textures")
    os.makedirs(texture_folder, exist_ok=True)
    if args.only != "images":
        table = settingdoc.load_table(args.source_root)
        for sub in list(presets.PANEL_KEYS) + ["Lumetra"]:
            shutil.rmtree(os.path.join(root, sub), ignore_errors=True)
        made = write_presets(table, root)
        write_looks(table, root, made)
        write_texture_descriptors(table, texture_folder)
    if args.only != "documents":
        draw_textures(texture_folder, args.jobs)


if __name__ == "__main__":
    main()
