#!/usr/bin/env bash
# Copies a payload and damages one of its archives the way a broken copy
# does: the zip directory stays whole, so the archive opens and lists its
# entries, but the second half of its largest entry's data is scrambled,
# so that entry fails only when it is extracted.
# Usage: make-cut-payload.sh PAYLOAD_DIR OUT_DIR ARCHIVE
set -euo pipefail
source="$1"
out="$2"
archive="$3"
mkdir -p "$out"
cp "$source"/* "$out/"
python3 - "$out/$archive" <<'PY'
import struct, sys, zipfile
path = sys.argv[1]
with zipfile.ZipFile(path) as z:
    entry = max(z.infolist(), key=lambda i: i.compress_size)
with open(path, "r+b") as f:
    f.seek(entry.header_offset)
    header = f.read(30)
    assert header[:4] == b"PK\x03\x04", "no local header"
    name_length, extra_length = struct.unpack("<HH", header[26:30])
    start = entry.header_offset + 30 + name_length + extra_length
    half = entry.compress_size // 2
    f.seek(start + half)
    data = f.read(entry.compress_size - half)
    f.seek(start + half)
    f.write(bytes(b ^ 0x5A for b in data))
print(entry.filename)
PY
