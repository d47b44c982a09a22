#!/usr/bin/env bash
# Runs the installer as root inside a throw-away overlay of this machine (a
# bubblewrap sandbox whose writes go to an invisible tmpfs), with a payload
# that needs a distribution package the machine lacks: the installer must
# install it with apt-get before any product file, and a package apt cannot
# find must stop the install with apt's own message and no product file.
# The machine itself stays as it was. Needs root and the Debian mirror, so
# it is run by hand, not by CTest:
#   tests/setup/runtime-package-install-test.sh build/setup/lumetra-setup build/tests/setup/fixture-payload sl
set -euo pipefail
setup="$(realpath "$1")"
payload="$(realpath "$2")"
package="${3:-sl}"
[ "$(id -u)" = 0 ] || { echo "FAIL: run as root"; exit 1; }
if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
  echo "FAIL: $package is installed here already; name a package this machine lacks"; exit 1
fi
candidate="$(apt-cache policy "$package")"
grep -q "Candidate: [0-9]" <<< "$candidate" || { echo "FAIL: apt has no candidate for $package"; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for name in good bad; do
  mkdir -p "$work/$name"
  cp "$payload"/* "$work/$name/"
done
printf 'libc6\n%s\n' "$package" > "$work/good/runtime-packages.txt"
printf 'libc6\nlumetra-no-such-package\n' > "$work/bad/runtime-packages.txt"

cat > "$work/inside.sh" <<INSIDE
set -u
failures=0
fail() { echo "FAIL: \$*"; failures=\$((failures + 1)); }
mkdir -p /srv/root/home/user/Desktop /srv/root/usr/share/applications /srv/root/usr/share/mime/packages
export HOME=/srv/root/home/user
"$setup" --root /srv/root --payload "$work/bad" install > /tmp/bad.txt 2>&1 && fail "the install with a missing package succeeded"
cat /tmp/bad.txt
grep -q "E: Unable to locate package lumetra-no-such-package" /tmp/bad.txt || fail "no apt message"
[ ! -e "/srv/root/opt/Quarrow" ] || fail "a product file was written before the runtime step failed"
"$setup" --root /srv/root --payload "$work/good" install > /tmp/good.txt 2>&1 || { cat /tmp/good.txt; fail "install exited with \$?"; }
dpkg-query -W -f='\${Package} \${Status}\n' "$package" | grep -q "install ok installed" || fail "$package was not installed"
echo "inside: \$(dpkg-query -W -f='\${Package} \${Version} \${Status}' "$package")"
[ -x "/srv/root/opt/Quarrow/Lumetra 6/Quarrow Lumetra 6" ] || fail "no program after the runtime step"
exit \$failures
INSIDE

failures=0
bwrap --overlay-src / --tmp-overlay / --dev /dev --proc /proc --tmpfs /tmp --tmpfs /run \
  --bind "$work" "$work" --ro-bind "$(dirname "$setup")" "$(dirname "$setup")" \
  --unsetenv SUDO_USER bash "$work/inside.sh" || failures=$?
if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
  echo "FAIL: the machine outside the sandbox got $package"; failures=$((failures + 1))
fi
[ "$failures" = 0 ] && echo "runtime package install in a sandbox: all checks passed"
exit "$failures"
