# shellcheck shell=bash disable=SC2154  # $work belongs to the caller
# Sourced by the setup's shell tests (bash, with set -uo pipefail).
#
# mount_namespace : sets the array $namespace to the unshare command under
#   which this user may mount a tmpfs, probing in $work/probe, and fails
#   (leaving it empty) when there is none. Root mounts in a mount namespace
#   of its own, a chroot's root too (where user namespaces are refused);
#   everyone else in a user namespace as well.
# mount_namespace_or_skip WHAT : the same; with none, skips the test (exit
#   77) saying this system lets it mount no WHAT.
# machine_root ROOT [FOLDER...] : makes ROOT a machine with an image
#   editor's plug-in folder, a user's desktop at ROOT/home/user and the
#   standard type database, and the FOLDERs too.
# fixed_parent FOLDER : inside a mount namespace, makes FOLDER's parent a
#   folder that cannot be changed while FOLDER's own content can: FOLDER
#   then cannot be removed (Read-only file system), as under a parent made
#   immutable. unfix_parent FOLDER undoes it.

mount_namespace()
{
  local options
  mkdir -p "$work/probe"
  namespace=()
  for options in "--mount" "--user --map-root-user --mount"; do
    # shellcheck disable=SC2086
    if unshare $options mount -t tmpfs -o size=64k tmpfs "$work/probe" 2>/dev/null; then
      read -r -a namespace <<<"unshare $options"
      return 0
    fi
  done
  return 1
}

mount_namespace_or_skip()
{
  if ! mount_namespace; then
    echo "SKIP: this system lets this test mount no $1"
    exit 77
  fi
}

fixed_parent()
{
  local parent
  parent="$(dirname "$1")"
  # The folder on itself first: the parent's read-only copy then carries
  # it as a writable mount of its own.
  mount --bind "$1" "$1" && mount --rbind "$parent" "$parent" && mount -o remount,bind,ro "$parent"
}

unfix_parent()
{
  umount -R "$(dirname "$1")" && umount "$1"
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
