#!/usr/bin/env bash
# Installs under umask 077 and checks that what the install writes for the
# whole machine has the modes a package gives (0644 files, 0755 folders):
# the type database the tools rebuild, the desktop-entry cache, the shared
# handler's entry, the installation identifier and the photo organiser's
# preset. As root, a user of another id then reads the type database
# through the desktop tools and reads every shared file.
# Usage: umask-install-test.sh LUMETRA_SETUP PAYLOAD_DIR SAMPLE_F1S
set -uo pipefail
setup="$1"
payload="$2"
sample="$3"
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=setup-test-lib.sh
source "$here/setup-test-lib.sh"
for tool in update-mime-database update-desktop-database xdg-mime; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh installs it)"; exit 1; }
done
# Under /tmp: a user of another id must reach it.
work="$(mktemp -d /tmp/lumetra-umask.XXXXXX)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
export LANG=C.UTF-8
unset LANGUAGE LC_ALL LC_MESSAGES XDG_CONFIG_HOME XDG_DATA_HOME SUDO_USER DISPLAY WAYLAND_DISPLAY

root="$work/root"
home="$root/home/user"
presets="$home/.config/Adobe/Lightroom/External Editor Presets"
machine_root "$root" "$presets"
(umask 077 && HOME="$home" "$setup" --root "$root" --payload "$payload" --plugin-folder "$root/opt/editor/Plug-ins" \
  install) > "$work/install.out" 2>&1 || fail "the install failed: $(cat "$work/install.out")"

shared=("$root/usr/share/applications/mimeinfo.cache" "$root/usr/share/applications/quarrow-tallyhub.desktop"
  "$root/usr/share/Quarrow/EntityResolver.guid" "$presets/Lumetra 6.lrtemplate")
for file in "${shared[@]}"; do
  [ -f "$file" ] || fail "not installed: $file"
done
closed="$( (find "$root/usr/share/mime" -type f ! -perm 0644; find "$root/usr/share/mime" -type d ! -perm 0755
  for file in "${shared[@]}"; do find "$file" ! -perm 0644; done) 2>/dev/null | sed "s|$root||")"
echo "shared files and folders without the modes of a package: $(echo $closed | head -c 600)"
[ -z "$closed" ] || fail "under umask 077: not 0644/0755: $(echo $closed | head -c 600)"

if [ "$(id -u)" = 0 ]; then
  # The test's own folders let anyone through; the install's decide.
  chmod 0755 "$work" "$root" "$root/usr" "$root/usr/share"
  cp "$sample" "$work/x.f1s" && chmod 0644 "$work/x.f1s"
  as_other() { setpriv --reuid=65534 --regid=65534 --clear-groups env HOME=/nonexistent XDG_DATA_DIRS="$root/usr/share" \
    XDG_DATA_HOME=/nonexistent XDG_CURRENT_DESKTOP=GNOME "$@"; }
  type="$(as_other xdg-mime query filetype "$work/x.f1s" 2>&1)"
  echo "uid 65534: xdg-mime query filetype x.f1s: $type"
  [ "$type" = "application/x-quarrow-setting-document" ] || fail "another user finds x.f1s to be \"$type\""
  unreadable="$(as_other find "$root/usr/share/mime" "$root/usr/share/applications" "$root/usr/share/Quarrow" \
    -type f ! -readable 2>&1)"
  [ -z "$unreadable" ] || fail "another user cannot read: $(echo $unreadable | head -c 600)"
else
  echo "(not root: no user of another id to read as; the modes are checked)"
fi
[ "$failures" = 0 ] && echo "install under umask 077: all checks passed"
exit "$failures"
