#!/usr/bin/env bash
# Installs every Debian package the build and the tests need, and nothing when
# they are all there already (so repeated runs cost a dpkg query, no network).
set -euo pipefail

packages=(
  # toolchain: a fresh Debian has no compiler
  build-essential cmake ninja-build pkg-config ccache git
  # libraries
  qtbase5-dev libqt5opengl5-dev liblcms2-dev libjpeg62-turbo-dev libtiff-dev zlib1g-dev
  libminizip-dev libfftw3-dev libgtest-dev libgmock-dev libbenchmark-dev
  # outside tools the tests let judge our output
  imagemagick libimage-exiftool-perl libtiff-tools libxml2-utils xvfb xauth xdotool
  # xprop: the setup wizard check reads the window icon the wizard sets
  x11-utils
  python3 binutils liblcms2-utils libjpeg-turbo-progs
  # the setup tests: a sandbox that lets only the install root be written,
  # and the desktop tools that judge and index what the installer wrote;
  # xdg-mime answers a file's type through gio, which a bare system lacks
  bubblewrap desktop-file-utils shared-mime-info xdg-utils libglib2.0-bin
  # strace stops a setup run at its Nth write with a signal
  strace
  # commands the test scripts run that a minimal Debian may leave out (awk;
  # mount and unshare give root a folder that takes no file)
  mawk mount util-linux coreutils diffutils findutils grep sed
  # the decode-and-encode floor the headless benchmark measures against
  libvips-tools
  # GNU time: the peak memory of the headless batch (its test and benchmark)
  time
  # the usage-report tests: a JSON judge and the local HTTPS endpoint's certificate
  jq openssl
  # the display profile of the X server, and the standard profiles the
  # colour tests compare against
  libxcb1-dev colord-data
  # the filter plug-in's own small windows (the host's wait window, its error box)
  libx11-dev libxft-dev
  # the translation compiler and the Japanese catalogue of Qt's own texts
  qttools5-dev-tools qttranslations5-l10n
  # Japanese glyphs for the setup's offscreen screenshots
  fonts-noto-cjk
  # the layout check of the sources
  clang-format
  # the fuzz suite's libFuzzer programs (scripts/fuzz.sh): clang and its
  # fuzzer and sanitizer runtimes, which clang only recommends
  clang libclang-rt-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
