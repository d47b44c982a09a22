#!/usr/bin/env python3
"""Extracts the expected registry of the product filter from the design text.

Usage: extract_registry_table.py DESIGN.md OUTPUT.tsv [UI_LANGUAGE]

Reads the product's 146-row parameter table and the base registrations of the
filter base class, applies them in registration order (product table first)
the way the registry does (a later registration replaces type, default and
name; modes accumulate; "not saved" sticks), and writes one line per key in
ascending signed keyid order:

    key  keyid  type  default  display-name  modes  saved

The base rows depend on the product's answers: its new-layer kind is 4 (so
the conditional new-layer row is registered) and it does not register the
intensity row. Translated defaults are their English source texts; language
maps use UI_LANGUAGE (default en-us) as their one locale.
"""
import re
import sys

TYPE_CODES = {"bool": 1, "int": 2, "double": 6, "text": 10}

PRODUCT_ROW = re.compile(
    r"^\| (\d+) \| `(....)` \| (bool|int|double|text) \| (.*) \| \"(.*)\" \| '(....)' \| (yes|no) \|$")
BASE_ROW = re.compile(
    r"^\| `(....)` \| (\d+) \| (.*) \| \"(.*)\" \| (0|'FMAF') \| (yes|no) \| (.*) \|$")


def code(text):
    v = 0
    for c in text:
        v = v * 256 + ord(c)
    return v - 2 ** 32 if v >= 2 ** 31 else v


def fmt_double(x):
    return "%.15g" % x


def product_default(kind, raw):
    if kind == "bool":
        assert raw in ("true", "false"), raw
        return raw
    if kind == "int":
        if raw.startswith("'"):
            return str(code(raw.strip("'")))
        return str(int(raw))
    if kind == "double":
        return fmt_double(float(raw))
    assert raw.startswith('"') and raw.endswith('"'), raw
    return raw[1:-1]


def base_default(type_code, raw, ui):
    translated = re.search(r'translated "([^"]*)"', raw)
    if raw.startswith("a map with one entry"):
        return "{%s=%s}" % (ui, translated.group(1))
    if raw == "an empty map":
        return "{}"
    if raw == "empty text":
        return ""
    if translated:
        return translated.group(1)
    if type_code == 1:
        assert raw in ("true", "false"), raw
        return raw
    return str(int(raw))


def base_row_applies(condition):
    if condition == "always":
        return True
    if "registersIntensity" in condition:
        return False  # the product keeps the base answer, false
    if "newLayerKind" in condition:
        return True   # the product's kind is 4
    raise ValueError("unknown condition: " + condition)


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    ui = sys.argv[3] if len(sys.argv) == 4 else "en-us"
    product, base = [], []
    with open(sys.argv[1], encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            m = PRODUCT_ROW.match(line)
            if m:
                n, key, kind, raw, name, mode, saved = m.groups()
                product.append((int(n), key, TYPE_CODES[kind], product_default(kind, raw), name,
                                code(mode), saved == "yes"))
                continue
            m = BASE_ROW.match(line)
            if m:
                key, type_code, raw, name, mode, saved, condition = m.groups()
                if base_row_applies(condition):
                    base.append((key, int(type_code), base_default(int(type_code), raw, ui), name,
                                 0 if mode == "0" else code(mode.strip("'")), saved == "yes"))
    numbers = [row[0] for row in product]
    if numbers != list(range(1, 147)):
        sys.exit("product table rows are not 1..146: %d rows" % len(product))
    if len(base) != 12:
        sys.exit("expected 12 base registrations, found %d" % len(base))

    table, members, unsaved = {}, {}, {}
    for row in [r[1:] for r in product] + base:
        key, type_code, default, name, mode, saved = row
        keyid = code(key)
        table[keyid] = (key, type_code, default, name)
        members.setdefault(keyid, set()).add(mode)
        if not saved:
            unsaved.setdefault(keyid, set()).add(mode)

    def mode_text(m):
        if m == 0:
            return "0"
        u = m & 0xFFFFFFFF
        return "".join(chr((u >> s) & 0xFF) for s in (24, 16, 8, 0))

    with open(sys.argv[2], "w", encoding="utf-8", newline="\n") as out:
        for keyid in sorted(table):
            key, type_code, default, name = table[keyid]
            modes = ",".join(mode_text(m) for m in sorted(members[keyid]))
            saved = "no" if keyid in unsaved else "yes"
            out.write("\t".join([key, str(keyid), str(type_code), default, name, modes, saved]) + "\n")


if __name__ == "__main__":
    main()
