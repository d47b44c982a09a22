#!/usr/bin/env bash
# Uninstalls from a whole install that the uninstall cannot take away
# completely: the type database on a full disk, its tool killed, a value
# store that is there but cannot be read (nothing may be removed then), an
# uninstall entry in a folder that cannot be changed, factory files in a
# read-only folder, a program folder that root cannot change, a busy
# uninstaller, a busy files.log, plug-in, factory and program folders whose
# parents cannot be changed. Each run
# must exit 1 naming each path and the reason, keep the entry, the
# uninstaller and the logs, and a second run once the cause is gone (of the
# uninstaller, or of the setup's uninstall command) must finish with exit 0
# and leave nothing of the product. A logged file that is already gone is
# no failure.
# Usage: uninstall-failures-test.sh LUMETRA_SETUP PAYLOAD_DIR
set -uo pipefail
setup="$1"
payload="$2"
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=setup-test-lib.sh
source "$here/setup-test-lib.sh"
for tool in update-mime-database update-desktop-database; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh installs it)"; exit 1; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mount_namespace_or_skip "file system"

cat > "$work/inner.sh" <<'INNER'
set -uo pipefail
setup="$1"; payload="$2"; work="$3"; part="$4"
# shellcheck source=setup-test-lib.sh
source "$5/setup-test-lib.sh"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
export LANG=C.UTF-8
unset LANGUAGE LC_ALL LC_MESSAGES XDG_CONFIG_HOME XDG_DATA_HOME SUDO_USER DISPLAY WAYLAND_DISPLAY

