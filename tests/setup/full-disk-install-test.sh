#!/usr/bin/env bash
# Installs onto a real small file system (a tmpfs mounted in a mount
# namespace of its own) that is too small, in bytes or in files, at
# several points of the install; each run must either install whole and
# exit 0, or exit 1 saying why. Whatever happens, the records of the other
# programs in the shared stores keep their content, no file is left empty
# or half-written, and the uninstaller then removes every file the run
# wrote.
# Usage: full-disk-install-test.sh LUMETRA_SETUP LUMETRA_UNINSTALL PAYLOAD_DIR
set -euo pipefail
setup="$1"
uninstall="$2"
payload="$3"
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=setup-test-lib.sh
source "$here/setup-test-lib.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mount_namespace_or_skip "small file system"
base="$work/base"
mkdir -p "$base/etc/Quarrow" "$base/opt/editor/Plug-ins" "$base/home/user/.config/Quarrow" "$base/home/user/Desktop"
# The image editor's record and another product's, which the install rewrites.
printf '[64:SOFTWARE/Adobe/Photoshop/60.0]\nPluginPath=/opt/editor/Plug-ins\nApplicationPath=/opt/editor/app\n\n' \
  > "$base/etc/Quarrow/registry.ini"
printf '[Software/Quarrow/Other Product/installation]\nStandalonePath64=/opt/Quarrow/Other Product\n\n' \
  > "$base/home/user/.config/Quarrow/setup-registry.ini"

# One run in the namespace: the base copied onto a fresh tmpfs, the install,
# the disk copied out ("installed"), the uninstaller, the disk copied out
# again ("removed"). $1 the mount options, $2 the folder for the results.
cat > "$work/run.sh" <<'INNER'
set -u
options="$1"; out="$2"; base="$3"; setup="$4"; uninstall="$5"; payload="$6"
disk="$out/disk"
mkdir -p "$disk" "$out/installed" "$out/removed"
mount -t tmpfs -o "$options" tmpfs "$disk" || exit 90
cp -a "$base"/. "$disk"/ || exit 91
df -B1 --output=used "$disk" | tail -1 > "$out/base-used"
df --output=iused "$disk" | tail -1 > "$out/base-inodes"
export HOME="$disk/home/user" LANG=C.UTF-8
unset LANGUAGE LC_ALL LC_MESSAGES XDG_CONFIG_HOME XDG_DATA_HOME SUDO_USER
"$setup" --root "$disk" --payload "$payload" --plugin-folder "$disk/opt/editor/Plug-ins" --no-detected-hosts \
  install > "$out/stdout" 2> "$out/stderr"
echo $? > "$out/rc"
df -B1 --output=used "$disk" | tail -1 > "$out/used"
df --output=iused "$disk" | tail -1 > "$out/inodes"
cp -a "$disk"/. "$out/installed"/
if [ -n "${FILL:-}" ]; then
  # Every byte left taken: the uninstaller's rewrites of the stores meet a full disk.
  dd if=/dev/zero of="$disk/filler" bs=4096 2>/dev/null
  df -B1 --output=avail "$disk" | tail -1 > "$out/avail-before-uninstall"
fi
remover="$disk/opt/Quarrow/Lumetra 6/lumetra-uninstall"
[ -x "$remover" ] || remover="$uninstall"
"$remover" --root "$disk" --yes > "$out/uninstall-stdout" 2> "$out/uninstall-stderr"
echo $? > "$out/uninstall-rc"
rm -f "$disk/filler"
cp -a "$disk"/. "$out/removed"/
INNER

run() { # mount options, name
  mkdir -p "$work/$2"
  "${namespace[@]}" bash "$work/run.sh" "$1" "$work/$2" "$base" "$setup" "$uninstall" "$payload"
}

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# What the whole install takes.
run size=64m,nr_inodes=100000 roomy
[ "$(cat "$work/roomy/rc")" = 0 ] || { cat "$work/roomy/stderr"; echo "FAIL: the install on a roomy disk failed"; exit 1; }
bytes=$(( $(cat "$work/roomy/used") - $(cat "$work/roomy/base-used") ))
inodes=$(( $(cat "$work/roomy/inodes") - $(cat "$work/roomy/base-inodes") ))
base_inodes=$(cat "$work/roomy/base-inodes")
echo "a whole install takes $bytes bytes and $inodes files"

snapshot() { # the files below a folder, with content hashes, the product's caches left out
  (cd "$1" && find . -path ./proc -prune -o -printf '%p %y %s\n' | sort &&
    find . -type f -print0 | sort -z | xargs -0 -r sha1sum)
}
snapshot "$base" > "$work/base.txt"

