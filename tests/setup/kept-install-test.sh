#!/usr/bin/env bash
# Runs the setup programs where a run cannot finish and checks that what was
# there stays removable: a reinstall stopped by a file-size limit, an
# uninstall whose records sit on a full disk, runs stopped by a signal at a
# write (the uninstaller's, a factory look's, in the host loop), a reinstall
# of fewer looks whose disk fills amid them or that cannot delete the ones
# retired, and an install under umask 077.
# Usage: kept-install-test.sh LUMETRA_SETUP LUMETRA_UNINSTALL PAYLOAD_DIR
set -uo pipefail
setup="$1"
uninstall="$2"
payload="$3"

# Under /tmp whatever TMPDIR says: part 4 hands the folder to another user,
# who cannot pass a private temporary folder.
work="$(mktemp -d /tmp/lumetra-kept.XXXXXX)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A mount namespace of its own for the small disks: root needs no user
# namespace (a chroot may refuse one), others map themselves to root.
if [ "$(id -u)" = 0 ]; then
  in_mount_namespace() { unshare --mount --propagation private "$@"; }
else
  in_mount_namespace() { unshare --user --map-root-user --mount "$@"; }
fi
in_mount_namespace true || { echo "FAIL: no mount namespace can be made here"; exit 1; }

export LANG=C.UTF-8
unset LANGUAGE LC_ALL LC_MESSAGES XDG_CONFIG_HOME XDG_DATA_HOME SUDO_USER DISPLAY WAYLAND_DISPLAY

fresh_root() { # folder
  mkdir -p "$1/opt/editor/Plug-ins" "$1/home/user/Desktop" "$1/etc/Quarrow"
  printf '[64:SOFTWARE/Adobe/Photoshop/60.0]\nPluginPath=/opt/editor/Plug-ins\n\n' > "$1/etc/Quarrow/registry.ini"
}
install_into() { # root, then more of the setup's own options
  local root="$1"
  shift
  HOME="$root/home/user" "$setup" --root "$root" --payload "$payload" --plugin-folder "$root/opt/editor/Plug-ins" \
    --no-detected-hosts "$@" install
}
install_with_mkdir() { # root, folder, what strace does to the folder's mkdir (error=... or signal=...)
  local root="$1"
  HOME="$root/home/user" strace -qq -o /dev/null -P "$2" -e trace=mkdir,mkdirat -e "inject=mkdir,mkdirat:$3" \
    "$setup" --root "$root" --payload "$payload" --plugin-folder "$root/opt/editor/Plug-ins" --no-detected-hosts install
}
# The next version's payload: one look and the Grain category retired.
next="$work/next-payload"
cp -r "$payload" "$next"
python3 - "$payload/settings.zip" "$next/settings.zip" <<'PYTHON'
import sys, zipfile
retired = ("Lumetra/Warm Colour.f1s", "Grain/")
with zipfile.ZipFile(sys.argv[1]) as old, zipfile.ZipFile(sys.argv[2], "w") as new:
    for entry in old.infolist():
        if not entry.filename.startswith(retired):
            new.writestr(entry, old.read(entry))
PYTHON
uninstall_from() { # root; the uninstaller the install put there
  HOME="$1/home/user" "$1/opt/Quarrow/Lumetra 6/lumetra-uninstall" --root "$1" --yes
}
# The product's files anywhere below root: what an uninstall keeps on
# purpose (the shared stores, the user's preferences, the installation's
# identifier and the desktop's MIME caches) aside.
product_files() { # root
  (cd "$1" && find . -path ./usr/share/mime -prune -o \( -type f -o -type l \) \
    ! -path ./etc/Quarrow/registry.ini ! -path ./home/user/.config/Quarrow/setup-registry.ini \
    ! -path "./home/user/.config/Quarrow/Lumetra 6.conf" ! -path ./usr/share/Quarrow/EntityResolver.guid \
    ! -path ./usr/share/applications/mimeinfo.cache -print | sort)
}
# The records of the product an uninstall removes, in both stores.
product_records() { # etc folder, user configuration folder
  cat "$1/registry.ini" "$2/Quarrow/setup-registry.ini" 2>/dev/null |
    grep -E '^\[.*Lumetra 6/installation|^Lumetra 6=' || true
}

