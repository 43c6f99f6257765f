#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, when
# any is missing (through sudo unless we are root).
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev libxcb1-dev
  libgtest-dev libcanberra-dev libpng-dev libjpeg-dev libtiff-dev libsqlite3-dev libfftw3-dev sound-theme-freedesktop fonts-dejavu-core fonts-liberation qt6-translations-l10n
  xplanet-images
  clang libclang-rt-14-dev
  xvfb xdotool imagemagick x11-utils
  desktop-file-utils openbox
  libjs-leaflet
  chromium
)
# chromium opens the tile pyramid's page in test_tilesviewer; it is the
# largest of these (about 100 MB with what it pulls in, a minute or two of a
# fresh CI machine's install).

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
