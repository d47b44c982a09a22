"""Writes setting documents (.f1s) byte for byte as the program's own writer
does, from the parameter table the program is built with.

The table is read from params/LumetraParameterTable.cpp, so a key, type or
display name changed there reaches the factory data at the next build.
"""
import os
import re

ROW = re.compile(r'^\s*\{"(....)", (\d+), "((?:[^"\\]|\\.)*)", "((?:[^"\\]|\\.)*)", "(....)", (true|false), '
                 r'(true|false), (-?[\d.]+), (-?[\d.]+), (?:true|false)\},')

BOOL, INT, DOUBLE, TEXT = 1, 2, 6, 10


def fourcc(text):
    v = 0
    for c in text:
        v = v * 256 + ord(c)
    return v - 2 ** 32 if v >= 2 ** 31 else v


class Parameter:
    def __init__(self, key, type_code, default_text, name, mode, saved, value_range=None):
        self.key = key
        self.keyid = fourcc(key)
        self.type = type_code
        self.name = name
        self.mode = mode
        self.saved = saved
        self.range = value_range  # (min, max) of the parameter's slider, or None
        if type_code == BOOL:
            self.default = default_text == "true"
        elif type_code == INT:
            self.default = int(default_text)
        elif type_code == DOUBLE:
            self.default = float(default_text)
        else:
            self.default = default_text


def _unescape_c(text):
    return bytes(text, "utf-8").decode("unicode_escape").encode("latin-1").decode("utf-8")


def load_table(source_root):
    path = os.path.join(source_root, "params", "LumetraParameterTable.cpp")
    table = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = ROW.match(line)
            if not m:
                continue
            key, type_code, default_text, name, mode, saved, ranged, low, high = m.groups()
            table[key] = Parameter(key, int(type_code), _unescape_c(default_text), _unescape_c(name), mode,
                                   saved == "true", (float(low), float(high)) if ranged == "true" else None)
    if len(table) < 100:
        raise SystemExit("%s: parameter table not found" % path)
    return table


def format_double(x):
    # The program writes at most 15 significant digits, like "%.15g".
    text = "%.15g" % float(x)
    return "0" if text == "-0" else text


def value_text(param, value):
    if param.type == BOOL:
        return "true" if value else "false"
    if param.type == INT:
        if isinstance(value, str):
            value = fourcc(value)
        return str(int(value))
    if param.type == DOUBLE:
        return format_double(value)
    return str(value)


def _escape(text, attribute):
    text = text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")
    if attribute:
        text = text.replace("\n", "&#10;").replace("\r", "&#13;").replace("\t", "&#9;")
    return text


def document(table, filter_id, languages, values, keep_unsaved=()):
    """languages: {locale: (name, category, description)}, locale like "en_us".
    values: {key: value}; keys the table marks as not saved (or as belonging
    to the other film mode) are left out, as the program's save does, unless
    named in keep_unsaved."""
    mode = values.get("FiMO")
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<setting set="Lumetra 6" filter="%s" vxxml_version="1">' % _escape(filter_id, True)]
    if languages:
        lines.append("    <languages>")
        for locale in sorted(languages):
            name, category, desc = languages[locale]
            lines.append('        <lang locale="%s" name="%s" category="%s" desc="%s"/>' % (
                _escape(locale, True), _escape(name, True), _escape(category, True), _escape(desc, True)))
        lines.append("    </languages>")
    else:
        lines.append("    <languages/>")
    params = []
    for key, value in values.items():
        param = table[key]
        if not param.saved and key not in keep_unsaved:
            continue
        if mode == "l4bw" and param.mode == "l4cf":
            continue
        if mode not in (None, "l4bw") and param.mode == "l4bw":
            continue
        # The program renders a value beyond its slider as the slider's end:
        # a factory look must not rely on one.
        if param.range and not param.range[0] <= float(value) <= param.range[1]:
            raise SystemExit("%s: %s (%s) = %s lies outside its slider's range %g .. %g"
                             % (languages.get("en_us", (filter_id,))[0], key, param.name, value, param.range[0],
                                param.range[1]))
        params.append((param.keyid, param, value))
    params.sort(key=lambda p: p[0])
    if params:
        lines.append("    <parameters>")
        for keyid, param, value in params:
            lines.append("        <!--%s-->" % param.name)
            lines.append('        <param keyid="%d">%s</param>' % (keyid, _escape(value_text(param, value), False)))
        lines.append("    </parameters>")
    else:
        lines.append("    <parameters/>")
    lines.append("</setting>")
    return ("\n".join(lines) + "\n").encode("utf-8")


ESCAPES = [("\\", "-1-"), (":", "-2-"), ("<", "-3-"), (">", "-4-"), ("/", "-5-"), ("|", "-6-"), ('"', "-7-"),
           ("*", "-8-"), ("?", "-9-"), ("'", "-10-"), ("  ", "_")]


def escape_file_name(text):
    for old, new in ESCAPES:
        text = text.replace(old, new)
    return text


def setting_file_name(category, name):
    name = name.strip()
    text = (category + "__" + name + ".f1s") if category else (name + ".f1s")
    return escape_file_name(text)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)