# 1. A reinstall stopped by a file-size limit keeps the earlier install,
# which its uninstaller then removes whole.
root="$work/reinstall"
fresh_root "$root"
install_into "$root" > "$work/reinstall-1.out" 2>&1 || fail "reinstall: the first install failed: $(cat "$work/reinstall-1.out")"
product_files "$root" > "$work/reinstall-before.txt"
(ulimit -f 200 && install_into "$root") > "$work/reinstall-2.out" 2>&1
rc=$?
echo "reinstall under ulimit -f 200: exit $rc: $(tr '\n' '|' < "$work/reinstall-2.out")"
[ "$rc" = 1 ] || fail "reinstall under a file-size limit exited $rc, not 1"
# The system's reason in the interface language, as every other text.
(ulimit -f 200 && LANG=ja_JP.UTF-8 install_into "$root") > "$work/reinstall-ja.out" 2>&1
echo "the same in Japanese: exit $?: $(tr '\n' '|' < "$work/reinstall-ja.out")"
grep -qF 'lumetra-uninstall に書き込めません: ファイルが大きすぎます (Error # 27 = 0x0000001b)' "$work/reinstall-ja.out" ||
  fail "reinstall under a file-size limit: the reason is not said in Japanese"
product_files "$root" | diff "$work/reinstall-before.txt" - > "$work/reinstall-diff.txt" ||
  fail "reinstall: the failed run changed the set of files: $(tr '\n' ' ' < "$work/reinstall-diff.txt")"
if [ -x "$root/opt/Quarrow/Lumetra 6/lumetra-uninstall" ]; then
  uninstall_from "$root" > "$work/reinstall-3.out" 2>&1 || fail "reinstall: the uninstall failed: $(cat "$work/reinstall-3.out")"
else
  fail "reinstall: the earlier install's uninstaller is gone"
fi
left="$(product_files "$root")"
[ -z "$left" ] || fail "reinstall: after the uninstall $(echo "$left" | wc -l) files are left: $(echo $left | head -c 400)"

# 2. An uninstall whose records are on a full disk: it keeps its entry and
# logs, says which store and why, exits non-zero, and a second run with
# room finishes.
cat > "$work/records.sh" <<'INNER'
set -u
root="$1"; setup_run="$2"
mount -t tmpfs -o size=2m tmpfs "$root/etc/Quarrow" || exit 90
mount -t tmpfs -o size=2m tmpfs "$root/home/user/.config" || exit 90
printf '[64:SOFTWARE/Adobe/Photoshop/60.0]\nPluginPath=/opt/editor/Plug-ins\n\n' > "$root/etc/Quarrow/registry.ini"
bash "$setup_run" install > "$root.install.out" 2>&1 || { cat "$root.install.out"; exit 91; }
for disk in "$root/etc/Quarrow" "$root/home/user/.config"; do
  dd if=/dev/zero of="$disk/filler" bs=1024 2>/dev/null
done
LANG=ja_JP.UTF-8 bash "$setup_run" uninstall > "$root.uninstall-ja.out" 2>&1
bash "$setup_run" uninstall > "$root.uninstall-1.out" 2>&1
echo $? > "$root.uninstall-1.rc"
cp -a "$root/etc/Quarrow" "$root.etc-after-1"
cp -a "$root/home/user/.config" "$root.config-after-1"
rm -f "$root/etc/Quarrow/filler" "$root/home/user/.config/filler"
bash "$setup_run" uninstall > "$root.uninstall-2.out" 2>&1
echo $? > "$root.uninstall-2.rc"
cp -a "$root/etc/Quarrow" "$root.etc-after-2"
cp -a "$root/home/user/.config" "$root.config-after-2"
INNER
cat > "$work/setup-run.sh" <<INNER
root="$work/records"
export HOME="\$root/home/user"
case "\$1" in
  install) "$setup" --root "\$root" --payload "$payload" --plugin-folder "\$root/opt/editor/Plug-ins" \
             --no-detected-hosts install ;;
  uninstall) uninstaller="\$root/opt/Quarrow/Lumetra 6/lumetra-uninstall"
             [ -x "\$uninstaller" ] || uninstaller="$uninstall"
             "\$uninstaller" --root "\$root" --yes ;;
