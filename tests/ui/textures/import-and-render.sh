#!/usr/bin/env bash
# Imports a PNG with alpha (opaque left half, transparent right half) as a
# border through the overlay panel's chooser and dialog, checks the three
# files with ImageMagick and libxml2, then renders a photograph headless with
# and without the resulting layer text and checks that the two differ only
# where the texture is opaque.
#   import-and-render.sh <texture_panel_demo> <lumetra> <work folder>
set -euo pipefail
demo="$1"
lumetra="$2"
work="$3"
for tool in convert identify compare xmllint; do
  command -v "$tool" >/dev/null || { echo "missing tool: $tool (scripts/install-deps.sh)" >&2; exit 1; }
done

rm -rf "$work"
mkdir -p "$work/home" "$work/with" "$work/without"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data"
export QT_QPA_PLATFORM=offscreen
fail() { echo "FAIL: $*" >&2; exit 1; }

picture="$work/Half Frame.png"
convert -size 150x200 xc:'#d03020' -size 150x200 xc:none +append PNG32:"$picture"
convert -size 600x400 gradient:'#204060-#c0d0a0' -quality 95 "$work/photo.jpg"
cp "$work/photo.jpg" "$work/with/photo.jpg"
cp "$work/photo.jpg" "$work/without/photo.jpg"

out="$("$demo" import "$picture" 1.25 2>/dev/null)" || fail "the import did not end with the texture chosen: $out"
text="$(sed -n 's/^TBLy //p' <<<"$out")"
IFS=$'\n' read -r -d '' -a fields < <(sed 's/\*^\*/\n/g' <<<"$text"; printf '\0') || true
[ "${#fields[@]}" -eq 13 ] || fail "the layer text has ${#fields[@]} fields: $text"
image="${fields[0]}"
[[ "$image" =~ ^Half\ Frame_[0-9a-f]+\.png$ ]] || fail "the layer names $image"
[ "${fields[4]}" = 1 ] || fail "the layer is not switched on: $text"
[ "${fields[12]}" = 1.25 ] || fail "the zoom is ${fields[12]}, not the 1.25 set: $text"
grep -q "^listed My Borders: .*Half Frame" <<<"$out" || fail "the chooser does not list it under My Borders: $out"

textures="$XDG_DATA_HOME/Quarrow/Lumetra 6/Textures"
base="${image%.png}"
for f in "$base.png" "$base.f1s" "${base}_thumb.png"; do
  [ -f "$textures/$f" ] || fail "missing $textures/$f"
done
cmp -s "$picture" "$textures/$base.png" || fail "the image was not copied byte for byte"
thumb="$(identify -format '%m %wx%h' "$textures/${base}_thumb.png")"
[ "$thumb" = "PNG 100x100" ] || fail "the thumbnail is $thumb"
xmllint --noout "$textures/$base.f1s" || fail "xmllint refuses the descriptor"

doc() {
  cat <<XML
<?xml version="1.0" encoding="UTF-8"?>
<setting set="Lumetra 6" filter="Lumetra" vxxml_version="1">
    <languages>
        <lang locale="en_us" name="Border check" category="Checks" desc=""/>
    </languages>
    <parameters>
        <param keyid="1128752487">false</param>
        <param keyid="1181306191">1815372646</param>
        $1
    </parameters>
</setting>
XML
}
doc "<param keyid=\"1413631097\">$text</param>" >"$work/with.f1s"
doc "" >"$work/without.f1s"
xmllint --noout "$work/with.f1s"
"$lumetra" -no-ui -s:"$work/with.f1s" "$work/with/photo.jpg" 2>"$work/with.log" || { cat "$work/with.log" >&2; fail "render with the border"; }
"$lumetra" -no-ui -s:"$work/without.f1s" "$work/without/photo.jpg" 2>"$work/without.log" || { cat "$work/without.log" >&2; fail "render without"; }
a="$work/with/photo-Lumetra.jpg"
b="$work/without/photo-Lumetra.jpg"

# The texture's opaque half lands on the left half of the photograph (the
# zoom scales about the centre). Leave out two JPEG blocks either side of the
# edge; everything right of it must be identical, the left nearly all changed.
differing() { compare -fuzz 1% -metric AE "$1" "$2" null: 2>&1 || true; }
convert "$a" -crop 284x400+316+0 +repage "$work/a-right.png"
convert "$b" -crop 284x400+316+0 +repage "$work/b-right.png"
convert "$a" -crop 284x400+0+0 +repage "$work/a-left.png"
convert "$b" -crop 284x400+0+0 +repage "$work/b-left.png"
right="$(differing "$work/a-right.png" "$work/b-right.png")"
left="$(differing "$work/a-left.png" "$work/b-left.png")"
[ "$right" = 0 ] || fail "$right pixels differ where the texture is transparent"
[ "$left" -gt $((284 * 400 * 95 / 100)) ] || fail "only $left of $((284 * 400)) pixels differ where the texture is opaque"
compare -fuzz 1% "$a" "$b" "$work/difference.png" 2>/dev/null || true
echo "imported $image; thumbnail $thumb; render differs in $left of $((284 * 400)) opaque-side pixels and $right transparent-side pixels"
