#!/usr/bin/env bash
# The program renders a TIFF that carries DNG's raw-description tags (as a
# converter that writes DNG leaves them in a TIFF): the result is an RGB
# TIFF that no reader takes for a DNG, with the camera and dates kept.
#   dng-source-run.sh PROGRAM SOURCE_ROOT
set -euo pipefail
program="$1"
root="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
convert -size 64x48 gradient:red-blue -depth 8 -compress none "$work/photo.tif"
exiftool -q -overwrite_original -DNGVersion="1 4 0 0" -DNGBackwardVersion="1 1 0 0" \
  -UniqueCameraModel="Testmaker Testcam" -AsShotNeutral="0.5 1 0.7" -Make=Testmaker -Model=Testcam \
  -DateTimeOriginal="2024:05:06 07:08:09" "$work/photo.tif"
[ "$(exiftool -s3 -FileType "$work/photo.tif")" = DNG ] || { echo "exiftool does not take the source for a DNG"; exit 1; }
status=0
output="$(cd "$work" && env -u DISPLAY -u LUMETRA_FACTORY_DIR HOME="$work/home" \
  XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" XDG_RUNTIME_DIR="$work/runtime" \
  QT_QPA_PLATFORM=offscreen "$program" -no-ui -s:"$root/examples/looks/neutral.f1s" photo.tif 2>&1)" || status=$?
result="$work/photo-Lumetra.tif"
failed=0
if [ "$status" != 0 ] || [ ! -f "$result" ]; then
  echo "photo-Lumetra.tif was not written (status $status)"
  failed=1
else
  said="$(exiftool -s -FileType -DNGVersion -DNGBackwardVersion -UniqueCameraModel -AsShotNeutral -Make -Model \
    -DateTimeOriginal "$result")"
  expected="FileType                        : TIFF
Make                            : Testmaker
Model                           : Testcam
DateTimeOriginal                : 2024:05:06 07:08:09"
  if [ "$said" != "$expected" ]; then
    printf 'exiftool reads the result as:\n%s\n' "$said"
    failed=1
  fi
fi
if [ "$failed" != 0 ]; then
  printf 'The program said:\n%s\n' "$output"
  exit 1
fi
echo "the result is a TIFF without DNG tags, with its camera and date"