esac
INNER
root="$work/records"
fresh_root "$root"
mkdir -p "$root/home/user/.config"
in_mount_namespace bash "$work/records.sh" "$root" "$work/setup-run.sh"
rc=$?
if [ "$rc" != 0 ]; then
  fail "records: the run could not be set up ($rc)"
else
  echo "uninstall with its records on a full disk: exit $(cat "$root.uninstall-1.rc"): $(tr '\n' '|' < "$root.uninstall-1.out")"
  echo "second uninstall with room: exit $(cat "$root.uninstall-2.rc"): $(tr '\n' '|' < "$root.uninstall-2.out")"
  [ "$(cat "$root.uninstall-1.rc")" != 0 ] || fail "records: the uninstall that could not write its records exited 0"
  grep -q 'setup-registry.ini\|registry.ini' "$root.uninstall-1.out" ||
    fail "records: the failed uninstall does not name the store"
  grep -q 'No space left on device' "$root.uninstall-1.out" || fail "records: the failed uninstall does not say why"
  echo "the same in Japanese: $(tr '\n' '|' < "$root.uninstall-ja.out")"
  grep -q 'アンインストールは完了していません:' "$root.uninstall-ja.out" &&
    grep -q 'registry.ini に書き込めません' "$root.uninstall-ja.out" ||
    fail "records: the failed uninstall does not say it in Japanese"
  [ -f "$root.etc-after-1/uninstall/Quarrow Lumetra 6.ini" ] || fail "records: the failed uninstall deleted its entry"
  [ -f "$root/opt/Quarrow/Lumetra 6/files.log" ] || [ "$(cat "$root.uninstall-2.rc")" = 0 ] ||
    fail "records: the failed uninstall deleted its logs"
  [ "$(cat "$root.uninstall-2.rc")" = 0 ] || fail "records: the second uninstall exited $(cat "$root.uninstall-2.rc")"
  [ -n "$(product_records "$root.etc-after-1" "$root.config-after-1")" ] ||
    fail "records: the stores on the full disk lost their records although they could not be written"
  stale="$(product_records "$root.etc-after-2" "$root.config-after-2")"
  [ -z "$stale" ] || fail "records: after the second uninstall the stores still hold: $(echo $stale)"
  left="$(product_files "$root")"
  [ -z "$left" ] || fail "records: after the second uninstall files are left: $(echo $left | head -c 400)"
fi

# 3. Runs stopped by a signal at one of the program's writes: strace sends
# it as the program enters its Nth pwrite (every file is written through
# pwrite). The uninstaller is the run's first and largest file; the places
# are taken from a whole install's trace, whatever the build makes of the
# uninstaller's size: the first ones stop the run inside its write, before
# the entry, the last ones after it.
# count_pwrites ROOT TRACE [setup options]: a traced install into ROOT.
count_pwrites() {
  local root="$1" trace="$2"
  shift 2
  HOME="$root/home/user" strace -qq -y -e trace=pwrite64 -o "$trace" "$setup" --root "$root" --payload "$payload" \
    --plugin-folder "$root/opt/editor/Plug-ins" --no-detected-hosts "$@" install > /dev/null 2>&1
}
# signal_run ROOT WHAT AT [setup options]: an install into ROOT whose pwrite
# AT gets WHAT (signal=SIGTERM, error=ENOSPC, ...); its output goes to ROOT.out.
signal_run() {
  HOME="$1/home/user" strace -qq -o /dev/null -e trace=pwrite64 -e "inject=pwrite64:$2:when=$3" \
    "$setup" --root "$1" --payload "$payload" --plugin-folder "$1/opt/editor/Plug-ins" --no-detected-hosts \
    "${@:4}" install > "$1.out" 2>&1
}
if ! command -v strace > /dev/null; then
  fail "signals: strace is missing (scripts/install-deps.sh installs it)"
