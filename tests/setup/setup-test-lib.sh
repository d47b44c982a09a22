# shellcheck shell=bash disable=SC2154  # $work belongs to the caller
# Sourced by the setup's shell tests (bash, with set -uo pipefail).
#
# mount_namespace_or_skip WHAT : sets the array $namespace to the unshare
#   command under which this user may mount a tmpfs, probing in
#   $work/probe; with none, skips the test (exit 77) saying this system
#   lets it mount no WHAT. Root mounts in a mount namespace of its own, a
#   chroot's root too (where user namespaces are refused); everyone else in
#   a user namespace as well.
# machine_root ROOT [FOLDER...] : makes ROOT a machine with an image
#   editor's plug-in folder, a user's desktop at ROOT/home/user and the
#   standard type database, and the FOLDERs too.

mount_namespace_or_skip()
{
  local options
  mkdir "$work/probe"
  namespace=()
  for options in "--mount" "--user --map-root-user --mount"; do
    # shellcheck disable=SC2086
    if unshare $options mount -t tmpfs -o size=64k tmpfs "$work/probe" 2>/dev/null; then
      read -r -a namespace <<<"unshare $options"
      break
    fi
  done
  if [ ${#namespace[@]} = 0 ]; then
    echo "SKIP: this system lets this test mount no $1"
    exit 77
  fi
}

machine_root()
{
  local root="$1"
  shift
  mkdir -p "$root/etc/Quarrow" "$root/opt/editor/Plug-ins" "$root/home/user/Desktop" "$root/usr/share/mime/packages" \
    "$root/usr/share/applications" "$@"
  cp /usr/share/mime/packages/freedesktop.org.xml "$root/usr/share/mime/packages/"
  update-mime-database "$root/usr/share/mime" 2>/dev/null
}
