#!/usr/bin/env python3
"""Writes the reader's corpus of hostile setting documents into data/corpus/.

Each file is a case the reader must refuse cleanly (a false result, the
caller's values kept); files named ok-* must read. Cases found by the random
mutation test are added here, so the corpus can be rebuilt from this script.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "data", "corpus")

HEAD = b'<?xml version="1.0" encoding="UTF-8"?>\n<setting set="Lumetra 6" filter="Lumetra" vxxml_version="1">\n'
LANG = b'    <languages>\n        <lang locale="en_us" name="N" category="C" desc=""/>\n    </languages>\n'


def doc(params, languages=LANG):
    return HEAD + languages + b"    <parameters>\n" + params + b"    </parameters>\n</setting>\n"


CASES = {
    "truncated.f1s": doc(b'        <param keyid="1282963046">90</param>\n')[:-30],
    "empty.f1s": b"",
    "only-declaration.f1s": b'<?xml version="1.0" encoding="UTF-8"?>\n',
    # Bytes that are not UTF-8 read as replacement characters.
    "ok-invalid-utf8.f1s": doc(b'        <param keyid="1129461362">\xc3\x28</param>\n'),
    "ok-latin1-name.f1s": HEAD + b'    <languages>\n        <lang locale="de_de" name="Gr\xfcn"/>\n    </languages>\n</setting>\n',
    "keyid-letters.f1s": doc(b'        <param keyid="CGeg">true</param>\n'),
    "keyid-33-bits.f1s": doc(b'        <param keyid="4294967296">1</param>\n'),
    "keyid-huge.f1s": doc(b'        <param keyid="' + b"9" * 400 + b'">1</param>\n'),
    "keyid-plus.f1s": doc(b'        <param keyid="+12">1</param>\n'),
    "keyid-empty.f1s": doc(b'        <param keyid="">1</param>\n'),
    "keyid-missing.f1s": doc(b'        <param>1</param>\n'),
    "keyid-below-int.f1s": doc(b'        <param keyid="-2147483649">1</param>\n'),
    "dtd-entities.f1s": b'<?xml version="1.0"?>\n<!DOCTYPE setting [<!ENTITY x "y">]>\n<setting><languages><lang locale="en" name="&x;"/></languages></setting>\n',
    "unclosed-comment.f1s": doc(b'        <!--Grain Enable\n        <param keyid="1128752487">true</param>\n'),
    "double-dash-comment.f1s": doc(b'        <!--a--b-->\n        <param keyid="1128752487">true</param>\n'),
    "nul-character.f1s": doc(b'        <param keyid="1129461362">a\x00b</param>\n'),
    "deep-nesting.f1s": b"<setting>" + b"<a>" * 5000,
    "mismatched-tags.f1s": doc(b'        <param keyid="1128752487">true</parameter>\n'),
    "two-roots.f1s": doc(b"") + b"<setting/>\n",
    "ok-unknown-keyids.f1s": doc(b'        <param keyid="1">1</param>\n        <param keyid="4294967295">x</param>\n'),
    "ok-huge-numbers.f1s": doc(b'        <param keyid="1282963046">1e400</param>\n'
                               b'        <param keyid="1282963046">-99999999999999999999</param>\n'
                               b'        <param keyid="1128756065">1e999</param>\n'),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, data in sorted(CASES.items()):
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