else
  fresh_root "$work/count"
  count_pwrites "$work/count" "$work/count.txt"
  pwrites="$(grep -c '^pwrite64(' "$work/count.txt")"
  # The uninstaller's own writes, to its temporary beside it.
  in_uninstaller="$(grep -c '^pwrite64([0-9]*<[^>]*/\.lumetra-uninstall\.lumetra-partial-' "$work/count.txt")"
  echo "a whole install makes $pwrites pwrite calls, $in_uninstaller of them for the uninstaller"
  [ "$in_uninstaller" -ge 3 ] && [ "$pwrites" -gt $(( in_uninstaller + 10 )) ] ||
    fail "signals: the trace shows $pwrites pwrite calls, $in_uninstaller for the uninstaller: no place to stop at"
  for run in TERM:$(( (in_uninstaller + 3) / 4 )) INT:$(( in_uninstaller / 2 )) HUP:$in_uninstaller \
    TERM:$(( pwrites - 10 )) INT:$(( pwrites - 2 )) KILL:$(( pwrites - 10 )); do
    signal="${run%%:*}"
    at="${run##*:}"
    root="$work/signal-$signal-$at"
    fresh_root "$root"
    signal_run "$root" "signal=SIG$signal" "$at"
    rc=$?
    echo "SIG$signal at pwrite $at: exit $rc: $(tail -2 "$root.out" | tr '\n' '|')"
    [ "$rc" != 0 ] || fail "SIG$signal at pwrite $at: the stopped run exited 0"
    partial="$(find "$root" -name '*.lumetra-partial-*')"
    if [ "$signal" != KILL ]; then
      [ -z "$partial" ] || fail "SIG$signal at pwrite $at: half-written files are left: $(echo $partial)"
      if [ -f "$root/etc/Quarrow/uninstall/Quarrow Lumetra 6.ini" ]; then
        grep -q 'incomplete.*lumetra-uninstall.* --yes' "$root.out" ||
          fail "SIG$signal at pwrite $at: the stopped run does not say which command removes it"
      fi
    fi
    if [ -f "$root/etc/Quarrow/uninstall/Quarrow Lumetra 6.ini" ]; then
      uninstall_from "$root" > "$root.uninstall.out" 2>&1 ||
        fail "SIG$signal at pwrite $at: the uninstall failed: $(cat "$root.uninstall.out")"
    fi
    left="$(product_files "$root")"
    [ -z "$left" ] || fail "SIG$signal at pwrite $at: after the uninstall files are left: $(echo $left | head -c 400)"
  done

  # A run killed while it writes the uninstaller has no entry yet, but its
  # logs name the folders it made and the uninstaller: the next install
  # keeps them in its logs, and its uninstaller takes them away with the
  # half-written copy.
  root="$work/killed-uninstaller"
  fresh_root "$root"
  signal_run "$root" signal=SIGKILL $(( (in_uninstaller + 1) / 2 ))
  rc=$?
  partial="$(find "$root/opt" -name '.lumetra-uninstall.lumetra-partial-*')"
  echo "SIGKILL inside the uninstaller's write: exit $rc; left: $(cd "$root" && find ./opt/Quarrow | tr '\n' ' ')"
  [ -n "$partial" ] || fail "killed uninstaller: the kill did not land inside the uninstaller's write"
  install_into "$root" > "$root.next.out" 2>&1 || fail "killed uninstaller: the next install failed: $(cat "$root.next.out")"
  uninstall_from "$root" > "$root.uninstall.out" 2>&1 ||
    fail "killed uninstaller: the uninstall failed: $(cat "$root.uninstall.out")"
  left="$(product_files "$root")"
  [ -z "$left" ] || fail "killed uninstaller: after the next install's uninstall files are left: $(echo $left | head -c 400)"
  [ ! -e "$root/opt/Quarrow" ] ||
    fail "killed uninstaller: after the next install's uninstall left $(cd "$root" && find ./opt/Quarrow | tr '\n' ' ')"

  # A reinstall stopped while it writes the factory looks (a stop signal, a
  # kill, a disk that fills) leaves the earlier install every look it had,
  # byte for byte, those the next version retires too: the new ones are
  # renamed over the old one by one, and the retired ones go at the end.
  looks() { # root: every factory look with its checksum
    (cd "$1/usr/share/Quarrow/Lumetra 6" && find . -type f ! -name '.*' -exec sha256sum {} + | sort -k2)
  }
  fresh_root "$work/looks-count"
  install_into "$work/looks-count" > /dev/null 2>&1
  count_pwrites "$work/looks-count" "$work/looks-count.txt" --payload "$next"
  # Counted among the pwrite lines only: the trace also has a line for the
  # SIGCHLD of each tool the setup runs.
  first_look="$(grep '^pwrite64(' "$work/looks-count.txt" |
    grep -n '^pwrite64([0-9]*<[^>]*/usr/share/Quarrow/Lumetra 6/[^/>]*/' | head -1 | cut -d: -f1)"
  echo "a reinstall writes its first factory look at pwrite ${first_look:-?}"
  if [ -z "$first_look" ]; then
    fail "looks: the reinstall's trace shows no write of a factory look"
  else
    for stop in signal=SIGTERM signal=SIGHUP signal=SIGKILL error=ENOSPC; do
      root="$work/looks-${stop#*=}"
      fresh_root "$root"
      install_into "$root" > /dev/null 2>&1 || fail "looks, $stop: the first install failed"
      looks "$root" > "$root.before"
      # The second look's write: one is renamed in place already. The full
      # disk in Japanese: its reason is said in the interface language.
      language=C.UTF-8
      [ "$stop" != error=ENOSPC ] || language=ja_JP.UTF-8
      LANG=$language signal_run "$root" "$stop" $(( first_look + 1 )) --payload "$next"
      rc=$?
      echo "reinstall with $stop at its second look: exit $rc: $(tail -2 "$root.out" | tr '\n' '|')"
      [ "$rc" != 0 ] || fail "looks, $stop: the stopped reinstall exited 0"
      if [ "$language" = ja_JP.UTF-8 ]; then
        grep -qF 'Pan 100.f1s に書き込めません: デバイスに空き容量がありません (Error # 28 = 0x0000001c)' "$root.out" ||
          fail "looks, $stop: the reason is not said in Japanese"
      fi
      looks "$root" | diff "$root.before" - > "$root.diff" ||
        fail "looks, $stop: the earlier install's looks changed: $(tr '\n' ' ' < "$root.diff" | head -c 600)"
    done
  fi