check() { # name, what
  local out="$work/$1" rc
  rc="$(cat "$out/rc")"
  echo "$2: install exited $rc$( [ "$rc" = 0 ] || echo ": $(head -c 300 "$out/stderr" | tr '\n' '|')")"
  grep -q 'Unknown error' "$out/stderr" && fail "$2: the failure is told as 'Unknown error'"
  if [ "$rc" = 0 ]; then
    [ -s "$out/stderr" ] && fail "$2: exit 0 with failures told: $(cat "$out/stderr")"
    [ -x "$out/installed/opt/Quarrow/Lumetra 6/Quarrow Lumetra 6" ] || fail "$2: exit 0 without the program"
    [ -f "$out/installed/opt/editor/Plug-ins/Quarrow/Lumetra 6/LumetraFilter.so" ] || fail "$2: exit 0 without the plug-in"
  else
    [ "$rc" = 1 ] || fail "$2: the install exited $rc, not 1"
    grep -q '^lumetra-setup: ' "$out/stderr" || fail "$2: a failed install that says nothing"
  fi
  # The other programs' records keep their content.
  grep -q 'ApplicationPath=/opt/editor/app' "$out/installed/etc/Quarrow/registry.ini" ||
    fail "$2: the image editor's record lost its content"
  grep -q 'StandalonePath64=/opt/Quarrow/Other Product' "$out/installed/home/user/.config/Quarrow/setup-registry.ini" ||
    fail "$2: another product's record lost its content"
  # Nothing empty or half-written is left.
  local empty partial
  # (the MIME database tool writes empty tables of its own)
  empty="$(cd "$out/installed" && find . -path ./usr/share/mime -prune -o -type f -empty -print)"
  [ -z "$empty" ] || fail "$2: empty files: $empty"
  partial="$(cd "$out/installed" && find . -name '*.lumetra-partial-*')"
  [ -z "$partial" ] || fail "$2: half-written files: $partial"
  # The uninstaller removes every file of the product the run wrote.
  local left
  left="$(cd "$out/removed" && find ./opt/Quarrow ./opt/editor/Plug-ins/Quarrow "./usr/share/Quarrow/Lumetra 6" \
    ./home/user/Desktop ./home/user/.local/share/applications ./etc/Quarrow/uninstall -type f 2>/dev/null || true)"
  [ -z "$left" ] || fail "$2: the uninstaller left: $(echo $left)"
}

check roomy "a roomy disk"

# A whole install, then a disk filled to its last byte before the uninstall:
# the stores it rewrites keep their content, and it says it failed.
# The disk is sized from the whole install (the program grows with the code),
# with room to spare for the free-space check's whole blocks: the filler
# takes what is left.
filled_size=$(( $(cat "$work/roomy/base-used") + 2 * bytes + 1024 * 1024 ))
FILL=1 run "size=$(( (filled_size / 4096 + 1) * 4096 )),nr_inodes=100000" filled
out="$work/filled"
echo "uninstall on a full disk exited $(cat "$out/uninstall-rc"): $(head -c 300 "$out/uninstall-stderr" | tr '\n' '|')"
[ "$(cat "$out/rc")" = 0 ] || fail "the install before the filled uninstall failed: $(cat "$out/stderr")"
[ "$(tr -d " " < "$out/avail-before-uninstall")" = 0 ] || fail "the filler left $(cat "$out/avail-before-uninstall") bytes"
grep -q 'ApplicationPath=/opt/editor/app' "$out/removed/etc/Quarrow/registry.ini" ||
  fail "uninstall on a full disk: the image editor's record lost its content"
grep -q 'StandalonePath64=/opt/Quarrow/Other Product' "$out/removed/home/user/.config/Quarrow/setup-registry.ini" ||
  fail "uninstall on a full disk: another product's record lost its content"
empty="$(cd "$out/removed" && find . -path ./usr/share/mime -prune -o -type f -empty -print)"
[ -z "$empty" ] || fail "uninstall on a full disk: empty files: $empty"

# Disks with too few bytes: refused before anything is written.
for fraction in 1 3 6 9; do
  size=$(( $(cat "$work/roomy/base-used") + bytes * fraction / 10 ))
  size=$(( (size / 4096 + 1) * 4096 ))
  run "size=$size,nr_inodes=100000" "bytes-$fraction"
  check "bytes-$fraction" "$fraction/10 of the bytes"
  out="$work/bytes-$fraction"
  if [ "$(cat "$out/rc")" != 0 ]; then
    grep -q 'not enough free space' "$out/stderr" || fail "$fraction/10 of the bytes: not refused for its size"
    snapshot "$out/installed" | diff -q - "$work/base.txt" >/dev/null || fail "$fraction/10 of the bytes: the refused install wrote"
  else
    fail "$fraction/10 of the bytes: installed on a disk too small for it"
  fi
