#!/usr/bin/env python3
"""Writes the product's parameter registrations and key constants from the
parameter table.

Usage: generate_parameter_table.py TABLE.tsv OUTDIR

TABLE.tsv is params/ParameterTable.tsv (its header comment describes the
columns). OUTDIR receives LumetraParameterTable.cpp (one registration a row,
in the table's order, which is the registration order) and ParameterKeys.h
(a named constant for every key). Both are checked in; a test regenerates
them and compares the bytes, so run this after editing the table.
Malformed rows stop it with the line number and the reason.
"""
import os
import re
import sys

TYPES = {"bool": 1, "int": 2, "double": 6, "text": 10}
MODES = ("FMAF", "l4cf", "l4bw")
COLUMNS = ["code", "constant", "type", "default", "name", "modes", "saved", "min", "max", "held"]
# Columns a row may leave off at its end: a parameter without a range.
OPTIONAL_COLUMNS = 3
CODE = re.compile(r"[\x21-\x7e]{4}")
CONSTANT = re.compile(r"kKey[A-Z][A-Za-z0-9]*")


class TableError(Exception):
    pass


def four_cc(code):
    value = 0
    for ch in code:
        value = (value << 8) | ord(ch)
    return value - (1 << 32) if value >= (1 << 31) else value


def c_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def default_text(kind, raw):
    """The default as the registration table spells it."""
    if kind == "bool":
        if raw not in ("true", "false"):
            raise TableError("a bool default is true or false, not %r" % raw)
        return raw
    if kind == "int":
        m = re.fullmatch(r"'(.{4})'", raw)
        if m:
            return str(four_cc(m.group(1)))
        if not re.fullmatch(r"-?\d+", raw) or not -(1 << 31) <= int(raw) < (1 << 31):
            raise TableError("an int default is a 32-bit number or a 'four-letter code', not %r" % raw)
        return str(int(raw))
    if kind == "double":
        try:
            float(raw)
        except ValueError:
            raise TableError("a double default is a number, not %r" % raw)
        return raw
    m = re.fullmatch(r'"(.*)"', raw)
    if not m:
        raise TableError('a text default is "quoted", not %r' % raw)
    return m.group(1)


def read_range(kind, fields, default):
    """(min, max, held) as the table spells them, or None for a row without a
    range. Only numbers have a range; it holds the default, an int's ends are
    whole numbers, and held is yes or no."""
    if not fields:
        return None
    held = fields[2]
    if held not in ("yes", "no"):
        raise TableError("held is yes or no, not %r" % held)
    if kind not in ("int", "double"):
        raise TableError("only int and double parameters have a range, not %s" % kind)
    ends = []
    for word, raw in zip(("min", "max"), fields[:2]):
        pattern = r"-?\d+" if kind == "int" else r"-?\d+(\.\d+)?"
        if not re.fullmatch(pattern, raw):
            raise TableError("the %s of a range is a%s number, not %r"
                             % (word, " whole" if kind == "int" else "", raw))
        ends.append(raw)
    low, high = float(ends[0]), float(ends[1])
    if not low < high:
        raise TableError("the range's min %s is not below its max %s" % (ends[0], ends[1]))
    if not low <= default <= high:
        raise TableError("the default lies outside the range %s .. %s" % (ends[0], ends[1]))
    return (ends[0], ends[1], "true" if held == "yes" else "false")


def read_table(path):
    """Rows of (code, constant, type, default text, name, mode, saved, range),
    one per registration, in order; range is (min, max, held) or None."""
    rows, codes, constants = [], {}, {}
    header_seen = False
    with open(path, encoding="utf-8", newline="") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\r\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            try:
                if not header_seen:
                    if fields != COLUMNS:
                        raise TableError("the header must be: " + " ".join(COLUMNS))
                    header_seen = True
                    continue
                if len(fields) not in (len(COLUMNS) - OPTIONAL_COLUMNS, len(COLUMNS)):
                    raise TableError("%d columns, expected %d, or %d with a range"
                                     % (len(fields), len(COLUMNS) - OPTIONAL_COLUMNS, len(COLUMNS)))
                code, constant, kind, default, name, modes, saved = fields[:7]
                if not CODE.fullmatch(code):
                    raise TableError("the code must be four printable letters, not %r" % code)
                if not CONSTANT.fullmatch(constant):
                    raise TableError("the constant must look like kKeyName, not %r" % constant)
                if kind not in TYPES:
                    raise TableError("unknown type %r" % kind)
                if not name:
                    raise TableError("the display name is empty")
                if saved not in ("yes", "no"):
                    raise TableError("saved is yes or no, not %r" % saved)
                mode_list = modes.split(",")
                for mode in mode_list:
                    if mode not in MODES:
                        raise TableError("unknown mode %r" % mode)
                if code in codes:
                    raise TableError("%s is already on line %d" % (code, codes[code]))
                if constant in constants:
                    raise TableError("%s already names %s" % (constant, constants[constant]))
                codes[code] = number
                constants[constant] = code
                text = default_text(kind, default)
                value_range = read_range(kind, fields[7:], float(text) if kind in ("int", "double") else None)
            except TableError as e:
                raise TableError("%s:%d: %s" % (path, number, e))
            for mode in mode_list:
                rows.append((code, constant, kind, text, name, mode, saved == "yes", value_range))
    if not header_seen:
        raise TableError("%s: no header line" % path)
    return rows


def table_source(rows):
    out = ["// Generated from params/ParameterTable.tsv by params/tablegen/generate_parameter_table.py;",
           "// edit the table and run the generator, not this file.",
           "// One row a line, as the generator writes them:",
           "// clang-format off",
           '#include "params/LumetraParameterTable.h"',
           "",
           "const LumetraParameterRow kLumetraParameterTable[] = {"]
    for code, _, kind, default, name, mode, saved, value_range in rows:
        ranged = "true, %s, %s, %s" % value_range if value_range else "false, 0, 0, false"
        out.append("    {%s, %d, %s, %s, %s, %s, %s}," % (c_string(code), TYPES[kind], c_string(default), c_string(name),
                                                        c_string(mode), "true" if saved else "false", ranged))
    out += ["};", "", "const int kLumetraParameterCount = %d;" % len(rows), ""]
    return "\n".join(out)


def keys_header(rows):
    out = ["#pragma once",
           "",
           "// Generated from params/ParameterTable.tsv by params/tablegen/generate_parameter_table.py;",
           "// edit the table and run the generator, not this file.",
           "//",
           "// A named constant for every key of the product's parameter table.",
           "// One key a line, as the generator writes them:",
           "// clang-format off",
           "",
           '#include "params/FourCharCode.h"',
           ""]
    seen = set()
    for code, constant, _, _, name, _, _, _ in rows:
        if code in seen:
            continue
        seen.add(code)
        out.append("constexpr int32_t %s = fourCharCode(%s); // %s" % (constant, c_string(code), name))
    out.append("")
    return "\n".join(out)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    try:
        rows = read_table(sys.argv[1])
    except (TableError, OSError) as e:
        sys.exit(str(e))
    outputs = {"LumetraParameterTable.cpp": table_source(rows), "ParameterKeys.h": keys_header(rows)}
    for name, text in outputs.items():
        with open(os.path.join(sys.argv[2], name), "w", encoding="utf-8", newline="\n") as f:
            f.write(text)


if __name__ == "__main__":
    main()