fi
# ... and so does one that meets a category folder replaced by a file.
root="$work/looks-folder-file"
fresh_root "$root"
install_into "$root" > /dev/null 2>&1 || fail "looks, folder replaced by a file: the first install failed"
rm -r "$root/usr/share/Quarrow/Lumetra 6/Textures"
echo "a file where a category folder was" > "$root/usr/share/Quarrow/Lumetra 6/Textures"
looks "$root" > "$root.before"
install_into "$root" --payload "$next" > "$root.out" 2>&1
rc=$?
echo "reinstall with a category folder replaced by a file: exit $rc: $(head -1 "$root.out")"
[ "$rc" = 1 ] || fail "looks, folder replaced by a file: the reinstall exited $rc, not 1"
looks "$root" | diff "$root.before" - > "$root.diff" ||
  fail "looks, folder replaced by a file: the earlier install's looks changed: $(tr '\n' ' ' < "$root.diff" | head -c 600)"

# A reinstall of fewer looks that cannot delete the retired ones (their
# folder is read-only) says so with exit 1, naming each, and keeps them for
# the next run, which removes them.
root="$work/retired-fixed"
fresh_root "$root"
install_into "$root" > /dev/null 2>&1 || fail "retired looks fixed: the first install failed"
factory="$root/usr/share/Quarrow/Lumetra 6"
in_mount_namespace bash -c 'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" && shift && exec "$@"' _ \
  "$factory/Grain" env HOME="$root/home/user" "$setup" --root "$root" --payload "$next" \
  --plugin-folder "$root/opt/editor/Plug-ins" --no-detected-hosts install > "$root.out" 2>&1
