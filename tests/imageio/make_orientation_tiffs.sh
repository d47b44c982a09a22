#!/usr/bin/env bash
# Writes one small photograph-like TIFF per EXIF orientation (1 to 8) at 8 and
# 16 bits, o<N>-<bits>.tif, whose pixels are stored as a camera would store
# them for that orientation, and beside each ImageMagick's upright version,
# up<N>-<bits>.tif. A gradient under two marks of different colours in
# opposite corners makes every turn and mirror visible.
# Run: make_orientation_tiffs.sh OUTDIR
set -euo pipefail
out=$1
mkdir -p "$out"
names=(x TopLeft TopRight BottomRight BottomLeft LeftTop RightTop RightBottom LeftBottom)
convert -size 48x32 gradient:'#d04010-#1060c0' \
  -fill '#20e040' -draw 'rectangle 0,0 11,5' -fill '#f0f0a0' -draw 'rectangle 40,26 47,31' \
  -type TrueColor "$out/base.png"
for bits in 8 16; do
  for o in 1 2 3 4 5 6 7 8; do
    convert "$out/base.png" -type TrueColor -depth "$bits" -compress none -orient "${names[$o]}" "$out/o$o-$bits.tif"
    convert "$out/o$o-$bits.tif" -auto-orient -orient TopLeft -depth "$bits" -compress none "$out/up$o-$bits.tif"
  done
done
