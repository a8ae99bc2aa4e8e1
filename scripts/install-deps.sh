#!/usr/bin/env bash
# Installs the Debian packages Kamorin needs to build, run and test, and only those missing.
set -euo pipefail

packages=(
  cmake g++ make pkg-config                    # the build
  libsdl2-dev                                  # window, input, audio, message boxes
  libfreetype-dev libfontconfig-dev            # glyphs and font lookup
  fonts-ipafont-gothic                         # a Japanese gothic face for the game's texts
  libpng-dev                                   # PNG input and output of the packer and tests
  libgtest-dev libbenchmark-dev                # tests and benchmarks
  libpixman-1-dev                              # the benchmarks' peer compositor
  xvfb xserver-xorg-video-dummy                # X servers without a screen for end-to-end tests
  xdotool x11-utils x11-apps imagemagick       # real clicks, window lookup, screenshots
  openbox wmctrl                               # a window manager for minimise and close-button tests
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

if [[ ${#missing[@]} -eq 0 ]]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