done

# Disks with room for the bytes but too few files: refused before anything
# is written, with the disk named, up to one file short.
for step in 1 2 3 5 8 12 17 23 30 40 55 $(( inodes - 1 )); do
  [ "$step" -lt "$inodes" ] || continue
  run "size=64m,nr_inodes=$(( base_inodes + step ))" "files-$step"
  check "files-$step" "room for $step files"
  out="$work/files-$step"
  [ "$(cat "$out/rc")" = 1 ] || fail "room for $step of $inodes files: the install did not fail"
  grep -q 'not enough free space' "$out/stderr" || fail "room for $step of $inodes files: not refused for its files"
  grep -q 'room for [0-9]* new files' "$out/stderr" || fail "room for $step of $inodes files: the files are not named as the reason"
  snapshot "$out/installed" | diff -q - "$work/base.txt" >/dev/null ||
    fail "room for $step of $inodes files: the refused install wrote"
done

# A reinstall over an installed copy on a disk that has room for its
# largest file and half a megabyte, less than a second copy: what it
# replaces takes no new room but the new copy of one file at a time. Its
# payload carries as many bytes of setting documents as the uninstaller has.
big="$work/big-payload"
mkdir -p "$work/big/factory/Lumetra"
for i in $(seq 1 32); do
  head -c 262144 /dev/urandom > "$work/big/factory/Lumetra/Look $i.f1s"
done
printf 'qm' > "$work/big/factory/Lumetra 6_ja.qm"
printf '#!/bin/sh\necho stand-in\n' > "$work/big/program"
printf 'stand-in\n' > "$work/big/LumetraFilter.so"
printf 'stand-in\n' > "$work/big/LumetraStratofix.so"
# (python3 reads the archive: a bare system has no unzip)
python3 -c 'import sys, zipfile; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))' \
  "$payload/uninstall.zip" lumetra-uninstall > "$work/big/lumetra-uninstall"
chmod 755 "$work/big/program" "$work/big/lumetra-uninstall"
python3 "$(dirname "$0")/../../setup/make-payload.py" --program "$work/big/program" \
  --uninstaller "$work/big/lumetra-uninstall" --filter-plugin "$work/big/LumetraFilter.so" \
  --automation-plugin "$work/big/LumetraStratofix.so" --factory "$work/big/factory" --out "$big" > /dev/null
cat > "$work/reinstall.sh" <<'INNER'
set -u
options="$1"; out="$2"; base="$3"; setup="$4"; payload="$5"
disk="$out/disk"
mkdir -p "$disk"
mount -t tmpfs -o "$options" tmpfs "$disk" || exit 90
cp -a "$base"/. "$disk"/ || exit 91
export HOME="$disk/home/user" LANG=C.UTF-8
unset LANGUAGE LC_ALL LC_MESSAGES XDG_CONFIG_HOME XDG_DATA_HOME SUDO_USER
for pass in 1 2; do
  "$setup" --root "$disk" --payload "$payload" --plugin-folder "$disk/opt/editor/Plug-ins" --no-detected-hosts \
    install > "$out/stdout-$pass" 2> "$out/stderr-$pass"
  echo $? > "$out/rc-$pass"
done
INNER
largest=$(stat -c %s "$work/big/lumetra-uninstall")
size=$(( $(cat "$work/roomy/base-used") + bytes + 32 * 262144 + largest + 512 * 1024 ))
size=$(( (size / 4096 + 1) * 4096 ))
mkdir -p "$work/reinstall"
"${namespace[@]}" bash "$work/reinstall.sh" "size=$size,nr_inodes=100000" "$work/reinstall" "$base" "$setup" "$big"
echo "install and reinstall on a disk with room for its largest file: exit $(cat "$work/reinstall/rc-1") and $(cat "$work/reinstall/rc-2"): $(head -c 300 "$work/reinstall/stderr-2" | tr '\n' '|')"
[ "$(cat "$work/reinstall/rc-1")" = 0 ] || fail "the first install on a disk with room for its largest file failed: $(cat "$work/reinstall/stderr-1")"
[ "$(cat "$work/reinstall/rc-2")" = 0 ] || fail "the reinstall on a disk with room for its largest file failed: $(cat "$work/reinstall/stderr-2")"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "full-disk install: all checks passed"
