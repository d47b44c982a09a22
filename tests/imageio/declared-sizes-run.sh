#!/usr/bin/env bash
# The program takes TIFFs whose declared sizes lie over the gap of a sparse
# file at the cost of small ones: five-sample tiled pictures whose tile byte
# count claims 1.5 GB, and a picture whose XMP packet claims 1 GB. The LZW
# tile is rendered; the uncompressed one, which libtiff takes only at its
# own size, is refused as damaged; the third picture is written without its
# packet, and the program says so.
#   declared-sizes-run.sh PROGRAM SOURCE_ROOT
set -euo pipefail
program="$1"
root="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
# 16 x 12 pixels of five 8-bit samples (RGB, alpha and one more), in strips.
python3 - "$work/spp5.tif" <<'PY'
import struct, sys
w, h, spp = 16, 12, 5
pixels = bytes((x * 16, y * 20, 128, 255, 7)[s] for y in range(h) for x in range(w) for s in range(spp))
entries = [(256, 3, 1, w), (257, 3, 1, h), (258, 3, spp, None), (259, 3, 1, 1), (262, 3, 1, 2),
           (273, 4, 1, None), (277, 3, 1, spp), (278, 3, 1, h), (279, 4, 1, len(pixels)), (284, 3, 1, 1),
           (338, 3, 2, None)]
ifd = 8 + len(pixels)
extra = ifd + 2 + 12 * len(entries) + 4
out = bytearray(b"II*\0" + struct.pack("<I", ifd) + pixels + struct.pack("<H", len(entries)))
tail = b""
for tag, typ, n, value in entries:
    if tag == 258:
        value, tail = extra + len(tail), tail + struct.pack("<5H", *[8] * spp)
    elif tag == 273:
        value = 8
    elif tag == 338:
        value = 2  # two SHORTs in the entry: unassociated alpha, unspecified
    out += struct.pack("<HHI", tag, typ, n) + (struct.pack("<I", value) if typ == 4 or tag == 258
                                              else struct.pack("<HH", value, 0))
out += struct.pack("<I", 0) + tail
open(sys.argv[1], "wb").write(out)
PY
for compression in none lzw; do
  tiffcp -c "$compression" -t -w 16 -l 16 "$work/spp5.tif" "$work/tiled-$compression.tif"
  python3 "$root/tests/imageio/pad_tiff.py" "$work/tiled-$compression.tif" "$work/tile-claim-$compression.tif" \
    $((3 << 29)) --claim 325
done
convert -size 64x48 gradient:red-blue -depth 8 -compress none "$work/plain.tif"
exiftool -q -overwrite_original -XMP-xmp:CreatorTool=Camera -Make=Testmaker "$work/plain.tif"
python3 "$root/tests/imageio/pad_tiff.py" "$work/plain.tif" "$work/xmp-claim.tif" $((1 << 30)) --claim 700
failed=0
# The program's peak resident memory, in kilobytes, and what it said.
run() { # photo
  python3 -c 'import resource, subprocess, sys
out = subprocess.run(sys.argv[2:], stdout=subprocess.PIPE, stderr=subprocess.STDOUT).stdout
open(sys.argv[1], "wb").write(out)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$work/said" \
    env -u DISPLAY -u LANGUAGE -u LUMETRA_FACTORY_DIR LC_ALL=C.UTF-8 LANG=C.UTF-8 HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    XDG_DATA_HOME="$work/home/.local/share" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen \
    "$program" -no-ui -s:"$root/examples/looks/neutral.f1s" "$1"
}
for name in tile-claim-none tile-claim-lzw xmp-claim; do
  bad=0
  peak="$(cd "$work" && run "$name.tif")"
  said="$(cat "$work/said")"
  echo "$name.tif: peak resident memory $((peak / 1024)) MB"
  # The program itself takes about 25 MB; the claims added 1.5 to 3 GB.
  if [ "$peak" -gt $((512 * 1024)) ]; then
    echo "$name.tif took $((peak / 1024)) MB"
    bad=1
  fi
  result="$work/$name-Lumetra.tif"
  if [ "$name" = tile-claim-none ]; then
    grep -qF "Cannot read $name.tif: pixel data unreadable" <<<"$said" ||
      { echo "the program did not refuse $name.tif as damaged"; bad=1; }
  elif [ ! -f "$result" ]; then
    echo "$name-Lumetra.tif was not written"
    bad=1
  elif [ "$(stat -c %s "$result")" -gt $((1 << 20)) ]; then
    echo "$name-Lumetra.tif has $(stat -c %s "$result") bytes"
    bad=1
  fi
  if [ "$name" = xmp-claim ]; then
    grep -q "xmp-claim.tif: XMP packet of [0-9]* bytes left out of .*xmp-claim-Lumetra.tif: more than 32 MB" \
      <<<"$said" || { echo "the program did not say the XMP packet was left out"; bad=1; }
    if [ -f "$result" ] && [ "$(exiftool -s3 -Make "$result")" != Testmaker ]; then
      echo "xmp-claim-Lumetra.tif lost its Make"
      bad=1
    fi
  fi
  if [ "$bad" != 0 ]; then
    printf 'The program said on %s:\n%s\n' "$name.tif" "$said"
    failed=1
  fi
  rm -f "$result"
done
[ "$failed" = 0 ] || exit 1
echo "the three pictures were taken at the cost of small ones"
