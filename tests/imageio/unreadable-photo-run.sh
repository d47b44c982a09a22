#!/usr/bin/env bash
# The program, given photographs it may not read (a JPEG and a TIFF, mode
# 000; PNG files are textures, not photographs, to a batch), names the
# reason for each, in English and in a Japanese session. Root reads every
# file, so for root the program runs as the unprivileged user nobody, which
# root may become anywhere (a chroot too), or where nobody cannot reach the
# program, as root in a user namespace of its own, where root's files belong
# to no one it is.
#   unreadable-photo-run.sh PROGRAM SOURCE_ROOT
set -euo pipefail
program="$1"
root="$2"
work="$(mktemp -d)"
trap 'chmod -R u+rwX "$work"; rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
for suffix in jpg tif; do
  convert -size 64x48 gradient:red-blue "$work/photo.$suffix"
  chmod 000 "$work/photo.$suffix"
done
wrapper=()
if [ "$(id -u)" = 0 ]; then
  nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  # nobody reaches the photographs and writes in its home of the run.
  chmod 711 "$work"
  chown 65534:65534 "$work/home" "$work/runtime"
  if "${nobody[@]}" test -x "$program" -a -r "$root/examples/looks/neutral.f1s" -a -w "$work/home"; then
    wrapper=("${nobody[@]}")
  else
    wrapper=(unshare --user)
  fi
fi
run() {
  env -u DISPLAY -u LANGUAGE -u LUMETRA_FACTORY_DIR HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    XDG_DATA_HOME="$work/home/.local/share" XDG_RUNTIME_DIR="$work/runtime" LC_ALL="$1" LANG="$1" QT_QPA_PLATFORM=offscreen \
    "${wrapper[@]}" "$program" -no-ui -s:"$root/examples/looks/neutral.f1s" \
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
