#!/usr/bin/env python3
"""Makes the user content of the previous major version for the import tests.

    make_previous_version_tree.py <user folder> <factory look file name>

Writes <user folder>/Quarrow/Lumetra 5/ with looks in several languages, a
look with only a Japanese name, one without any name, one broken document,
a favourites list and a grain preset.
"""
import os
import sys
from xml.sax.saxutils import quoteattr

PARAMS = """    <parameters>
        <!--Grain Enable-->
        <param keyid="1128752487">false</param>
        <!--Filter Mode-->
        <param keyid="1181306191">1815372646</param>
    </parameters>
"""


def document(filter_name, languages):
    langs = "".join('        <lang locale=%s name=%s category=%s desc=""/>\n' % tuple(map(quoteattr, l))
                    for l in languages)
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<setting set="Lumetra 5" filter="%s" vxxml_version="1">\n'
            '    <languages>\n%s    </languages>\n%s</setting>\n' % (filter_name, langs, PARAMS))


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    root = os.path.join(sys.argv[1], "Quarrow", "Lumetra 5")
    factory_look = sys.argv[2]
    looks = os.path.join(root, "Lumetra")
    write(os.path.join(looks, "warm.f1s"), document("Lumetra", [
        ("en_us", "Warm Portrait", "Portrait"), ("ja_jp", "暖かいポートレート", "ポートレート")]))
    # Same category as warm: each look must keep a file of its own.
    write(os.path.join(looks, "cool.f1s"), document("Lumetra", [("en_us", "Cool Portrait", "Portrait")]))
    write(os.path.join(looks, "only-japanese.f1s"), document("Lumetra", [("ja_jp", "夕焼け", "風景")]))
    write(os.path.join(looks, "nameless.f1s"), document("Lumetra", []))
    write(os.path.join(looks, "broken.f1s"), '<?xml version="1.0"?>\n<setting filter="Lumetra"><parameters>')
    write(os.path.join(looks, "Fav.dat"),
          "</warm.f1s\n</gone.f1s\n>/%s\n>/No Such Category__No Such Look.f1s\nnot a key\n" % factory_look)
    write(os.path.join(root, "Grain", "fine.f1s"), document("Grain", [("en_us", "Fine & Soft", "Mine")]))


if __name__ == "__main__":
    main()
