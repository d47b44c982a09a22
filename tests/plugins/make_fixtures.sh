#!/bin/sh
# Documents and selections for the host simulator tests, made with
# ImageMagick into the folder given as the only argument.
set -e
out="$1"
mkdir -p "$out"
cd "$out"
# A plasma photograph stand-in, 8-bit RGB.
convert -seed 7 -size 192x128 plasma:orange-navy -depth 8 -type TrueColor -compress none rgb8.tif
# The same pixels in 16 bits (every value a multiple of 257).
convert rgb8.tif -depth 16 -compress none rgb16.tif
# A hard-edged elliptical selection: 255 inside, 0 outside.
convert -size 192x128 xc:black +antialias -fill white -draw "ellipse 100,60 60,40 0,360" \
  -type Grayscale -depth 8 -compress none mask.tif
# RGB with a transparency plane.
convert rgb8.tif \( -size 192x128 gradient:white-gray40 \) -alpha off -compose CopyOpacity -composite \
  -depth 8 -compress none rgba8.tif
# Hard-edged rectangular selections, 255 inside: a square inside the
# document, one at its top-left corner, and the whole document.
convert -size 192x128 xc:black -fill white -draw "rectangle 50,30 129,89" \
  -type Grayscale -depth 8 -compress none square.tif
convert -size 192x128 xc:black -fill white -draw "rectangle 0,0 63,47" \
  -type Grayscale -depth 8 -compress none corner.tif
convert -size 192x128 xc:white -type Grayscale -depth 8 -compress none whole.tif