# A fresh machine with the standard type database and a whole install.
fresh() {
  root="$work/$1"
  rm -rf "$root"
  mkdir -p "$root/etc/Quarrow" "$root/opt/editor/Plug-ins" "$root/home/user/Desktop" "$root/usr/share/mime/packages" \
    "$root/usr/share/applications"
  cp /usr/share/mime/packages/freedesktop.org.xml "$root/usr/share/mime/packages/"
  update-mime-database "$root/usr/share/mime" 2>/dev/null
  (cd "$root/usr/share/mime" && find . -type f | sort) > "$work/$1.types"
  export HOME="$root/home/user"
  "$setup" --root "$root" --payload "$payload" --plugin-folder "$root/opt/editor/Plug-ins" --no-detected-hosts \
    install > "$work/$1.install" 2>&1 || fail "$1: the install failed: $(cat "$work/$1.install")"
  logs="$root/opt/Quarrow/Lumetra 6"
  entry="$root/etc/Quarrow/uninstall/Quarrow Lumetra 6.ini"
  cp "$logs/lumetra-uninstall" "$work/$1.uninstaller"
  [ -f "$entry" ] || fail "$1: no uninstall entry after the install"
}
uninstall() { # name, run [command...]: the uninstaller copied after the install unless given
  local name="$1" run="$2"
  shift 2
  [ $# -gt 0 ] || set -- "$work/$name.uninstaller" --root "$root" --yes
  "$@" > "$work/$name.$run.out" 2>&1
  echo $? > "$work/$name.$run.rc"
}
# Every file and folder of the machine but the type database, before and
# after a run that may remove nothing.
listing() { (cd "$root" && find . -path ./usr/share/mime -prune -o -print | sort) > "$work/$1"; }
nothing_removed() { # name, what
  listing "$1.after"
  diff "$work/$1.before" "$work/$1.after" > /dev/null ||
    fail "$2: the first run removed $(diff "$work/$1.before" "$work/$1.after" | grep -c '^<') paths: $(diff "$work/$1.before" "$work/$1.after" | grep '^<' | head -5 | tr '\n' ' ')"
}
# A first run that fails: exit 1 naming $3 and $4, the entry, uninstaller and logs kept.
failed_first() { # name, what, path text, reason text
  local rc
  rc="$(cat "$work/$1.first.rc")"
  echo "$2: first run exited $rc: $(tr '\n' '|' < "$work/$1.first.out" | head -c 400)"
  [ "$rc" = 1 ] || fail "$2: the first run exited $rc, not 1"
  grep -qF -- "$3" "$work/$1.first.out" || fail "$2: the failure does not name $3"
  grep -qF -- "$4" "$work/$1.first.out" || fail "$2: the failure does not say \"$4\""
  [ -f "$entry" ] || fail "$2: the uninstall entry went"
  [ -x "$logs/lumetra-uninstall" ] || fail "$2: the uninstaller the entry names went"
  [ -f "$logs/files.log" ] || fail "$2: files.log went"
  [ -f "$logs/directories.log" ] || fail "$2: directories.log went"
}
# Mounts a folder over itself read-only, until it is unmounted.
read_only() { # folder
  mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" || fail "cannot make $1 read-only"
}
# A second run that finishes and leaves nothing of the product, not even
# an empty folder.
finished_second() { # name, what [command...]
  local rc left name="$1" what="$2"
  shift 2
  uninstall "$name" second "$@"
  rc="$(cat "$work/$name.second.rc")"
  echo "$what: second run exited $rc: $(tr '\n' '|' < "$work/$name.second.out" | head -c 300)"
  [ "$rc" = 0 ] || fail "$what: the second run exited $rc"
  left="$(cd "$root" && find ./opt/Quarrow ./usr/share/Quarrow ./etc/Quarrow/uninstall ./opt/editor/Plug-ins/Quarrow \
    ./home/user/Desktop ! -type d ! -name EntityResolver.guid 2>/dev/null)"
  [ -z "$left" ] || fail "$what: left after the second run: $(echo $left)"
  left="$(cd "$root" && find ./opt/Quarrow ./usr/share/Quarrow/* ./etc/Quarrow/uninstall ./opt/editor/Plug-ins/* -maxdepth 0 \
    -type d 2>/dev/null)"
  [ -z "$left" ] || fail "$what: folders left after the second run: $(echo $left)"
  ! grep -qs 'quarrow' "$root/usr/share/mime/globs2" || fail "$what: globs2 still names the setting documents"
  ! grep -qs 'quarrow' "$root/usr/share/mime/mime.cache" || fail "$what: mime.cache still names the setting documents"
  diff <(cd "$root/usr/share/mime" && find . -type f | sort) "$work/$name.types" > /dev/null ||
    fail "$what: the type database differs from the system's own: $(diff <(cd "$root/usr/share/mime" && find . -type f | sort) "$work/$name.types" | tr '\n' ' ' | head -c 300)"
}

if [ "$part" = plain ]; then
  # As an ordinary user outside any namespace (a namespace's root, as root
  # itself, reads every file).
  fresh store-denied
  store="$root/etc/Quarrow/registry.ini"
  chmod 000 "$store"
  listing store-denied.before
  uninstall store-denied first
  failed_first store-denied "a store that cannot be read" "$store" "Permission denied"
  nothing_removed store-denied "a store that cannot be read"
  chmod 644 "$store"
  finished_second store-denied "a store that cannot be read"
  exit "$failures"
fi

# 1. The type database on a disk of its own, full when the uninstall runs.
fresh mime-full
mkdir "$work/mime-copy" && cp -a "$root/usr/share/mime/." "$work/mime-copy/"
mount -t tmpfs -o size=8m tmpfs "$root/usr/share/mime" && cp -a "$work/mime-copy/." "$root/usr/share/mime/"
dd if=/dev/zero of="$root/usr/share/mime/filler" bs=4096 2>/dev/null
uninstall mime-full first
failed_first mime-full "the type database on a full disk" "update-mime-database" "failed"
rm -f "$root/usr/share/mime/filler"
finished_second mime-full "the type database on a full disk"

# 2. The type database's tool killed midway.
fresh mime-killed
mkdir -p "$work/killer"
printf '#!/bin/sh\nkill -9 $$\n' > "$work/killer/update-mime-database"
chmod 755 "$work/killer/update-mime-database"
PATH="$work/killer:$PATH" uninstall mime-killed first
failed_first mime-killed "the type database's tool killed" "update-mime-database" "stopped"
finished_second mime-killed "the type database's tool killed"

# 3. Value stores that are there but cannot be read.
fresh store-folder
store="$root/home/user/.config/Quarrow/setup-registry.ini"
mv "$store" "$work/store-folder.ini" && mkdir "$store"
listing store-folder.before
uninstall store-folder first
failed_first store-folder "a store that is a folder" "$store" "Is a directory"
nothing_removed store-folder "a store that is a folder"
rmdir "$store" && mv "$work/store-folder.ini" "$store"
finished_second store-folder "a store that is a folder"
grep -q 'Lumetra 6' "$store" 2>/dev/null && fail "a store that is a folder: its records stayed: $(cat "$store")"
# 4. The uninstall entry in a folder that cannot be changed.
fresh entry-fixed
folder="$root/etc/Quarrow/uninstall"
read_only "$folder"
uninstall entry-fixed first
failed_first entry-fixed "an entry that cannot be deleted" "$entry" "Read-only file system"
umount "$folder"
finished_second entry-fixed "an entry that cannot be deleted"

# 5. Factory files in a read-only folder.
fresh factory-fixed
folder="$root/usr/share/Quarrow/Lumetra 6"
read_only "$folder"
uninstall factory-fixed first
failed_first factory-fixed "factory files that cannot be removed" "$folder/" "Read-only file system"
umount "$folder"
finished_second factory-fixed "factory files that cannot be removed"

# 6. A program folder that cannot be changed, for root: the folder and the
# reason are said, not that an administrator is needed.
fresh program-fixed
folder="$root/opt/Quarrow/Lumetra 6"
read_only "$folder"
uninstall program-fixed first
failed_first program-fixed "a program folder that cannot be changed" "$folder cannot be changed" "Read-only file system"
! grep -q "Administrator" "$work/program-fixed.first.out" || fail "a program folder that cannot be changed: root is told to be an administrator"
umount "$folder"
finished_second program-fixed "a program folder that cannot be changed"

# 7. A busy uninstaller (a file mounted over it cannot be deleted): the
# entry that names it stays, and so does the uninstaller itself, which then
# finishes.
fresh uninstaller-busy
mount --bind "$logs/lumetra-uninstall" "$logs/lumetra-uninstall" || fail "cannot mount over the uninstaller"
uninstall uninstaller-busy first
failed_first uninstaller-busy "a busy uninstaller" "$logs/lumetra-uninstall" "Device or resource busy"
umount "$logs/lumetra-uninstall"
finished_second uninstaller-busy "a busy uninstaller" "$logs/lumetra-uninstall" --root "$root" --yes

# 8. A busy files.log; the setup's own uninstall command finishes.
fresh log-busy
mount --bind "$logs/files.log" "$logs/files.log" || fail "cannot mount over files.log"
uninstall log-busy first
failed_first log-busy "a busy files.log" "$logs/files.log" "Device or resource busy"
umount "$logs/files.log"
finished_second log-busy "a busy files.log" "$setup" --root "$root" uninstall

# 9. The plug-in folder and the factory folder under parents that cannot be
# changed: both are named in the one message.
fresh parents-fixed
plugins="$root/opt/editor/Plug-ins/Quarrow"
factory="$root/usr/share/Quarrow/Lumetra 6"
fixed_parent "$plugins" && fixed_parent "$factory" || fail "cannot fix the parents of $plugins and $factory"
uninstall parents-fixed first
failed_first parents-fixed "folders under fixed parents" "Cannot remove $plugins: Read-only file system" "did not finish"
grep -qF "Cannot remove $factory: Read-only file system" "$work/parents-fixed.first.out" ||
  fail "folders under fixed parents: the failure does not name $factory"
unfix_parent "$plugins" && unfix_parent "$factory"
finished_second parents-fixed "folders under fixed parents"

# 10. The program folder under a parent that cannot be changed: it could
# only go after the records, so it is told while they are still there.
fresh program-parent-fixed
fixed_parent "$logs" || fail "cannot fix the parent of $logs"
uninstall program-parent-fixed first
failed_first program-parent-fixed "a program folder under a fixed parent" "Cannot remove $logs: Read-only file system" \
  "did not finish"
unfix_parent "$logs"
finished_second program-parent-fixed "a program folder under a fixed parent"

# 11. A logged file that is already gone is no failure.
fresh file-gone
rm -f "$root/home/user/Desktop/Lumetra 6.desktop"
uninstall file-gone first
[ "$(cat "$work/file-gone.first.rc")" = 0 ] || fail "a file already gone: exit $(cat "$work/file-gone.first.rc"): $(cat "$work/file-gone.first.out")"
[ ! -f "$entry" ] || fail "a file already gone: the entry stayed"

exit "$failures"
INNER

"${namespace[@]}" bash "$work/inner.sh" "$setup" "$payload" "$work" mounts "$here"
failures=$?
if [ "$(id -u)" != 0 ]; then
  bash "$work/inner.sh" "$setup" "$payload" "$work" plain "$here"
  failures=$((failures + $?))
else
  echo "(as root every file can be read: the unreadable store is checked as a folder only)"
fi
[ "$failures" = 0 ] && echo "uninstall failures: all checks passed"
exit "$failures"
