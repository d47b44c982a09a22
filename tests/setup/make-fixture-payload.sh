#!/usr/bin/env bash
# Makes a small payload: a stand-in program and plug-ins, three factory
# categories and a texture, packed by the real payload packer.
# Usage: make-fixture-payload.sh OUT_DIR UNINSTALLER
set -euo pipefail
out="$1"
uninstaller="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

printf '#!/bin/sh\necho "Lumetra 6 stand-in $*"\n' > "$work/program"
chmod 755 "$work/program"
printf 'ELF stand-in filter plug-in\n' > "$work/LumetraFilter.so"
printf 'ELF stand-in automation plug-in\n' > "$work/LumetraStratofix.so"

factory="$work/factory"
mkdir -p "$factory/Lumetra" "$factory/Grain" "$factory/Textures"
for look in "Pan 100" "Warm Colour" "High Contrast"; do
  printf '<?xml version="1.0" encoding="UTF-8"?>\n<setting set="Lumetra 6" filter="Lumetra" vxxml_version="1"/>\n' \
    > "$factory/Lumetra/$look.f1s"
done
for grain in Fine Coarse; do
  printf '<?xml version="1.0" encoding="UTF-8"?>\n<setting set="Lumetra 6" filter="Grain" vxxml_version="1"/>\n' \
    > "$factory/Grain/$grain.f1s"
done
printf '<?xml version="1.0" encoding="UTF-8"?>\n<setting set="Lumetra 6" filter="Border" vxxml_version="1"/>\n' \
  > "$factory/Textures/Film Edge.f1s"
printf 'jpeg' > "$factory/Textures/Film Edge_rgb.jpg"
printf 'png' > "$factory/Textures/Film Edge_thumb.png"
printf 'qm' > "$factory/Lumetra 6_ja.qm"
printf 'libc6\n' > "$work/runtime-packages.txt"

python3 "$here/../../setup/make-payload.py" --program "$work/program" --uninstaller "$uninstaller" \
  --filter-plugin "$work/LumetraFilter.so" --automation-plugin "$work/LumetraStratofix.so" \
  --factory "$factory" --runtime-packages "$work/runtime-packages.txt" --out "$out" >/dev/null
