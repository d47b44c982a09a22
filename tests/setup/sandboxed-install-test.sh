#!/usr/bin/env bash
# Installs into a temporary root inside a bubblewrap sandbox in which only
# that root can be written, judges what was written with the desktop tools,
# uninstalls with the installed uninstaller and compares the root with its
# state before the install.
# Usage: sandboxed-install-test.sh LUMETRA_SETUP PAYLOAD_DIR SAMPLE_F1S
set -euo pipefail
setup="$1"
payload="$2"
sample="$3"
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=setup-test-lib.sh
source "$here/setup-test-lib.sh"
for tool in bwrap desktop-file-validate xmllint xdg-mime update-mime-database update-desktop-database; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh installs it)"; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
root="$work/root"
home="$root/home/user"
custom="$root/srv/custom plug-ins"
# A machine with the standard MIME database and one image editor.
machine_root "$root" "$custom"
printf '[64:SOFTWARE/Adobe/Photoshop/60.0]\nPluginPath=%s\nApplicationPath=%s\n' \
  "$root/opt/editor/Plug-ins" "$root/opt/editor/Adobe Photoshop CS6 (64 Bit)" > "$root/etc/Quarrow/registry.ini"

snapshot() {
  (cd "$root" && find . -printf '%p %y\n' | sort && find . -type f -print0 | sort -z | xargs -0 -r sha1sum)
}
snapshot > "$work/before.txt"
touch -d '-1 second' "$work/stamp"

sandbox() {
  bwrap --ro-bind / / --bind "$root" "$root" --dev /dev --proc /proc --tmpfs /run \
    --setenv HOME "$home" --unsetenv XDG_CONFIG_HOME --unsetenv XDG_DATA_HOME --unsetenv SUDO_USER "$@"
}

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if sandbox sh -c "touch '$work/outside'" 2>/dev/null; then fail "the sandbox let a write outside the root through"; fi
sandbox "$setup" --root "$root" --payload "$payload" --plugin-folder "$custom" install || fail "install exited with $?"

program="$root/opt/Quarrow/Lumetra 6/Quarrow Lumetra 6"
[ -x "$program" ] || fail "no program at $program"
for folder in "$root/opt/editor/Plug-ins" "$custom"; do
  for f in LumetraFilter.so LumetraStratofix.so; do
    [ -f "$folder/Quarrow/Lumetra 6/$f" ] || fail "no $f in $folder/Quarrow/Lumetra 6"
  done
done
factory="$root/usr/share/Quarrow/Lumetra 6"
for expected in Lumetra:3 Grain:2 Textures:3; do
  folder="${expected%%:*}"
  count="$(find "$factory/$folder" -type f | wc -l)"
  echo "factory $folder: $count entries"
  [ "$count" = "${expected##*:}" ] || fail "factory $folder has $count entries, not ${expected##*:}"
done
grep -qx "ServerPath=$program" "$home/.config/Quarrow/Lumetra 6.conf" || fail "no ServerPath for the filter plug-in"
grep -Eqx '[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}' "$root/usr/share/Quarrow/EntityResolver.guid" \
  || fail "no installation identifier"

desktop-file-validate "$home/Desktop/Lumetra 6.desktop" "$home/.local/share/applications/quarrow-lumetra-6.desktop" \
  "$root/usr/share/applications/quarrow-tallyhub.desktop" || fail "desktop-file-validate"
xmllint --noout "$root/usr/share/mime/packages/quarrow-setting-document.xml" || fail "xmllint"
cp "$sample" "$work/x.f1s"
query() {
  env XDG_DATA_DIRS="$root/usr/share" XDG_DATA_HOME="$home/.local/share" XDG_CURRENT_DESKTOP=GNOME HOME="$home" xdg-mime query "$@"
}
type="$(query filetype "$work/x.f1s")"
echo "xdg-mime query filetype x.f1s: $type"
[ "$type" = "application/x-quarrow-setting-document" ] || fail "x.f1s is $type"
[ "$(query default application/x-quarrow-setting-document)" = "quarrow-tallyhub.desktop" ] || fail "no handler for setting documents"

# Every new file is logged, but the shared handler and its association, the
# regenerated caches, the identifier, the logs and the value stores.
logs="$root/opt/Quarrow/Lumetra 6"
while IFS= read -r -d '' file; do
  case "$file" in
    "$root/opt/Quarrow/Tallyhub/"*|"$root/usr/share/mime/"*|*/quarrow-tallyhub.desktop|*/mimeinfo.cache) continue ;;
    */EntityResolver.guid|"$logs/files.log"|"$logs/directories.log"|*/registry.ini|*/setup-registry.ini|*/"Lumetra 6.conf") continue ;;
  esac
  grep -qxF "$file" "$logs/files.log" || fail "not in files.log: $file"
done < <(find "$root" -type f -newer "$work/stamp" -print0; find "$root/opt" "$root/srv" "$root/usr/share/Quarrow" -type f -print0)
echo "files.log: $(wc -l < "$logs/files.log") files, directories.log: $(wc -l < "$logs/directories.log") folders"

# Names without an installation record are refused and change nothing.
snapshot > "$work/installed.txt"
for name in "" ".." "../Lumetra 6" "Lumetra 7"; do
  if sandbox "$logs/lumetra-uninstall" --yes "$name" 2>/dev/null; then fail "the uninstaller accepted \"$name\""; fi
done
snapshot | diff -q "$work/installed.txt" - >/dev/null || fail "a refused uninstall changed the root"

sandbox "$logs/lumetra-uninstall" --yes || fail "uninstall exited with $?"
[ "$(query filetype "$work/x.f1s")" != "application/x-quarrow-setting-document" ] || fail "the association outlived the uninstall"

snapshot > "$work/after.txt"
# What stays on purpose (the program's location for the plug-in, the
# identifier) and the caches the desktop tools regenerate.
filter() {
  grep -v -e '/Lumetra 6.conf' -e '/EntityResolver.guid' -e ' ./home/user/.config' -e '^./home/user/.config' \
    -e ' ./usr/share/Quarrow d$' -e '^./usr/share/Quarrow d$' -e 'mime.cache$' -e 'mimeinfo.cache' -e 'etc/Quarrow/registry.ini$'
}
if ! diff <(filter < "$work/before.txt") <(filter < "$work/after.txt"); then fail "the root differs from before the install"; fi
grep -q "^ServerPath=$program" "$root/etc/Quarrow/registry.ini" || fail "ServerPath did not stay"

[ "$failures" = 0 ] && echo "sandboxed install and uninstall: all checks passed"
exit "$failures"
