#!/usr/bin/env python3
"""Packs the installer's payload: one zip archive per install step, the bill
of materials and the runtime packages the program needs."""
import argparse
import os
import sys
import time
import zipfile

VERSION = (393216, 1170)          # 6.0.0.1170
UNINSTALLER_VERSION = (65536, 197778)
TALLYHUB_VERSION = (131072, 18)

TALLYHUB = """#!/bin/sh
# Opens a Quarrow setting document with the product that installed itself as
# the user's program (ServerPath of its preferences).
conf="${XDG_CONFIG_HOME:-$HOME/.config}/Quarrow/Lumetra 6.conf"
server=$(sed -n 's/^ServerPath=//p' "$conf" 2>/dev/null | head -n 1)
if [ -z "$server" ]; then
  echo "tallyhub: no Quarrow program is installed for this user" >&2
  exit 1
fi
exec "$server" "-s:$1"
"""

RUNTIME_PACKAGES = """libqt5core5a
libqt5gui5
libqt5widgets5
libqt5network5
libqt5xml5
libqt5concurrent5
liblcms2-2
libjpeg62-turbo
libtiff6
libfftw3-single3
"""


def add(archive, name, data=None, path=None, mode=0o644):
    if path is not None:
        with open(path, "rb") as f:
            data = f.read()
        stamp = time.localtime(os.stat(path).st_mtime)[:6]
        mode = os.stat(path).st_mode & 0o777
    else:
        stamp = time.localtime()[:6]
    info = zipfile.ZipInfo(name, date_time=max(stamp, (1980, 1, 1, 0, 0, 0)))
    info.create_system = 3
    info.external_attr = (0o100000 | mode) << 16
    info.compress_type = zipfile.ZIP_DEFLATED
    archive.writestr(info, data)


def pack(out, name, entries):
    with zipfile.ZipFile(os.path.join(out, name), "w") as archive:
        for entry in entries:
            add(archive, *entry[:1], **entry[1])


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--program", required=True)
    p.add_argument("--uninstaller", required=True)
    p.add_argument("--filter-plugin", required=True)
    p.add_argument("--automation-plugin", required=True)
    p.add_argument("--factory", required=True, help="the factory data folder")
    p.add_argument("--runtime-packages", default=None, help="file listing the packages to check")
    p.add_argument("--out", required=True)
    a = p.parse_args()
    os.makedirs(a.out, exist_ok=True)

    pack(a.out, "standalone.zip", [("Quarrow Lumetra 6", {"path": a.program})])
    pack(a.out, "uninstall.zip", [("lumetra-uninstall", {"path": a.uninstaller})])
    pack(a.out, "plugins.zip", [("LumetraFilter.so", {"path": a.filter_plugin}),
                                ("LumetraStratofix.so", {"path": a.automation_plugin})])
    pack(a.out, "tallyhub.zip", [("tallyhub", {"data": TALLYHUB, "mode": 0o755})])

    settings, translations = [], []
    for top in sorted(os.listdir(a.factory)):
        full = os.path.join(a.factory, top)
        if os.path.isfile(full):
            translations.append((top, {"path": full}))
            continue
        for folder, _, files in sorted(os.walk(full)):
            for f in sorted(files):
                path = os.path.join(folder, f)
                settings.append((os.path.relpath(path, a.factory), {"path": path}))
    pack(a.out, "settings.zip", settings)
    pack(a.out, "translations.zip", translations)

    bom = [("Quarrow Lumetra 6", VERSION), ("LumetraFilter.so", VERSION), ("LumetraStratofix.so", VERSION),
           ("tallyhub", TALLYHUB_VERSION), ("lumetra-uninstall", UNINSTALLER_VERSION)]
    with open(os.path.join(a.out, "BOM_FILE"), "w", encoding="utf-8", newline="\n") as f:
        for name, (ms, ls) in bom:
            f.write(f"{name}:{ms} {ls}\n")
    packages = RUNTIME_PACKAGES
    if a.runtime_packages:
        with open(a.runtime_packages, encoding="utf-8") as f:
            packages = f.read()
    with open(os.path.join(a.out, "runtime-packages.txt"), "w", encoding="utf-8") as f:
        f.write(packages)
    print(f"payload in {a.out}: {len(settings)} factory entries, {len(translations)} translations")
    return 0


if __name__ == "__main__":
    sys.exit(main())
