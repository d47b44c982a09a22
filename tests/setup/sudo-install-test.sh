#!/usr/bin/env bash
# Installs with sudo for a desktop user whose home holds next to nothing (no
# Desktop, no .config, no .local) and checks that every folder and file the
# install makes there belongs to that user, who can then save on the
# Desktop, add a launcher and let a program keep its settings; the uninstall
# leaves nothing in the home that belongs to root. Runs as root in the
# sandbox of the sandboxed install test, where a copy of the password file
# names the desktop user (the unprivileged uid 65534) with a home of the
# test's own. The user's own uninstall, without sudo, is told to use it.
# Usage: sudo-install-test.sh LUMETRA_SETUP PAYLOAD_DIR
set -uo pipefail
setup="$1"
payload="$2"
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=setup-test-lib.sh
source "$here/setup-test-lib.sh"
if [ "$(id -u)" != 0 ]; then
  echo "SKIP: an install under sudo writes as root for another user, and this test does not run as root"
  exit 77
fi
for tool in bwrap setpriv update-mime-database; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh installs it)"; exit 1; }
done

# Under /tmp whatever TMPDIR says: the desktop user must reach its home.
work="$(mktemp -d /tmp/lumetra-sudo.XXXXXX)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
export LANG=C.UTF-8
unset LANGUAGE LC_ALL LC_MESSAGES XDG_CONFIG_HOME XDG_DATA_HOME DISPLAY WAYLAND_DISPLAY

uid=65534
user=lumetra-desk
root="$work/root"
home="$root/home/$user"
machine_root "$root" "$root/root"
mkdir "$home"
printf '# the shell profile of a new account\n' > "$home/.profile"
chown -R "$uid:$uid" "$home"
chmod 0755 "$work" "$root" "$root/home"
cp /etc/passwd "$work/passwd"
printf '%s:x:%s:%s:Desktop user:%s:/bin/sh\n' "$user" "$uid" "$uid" "$home" >> "$work/passwd"

# As sudo starts a program: root's HOME, the desktop user in SUDO_*.
as_sudo() {
  bwrap --ro-bind / / --bind "$root" "$root" --ro-bind "$work/passwd" /etc/passwd --dev /dev --proc /proc \
    --tmpfs /run --setenv HOME "$root/root" --setenv SUDO_USER "$user" --setenv SUDO_UID "$uid" \
    --setenv SUDO_GID "$uid" --setenv SUDO_COMMAND "$1" "$@"
}
as_user() {
  setpriv --reuid="$uid" --regid="$uid" --clear-groups env HOME="$home" "$@"
}
# Everything in the home that does not belong to the desktop user.
not_the_users() {
  (cd "$home" && find . ! -user "$uid" -printf '%p %u:%g %y\n' | sort)
}

as_sudo "$setup" --root "$root" --payload "$payload" --plugin-folder "$root/opt/editor/Plug-ins" \
  --no-detected-hosts install > "$work/install.out" 2>&1 || fail "the install failed: $(cat "$work/install.out")"
for made in "Desktop/Lumetra 6.desktop" .local/share/applications/quarrow-lumetra-6.desktop \
  ".config/Quarrow/Lumetra 6.conf"; do
  [ -f "$home/$made" ] || fail "the install made no $made"
done
echo "the home after the install:"
(cd "$home" && find . -printf '  %p %u:%g %m\n' | sort)
others="$(not_the_users)"
[ -z "$others" ] || fail "after the install these are not the user's: $(echo "$others" | tr '\n' ';')"

# What the user does next in folders the install made.
for step in "touch Desktop/photo.jpg" "touch .local/share/applications/viewer.desktop" \
  "mkdir .config/another-program" "touch .local/notes.txt"; do
  if ! (cd "$home" && as_user sh -c "$step") 2>"$work/step.err"; then
    fail "the user cannot $step: $(cat "$work/step.err")"
  fi
done
(cd "$home" && rm -rf Desktop/photo.jpg .local/share/applications/viewer.desktop .config/another-program .local/notes.txt)

logs="$root/opt/Quarrow/Lumetra 6"
# Without sudo the user is told, in the interface language, what to do.
(cd "$home" && as_user env LANG=ja_JP.UTF-8 "$logs/lumetra-uninstall" --root "$root" --yes) > "$work/no-sudo.out" 2>&1
rc=$?
echo "the uninstall without sudo, in Japanese: exit $rc: $(cat "$work/no-sudo.out")"
[ "$rc" = 13 ] || fail "the uninstall without sudo exited $rc, not 13"
grep -qF "非管理者 ($logs を変更できません。sudo を付けてもう一度実行してください)" "$work/no-sudo.out" ||
  fail "the uninstall without sudo does not say in Japanese what to do"
[ -f "$home/Desktop/Lumetra 6.desktop" ] || fail "the uninstall without sudo removed the desktop shortcut"
as_sudo "$logs/lumetra-uninstall" --root "$root" --yes > "$work/uninstall.out" 2>&1 ||
  fail "the uninstall failed: $(cat "$work/uninstall.out")"
[ ! -e "$home/Desktop/Lumetra 6.desktop" ] || fail "the uninstall left the desktop shortcut"
echo "the home after the uninstall:"
(cd "$home" && find . -printf '  %p %u:%g %m\n' | sort)
roots="$(cd "$home" && find . -user 0 -printf '%p\n' | sort)"
[ -z "$roots" ] || fail "after the uninstall these belong to root: $(echo "$roots" | tr '\n' ' ')"

[ "$failures" = 0 ] && echo "install under sudo: all checks passed"
exit "$failures"
