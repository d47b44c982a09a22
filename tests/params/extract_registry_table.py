#!/usr/bin/env python3
"""Computes the registry the product filter should end up with, as a check
on the registry code that does not share a line with it.

Usage: extract_registry_table.py PARAMETER_TABLE.tsv BASE_REGISTRATIONS.tsv OUTPUT.tsv [UI_LANGUAGE]

PARAMETER_TABLE.tsv is params/ParameterTable.tsv (the product's own rows);
BASE_REGISTRATIONS.tsv is tests/params/data/base_registrations.tsv (what every
filter registers before). They are applied in registration order, product
table first, the way the registry does it (a later registration replaces
type, default and name; modes accumulate; "not saved" sticks), and one line
per key is written in ascending signed keyid order:

    key  keyid  type  default  display-name  modes  saved

Language maps use UI_LANGUAGE (default en-us) as their one locale. The
result is tests/params/data/registry.tsv, which the registry's dump must
equal; a test runs this script and compares.
"""
import re
import sys

TYPE_CODES = {"bool": 1, "int": 2, "double": 6, "map": 8, "text": 10}


def code(text):
    v = 0
    for c in text:
        v = v * 256 + ord(c)
    return v - 2 ** 32 if v >= 2 ** 31 else v


def fmt_double(x):
    return "%.15g" % x


def default_text(kind, raw, ui):
    if kind == "bool":
        assert raw in ("true", "false"), raw
        return raw
    if kind == "int":
        if raw.startswith("'"):
            return str(code(raw.strip("'")))
        return str(int(raw))
    if kind == "double":
        return fmt_double(float(raw))
    if kind == "map":
        if raw == "{}":
            return raw
        m = re.fullmatch(r"\{ui:(.*)\}", raw)
        assert m, raw
        return "{%s=%s}" % (ui, m.group(1))
    assert raw.startswith('"') and raw.endswith('"'), raw
    return raw[1:-1]


def read_tsv(path, columns):
    rows = []
    with open(path, encoding="utf-8") as f:
        header = None
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            if header is None:
                header = fields
                missing = [c for c in columns if c not in header]
                if missing:
                    sys.exit("%s: no column %s" % (path, ", ".join(missing)))
                continue
            rows.append(dict(zip(header, fields)))
    return rows


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    ui = sys.argv[4] if len(sys.argv) == 5 else "en-us"
    registrations = []
    for row in read_tsv(sys.argv[1], ["code", "type", "default", "name", "modes", "saved"]):
        for mode in row["modes"].split(","):
            registrations.append((row["code"], TYPE_CODES[row["type"]], default_text(row["type"], row["default"], ui),
                                  row["name"], code(mode), row["saved"] == "yes"))
    for row in read_tsv(sys.argv[2], ["code", "type", "default", "name", "mode", "saved"]):
        mode = 0 if row["mode"] == "0" else code(row["mode"])
        registrations.append((row["code"], TYPE_CODES[row["type"]], default_text(row["type"], row["default"], ui),
                              row["name"], mode, row["saved"] == "yes"))

    table, members, unsaved = {}, {}, {}
    for key, type_code, default, name, mode, saved in registrations:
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

    with open(sys.argv[3], "w", encoding="utf-8", newline="\n") as out:
        for keyid in sorted(table):
            key, type_code, default, name = table[keyid]
            modes = ",".join(mode_text(m) for m in sorted(members[keyid]))
            saved = "no" if keyid in unsaved else "yes"
            out.write("\t".join([key, str(keyid), str(type_code), default, name, modes, saved]) + "\n")


if __name__ == "__main__":
    main()
