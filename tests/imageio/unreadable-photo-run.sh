#!/usr/bin/env bash
# The program, given photographs it may not read (a JPEG and a TIFF, mode
# 000; PNG files are textures, not photographs, to a batch), names the
# reason for each, in English and in a Japanese session. Root reads every
# file, so for root the program runs as the unprivileged user nobody, which
# root may become anywhere (a chroot too). nobody may not reach the build
# (root's home is 0700 on Debian), so the program, the look and the factory
# data it reads go to a folder of the run's own under /tmp first.
#   unreadable-photo-run.sh PROGRAM SOURCE_ROOT FACTORY_DATA
set -euo pipefail
program="$1"
root="$2"
factory="$3"
work="$(mktemp -d /tmp/lumetra-unreadable-XXXXXX)"
trap 'chmod -R u+rwX "$work"; rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
for suffix in jpg tif; do
  convert -size 64x48 gradient:red-blue "$work/photo.$suffix"
  chmod 000 "$work/photo.$suffix"
done
look="$root/examples/looks/neutral.f1s"
wrapper=()
environment=(-u LUMETRA_FACTORY_DIR)
if [ "$(id -u)" = 0 ]; then
  # A copy of the program outside the build finds no build data: it is
  # given its own, without the textures this run does not need.
  mkdir "$work/program" "$work/factory"
  cp "$program" "$work/program/"
  program="$work/program/$(basename "$program")"
  cp "$look" "$work/program/"
  look="$work/program/$(basename "$look")"
  tar -C "$factory" --exclude=./Textures -cf - . | tar -C "$work/factory" -xf -
  environment=(LUMETRA_FACTORY_DIR="$work/factory")
  # nobody reaches the photographs and writes in its home of the run.
  chmod 755 "$work" "$work/program"
  chmod -R a+rX "$work/factory"
  chown 65534:65534 "$work/home" "$work/runtime"
  wrapper=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
run() {
  env -u DISPLAY -u LANGUAGE "${environment[@]}" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    XDG_DATA_HOME="$work/home/.local/share" XDG_RUNTIME_DIR="$work/runtime" LC_ALL="$1" LANG="$1" QT_QPA_PLATFORM=offscreen \
    "${wrapper[@]}" "$program" -no-ui -s:"$look" \
    "$work/photo.jpg" "$work/photo.tif" 2>&1 || true
}
failed=0
expect() { # output, text
  if ! grep -qF -- "$2" <<<"$1"; then
    echo "missing: $2"
    failed=1
  fi
}
english="$(run C.UTF-8)"
japanese="$(run ja_JP.UTF-8)"
for suffix in jpg tif; do
  expect "$english" "Cannot read $work/photo.$suffix: file does not open: permission denied."
  expect "$japanese" "$work/photo.$suffix"
done
[ "$(grep -cF "ファイルを開けません: アクセスが拒否されました" <<<"$japanese")" -ge 2 ] ||
  { echo "the Japanese session does not give the reason in Japanese for each photograph"; failed=1; }
if [ "$failed" != 0 ]; then
  printf 'English run:\n%s\nJapanese run:\n%s\n' "$english" "$japanese"
  exit 1
fi
echo "both photographs are refused for their permission, in English and Japanese"