rc=$?
echo "reinstall of fewer looks that cannot delete the retired ones: exit $rc: $(tr '\n' '|' < "$root.out")"
[ "$rc" = 1 ] || fail "retired looks fixed: the reinstall exited $rc, not 1"
for look in Coarse Fine; do
  grep -qF "Cannot remove $factory/Grain/$look.f1s: Read-only file system" "$root.out" ||
    fail "retired looks fixed: $look.f1s is not named with the reason"
  [ -f "$factory/Grain/$look.f1s" ] || fail "retired looks fixed: $look.f1s went"
done
[ ! -e "$factory/Lumetra/Warm Colour.f1s" ] || fail "retired looks fixed: a retired look that could go stayed"
install_into "$root" --payload "$next" > "$root.next.out" 2>&1 ||
  fail "retired looks fixed: the next reinstall failed: $(cat "$root.next.out")"
[ ! -e "$factory/Grain" ] || fail "retired looks fixed: the next reinstall left $(ls "$factory/Grain" | tr '\n' ' ')"

# 4. Under umask 077 the product's folders are 0755, as its files are, so
# that other users can run a machine-wide install.
root="$work/umask"
fresh_root "$root"
(umask 077 && install_into "$root") > "$work/umask.out" 2>&1 || fail "umask 077: the install failed: $(cat "$work/umask.out")"
closed="$(cd "$root" && find ./opt/Quarrow ./opt/editor/Plug-ins/Quarrow ./usr/share/Quarrow ./etc/Quarrow -type d ! -perm 0755 2>/dev/null)"
[ -z "$closed" ] || fail "umask 077: folders other users cannot enter: $(echo $closed)"
if [ "$(id -u)" = 0 ]; then
  # The test's own folders let anyone through; the install's decide.
  chmod 0755 "$work" "$root" "$root/opt"
  setpriv --reuid=65534 --regid=65534 --clear-groups "$root/opt/Quarrow/Lumetra 6/Quarrow Lumetra 6" \
    > "$work/umask-run.out" 2>&1 || fail "umask 077: another user cannot run the program: $(cat "$work/umask-run.out")"
fi

# 5. A run that cannot write its uninstall entry takes back all it wrote:
# the uninstaller, versions.ini and the folders made for them.
root="$work/no-entry"
fresh_root "$root"
echo "a file where the entries' folder should be" > "$root/etc/Quarrow/uninstall"
install_into "$root" > "$work/no-entry.out" 2>&1
rc=$?
echo "install without room for its entry: exit $rc: $(tr '\n' '|' < "$work/no-entry.out")"
[ "$rc" = 1 ] || fail "no entry: the install exited $rc, not 1"
[ ! -e "$root/opt/Quarrow" ] || fail "no entry: left $(cd "$root" && find ./opt/Quarrow | tr '\n' ' ')"

