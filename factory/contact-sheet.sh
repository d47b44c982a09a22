#!/usr/bin/env bash
# Renders every factory look onto three scenes (a landscape, a portrait and a
# street at dusk, drawn by ImageMagick) with the headless program and
# assembles one contact sheet per look category with montage.
# Usage: factory/contact-sheet.sh [BUILD_FOLDER]   (default: build)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
factory="$build/share/Quarrow/Lumetra 6"
out="$build/contact-sheet"
work="$out/work"
rm -rf "$work" && mkdir -p "$work/scenes" "$work/renders"
export MAGICK_THREAD_LIMIT=2

s="$work/scenes"
# Landscape: sky, sun, fractal hills, a green and golden field.
convert -size 600x400 gradient:'#5d8fd0-#f2dcb0' \
  \( -size 600x220 -seed 7 plasma:'#3f6e2e-#a8a040' -blur 0x1 \) -geometry +0+180 -composite \
  \( -size 600x400 xc:none -fill '#fff6d0' -draw 'circle 470,110 470,140' -blur 0x6 \) -composite \
  -fill '#2c4020' -draw 'polygon 0,200 120,150 260,195 380,140 600,190 600,230 0,240' "$s/landscape.jpg"
# Portrait: a face-like skin oval with hair, a red scarf, soft backdrop.
convert -size 600x400 radial-gradient:'#8a9aa8-#2a3038' \
  -fill '#3a2418' -draw 'ellipse 300,170 95,120 0,360' \
  -fill '#e0ac8c' -draw 'ellipse 300,195 70,92 0,360' \
  -fill '#c68863' -draw 'ellipse 300,235 22,10 0,360' \
  -fill '#2a1a12' -draw 'ellipse 272,180 9,6 0,360' -draw 'ellipse 328,180 9,6 0,360' \
  -fill '#b03028' -draw 'polygon 190,400 230,300 370,300 410,400' -blur 0x1.2 \
  -seed 3 -attenuate 0.4 +noise Gaussian "$s/portrait.jpg"
# Street at dusk: blue sky, buildings, warm windows and a street lamp.
draws=()
for x in 20 140 260 380 500; do
  h=$(( 150 + (x * 7) % 120 ))
  draws+=(-fill '#30343c' -draw "rectangle $x,$((400 - h)) $((x + 100)),400")
  for wy in $(seq $((410 - h)) 40 360); do
    draws+=(-fill '#f0c060' -draw "rectangle $((x + 15)),$wy $((x + 35)),$((wy + 18))")
    draws+=(-fill '#e8b050' -draw "rectangle $((x + 60)),$wy $((x + 80)),$((wy + 18))")
  done
done
convert -size 600x400 gradient:'#1a2850-#c07850' "${draws[@]}" \
  -fill '#fff0c0' -draw 'circle 560,250 560,262' -blur 0x0.8 "$s/street.jpg"

# One program run: one document per image, in order.
args=(-no-ui)
images=()
i=0
while IFS= read -r look; do
  for scene in landscape portrait street; do
    img="$work/renders/$(printf '%03d' "$i")_$scene.jpg"
    cp "$s/$scene.jpg" "$img"
    args+=(-s:"$factory/Lumetra/$look")
    images+=("$img")
  done
  i=$((i + 1))
done < <(ls "$factory/Lumetra" | sort)
HOME="$work" XDG_CONFIG_HOME="$work/config" LUMETRA_FACTORY_DIR="$factory" \
  "$build/app/lumetra" "${args[@]}" "${images[@]}" 2>"$work/render.log"

# One strip per look, one sheet per category.
label_font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
i=0
declare -A sheets
while IFS= read -r look; do
  n="$(printf '%03d' "$i")"
  category="${look%%__*}"
  name="${look#*__}"; name="${name%.f1s}"
  convert "$work/renders/${n}_landscape-Lumetra.jpg" "$work/renders/${n}_portrait-Lumetra.jpg" \
    "$work/renders/${n}_street-Lumetra.jpg" -resize 180x120 +append "$work/strip_$n.png"
  sheets["$category"]+="$work/strip_$n.png"$'\t'"$name"$'\n'
  i=$((i + 1))
done < <(ls "$factory/Lumetra" | sort)
for category in "${!sheets[@]}"; do
  margs=()
  while IFS=$'\t' read -r strip name; do
    [ -n "$strip" ] && margs+=(-label "$name" "$strip")
  done <<< "${sheets[$category]}"
  # A font named by file: ImageMagick's default font may not be installed.
  font=(); [ -f "$label_font" ] && font=(-font "$label_font")
  montage "${font[@]}" "${margs[@]}" -tile 4x -geometry +6+6 -pointsize 11 -background '#202020' \
    -fill '#e0e0e0' "$out/${category// /-}.jpg"
done
cp "$s"/*.jpg "$out/"
echo "Contact sheets: $out"
