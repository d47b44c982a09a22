#!/usr/bin/env bash
# Shows the product window under Xvfb in English and in Japanese and opens
# each section of its control pane alone with a real click on its title,
# taking a screenshot of each: <out>/<language>-<NN>.png, for a person to
# see that every number box shows its whole value and no label runs into
# its slider. The widget test PaneLayoutTest checks the same by measure.
#   pane-texts-check.sh <effect_panels_demo> <factory folder> <output folder>
set -euo pipefail
demo="$1"
factory="$2"
out="$3"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../support/xvfb-demo.sh"
if [ "${*: -1}" != "--inside" ]; then
  rm -rf "$out"
  mkdir -p "$out/all" "$out/photos"
  "$here/../browser/make-browser-photos.sh" "$out/all"
  cp "$out/all"/photo-0[1-2].jpg "$out/photos/"
fi
on_xvfb 1600x1400x24 "$0" "$@"
command -v compare >/dev/null || { echo "missing tool: compare (scripts/install-deps.sh)" >&2; exit 1; }
fail() { echo "FAIL: $*" >&2; exit 1; }

pid=
trap '[ -n "${pid:-}" ] && kill "$pid" 2>/dev/null || true' EXIT

# run LANGUAGE LOCALE: every section of the pane in that language.
run() {
  local language="$1" locale="$2" home="$out/home-$1" log="$out/$1.log"
  mkdir -p "$home" "$out/handshake-$1"
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" TMPDIR="$home" \
    LC_ALL="$locale" LANG="$locale" LANGUAGE="$language" LUMETRA_FACTORY_DIR="$factory" QT_QPA_PLATFORM=xcb \
    "$demo" "$out/photos" "$out/handshake-$1" --each-section >"$log" 2>"$out/$1.err" &
  pid=$!
  local n=1
  while :; do
    local deadline=$((SECONDS + 180))
    while ((SECONDS < deadline)); do
      grep -q "^shot $n\$" "$log" && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    grep -q "^shot $n\$" "$log" || break
    local at
    at="$(awk '/^shot /{k++; next} $1 == "open" { if (k == n - 1) print $2 }' n="$n" "$log")"
    [ -n "$at" ] || fail "no section title to open at shot $n ($language)"
    # The real click opens the section; the pointer then leaves the pane so
    # that no hover look or tooltip covers it.
    xdotool mousemove "${at%,*}" "${at#*,}" click 1
    sleep 1.2
    xdotool mousemove 400 700
    sleep 0.6
    import -window root "$out/$language-$(printf '%02d' "$n").png"
    awk '/^shot /{k++; next} k == n - 1' n="$n" "$log" >"$out/$language-pane-$n.txt"
    touch "$out/handshake-$1/shot-$n.done"
    n=$((n + 1))
  done
  wait "$pid" || fail "the $language demo failed: $(tail -5 "$out/$1.err")"
  pid=
  echo $((n - 1))
}

english="$(run en en_US.UTF-8)"
japanese="$(run ja ja_JP.UTF-8)"
# Every section of the column, Basic to Bokeh, in both languages.
((english >= 9)) || fail "only $english sections shown in English"
((japanese == english)) || fail "$japanese sections in Japanese, $english in English"
# A click opened each: the pane differs from the one before.
for language in en ja; do
  for n in $(seq 2 "$english"); do
    a="$out/$language-$(printf '%02d' $((n - 1))).png"
    b="$out/$language-$(printf '%02d' "$n").png"
    d="$(compare -metric AE "$a" "$b" null: 2>&1 || true)"
    ((${d%%[. ]*} > 2000)) || fail "$b hardly differs from the section before ($d pixels)"
  done
done
# The Japanese pane is not the English one.
d="$(compare -metric AE "$out/en-01.png" "$out/ja-01.png" null: 2>&1 || true)"
((${d%%[. ]*} > 500)) || fail "the Japanese pane looks like the English one ($d pixels)"
echo "every section in English and Japanese; screenshots in $out"