# 6. A run that cannot make its log folder (strace refuses the one mkdir)
# takes back the folders it made on the way there.
if command -v strace > /dev/null; then
  root="$work/no-log-folder"
  fresh_root "$root"
  install_with_mkdir "$root" "$root/opt/Quarrow/Lumetra 6" error=EACCES > "$work/no-log-folder.out" 2>&1
  rc=$?
  echo "install that cannot make its log folder: exit $rc: $(tr '\n' '|' < "$work/no-log-folder.out")"
  [ "$rc" = 1 ] || fail "no log folder: the install exited $rc, not 1"
  grep -q 'Cannot create .*Lumetra 6: Permission denied' "$work/no-log-folder.out" || fail "no log folder: not told why"
  [ ! -e "$root/opt/Quarrow" ] || fail "no log folder: left $(cd "$root" && find ./opt/Quarrow | tr '\n' ' ')"
else
  fail "no log folder: strace is missing (scripts/install-deps.sh installs it)"
fi

# 7. A host that fails ends the command line's run at that host, but the
# program is installed by then and gets its shortcuts; a stop signal in the
# host loop (here at the mkdir of the host's folder) ends it without them.
root="$work/host-fails"
fresh_root "$root"
echo "a file where a plug-in folder should be" > "$root/opt/editor/not-a-folder"
install_into "$root" --plugin-folder "$root/opt/editor/not-a-folder" > "$work/host-fails.out" 2>&1
rc=$?
echo "install with a plug-in folder that is a file: exit $rc: $(tr '\n' '|' < "$work/host-fails.out")"
[ "$rc" = 1 ] || fail "host fails: the install exited $rc, not 1"
for shortcut in "home/user/Desktop/Lumetra 6.desktop" home/user/.local/share/applications/quarrow-lumetra-6.desktop; do
  [ -f "$root/$shortcut" ] || fail "host fails: no shortcut $shortcut"
done
if [ -x "$root/opt/Quarrow/Lumetra 6/lumetra-uninstall" ]; then
  uninstall_from "$root" > "$work/host-fails-uninstall.out" 2>&1 ||
    fail "host fails: the uninstall failed: $(cat "$work/host-fails-uninstall.out")"
fi
rm "$root/opt/editor/not-a-folder"
left="$(product_files "$root")"
[ -z "$left" ] || fail "host fails: after the uninstall files are left: $(echo $left | head -c 400)"
if command -v strace > /dev/null; then
  root="$work/host-signal"
  fresh_root "$root"
  install_with_mkdir "$root" "$root/opt/editor/Plug-ins/Quarrow" signal=SIGTERM > "$work/host-signal.out" 2>&1
  rc=$?
  echo "SIGTERM in the host loop: exit $rc: $(tail -2 "$work/host-signal.out" | tr '\n' '|')"
  [ "$rc" = 143 ] || fail "host signal: the install exited $rc, not 143"
  [ -x "$root/opt/Quarrow/Lumetra 6/Quarrow Lumetra 6" ] || fail "host signal: the signal did not come in the host loop"
  [ ! -e "$root/home/user/Desktop/Lumetra 6.desktop" ] || fail "host signal: the stopped run made the desktop shortcut"
fi

# 8. A desktop tool of the install killed midway: the install goes on,
# exits 1 and says in the interface language which tool stopped.
root="$work/tool-killed"
fresh_root "$root"
mkdir "$work/killer"
printf '#!/bin/sh\nkill -9 $$\n' > "$work/killer/update-mime-database"
chmod 755 "$work/killer/update-mime-database"
PATH="$work/killer:$PATH" LANG=ja_JP.UTF-8 install_into "$root" > "$work/tool-killed.out" 2>&1
rc=$?
echo "install whose update-mime-database is killed, in Japanese: exit $rc: $(tr '\n' '|' < "$work/tool-killed.out")"
[ "$rc" = 1 ] || fail "tool killed: the install exited $rc, not 1"
grep -qF "update-mime-database $root/usr/share/mime が失敗しました: 中止されました" "$work/tool-killed.out" ||
  fail "tool killed: not said in Japanese"
[ -f "$root/home/user/Desktop/Lumetra 6.desktop" ] || fail "tool killed: the install did not go on to its shortcuts"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "kept install: all checks passed"
