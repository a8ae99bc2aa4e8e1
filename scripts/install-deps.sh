#!/usr/bin/env bash
# Installs the Debian packages Kamorin needs, and only those missing, for the groups named:
#   install-deps.sh [run] [test] [deb]
# run (always included): build and play the game; test: the tests and benchmarks; deb: build
# and check the Debian package.
set -euo pipefail

# Building the game, the packer and the default pictures and sounds, and running the game.
run_packages=(
  cmake g++ make pkg-config                    # the build
  gettext                                      # the translations: msgfmt compiles them, xgettext checks the template
  libsdl2-dev libx11-dev                       # window, input, audio; the dialog type of message boxes
  libxdamage-dev                               # the start-up probe (bench/startup.sh) sees the first frame drawn
  libfreetype-dev libfontconfig-dev            # glyphs and font lookup
  fonts-ipafont-gothic                         # a Japanese gothic face for the game's texts
  fontconfig                                   # fc-cache: the system's font cache, kept current
  libpng-dev                                   # PNG input and output of the packer and tests
  libjpeg-dev                                  # JPEG input of the packer (libjpeg-turbo)
  libdecor-0-plugin-1-cairo                    # a title bar and borders on Wayland compositors that leave them to the client
)

# The unit, end-to-end and install tests and the benchmarks.
test_packages=(
  libgtest-dev libbenchmark-dev                # tests and benchmarks
  libpixman-1-dev                              # the benchmarks' peer compositor
  xvfb xserver-xorg-video-dummy                # X servers without a screen for end-to-end tests
  xdotool x11-utils x11-apps imagemagick       # real clicks, window lookup, screenshots
  openbox wmctrl                               # a window manager for minimise and close-button tests
  weston                                       # a Wayland compositor for the native Wayland test
  desktop-file-utils appstream man-db          # checks of the installed menu entry, metainfo, manuals
  sgt-puzzles                                  # a peer puzzle game the benchmarks measure against
  valgrind                                     # instruction counts of the start-up profile (bench/startup_profile.sh)
  locales                                      # the sources the tests make their en_US and ja_JP locales from (localedef)
  strace                                       # failures and kills injected at each file call of an import
  time                                         # peak memory and CPU of the import benchmark (bench/import.sh)
)

# The Debian package and its checks.
deb_packages=(
  build-essential dpkg-dev debhelper fakeroot  # dpkg-buildpackage with dh
  lintian                                      # the package's policy check
)

packages=("${run_packages[@]}")
for group in "$@"; do
  case "$group" in
    run) ;;
    test) packages+=("${test_packages[@]}") ;;
    deb) packages+=("${deb_packages[@]}") ;;
    *) echo "usage: install-deps.sh [run] [test] [deb]" >&2; exit 1 ;;
  esac
done

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

sudo=()
if [[ $(id -u) -ne 0 ]]; then
  sudo=(sudo)
fi

# True when the system's font cache leaves out a font folder as it is now (a font package changed
# the folder after the cache was built): then every program that looks up a font, the game
# among them, builds a cache of its own, in ~/.cache/fontconfig for a normal user. Found by
# looking fonts up with an empty cache folder of our own and seeing whether anything was written
# into it. (Run as root, the look-up itself brings the system's cache up to date.)
font_cache_stale() {
  command -v fc-list >/dev/null || return 1
  local probe stale=1
  probe=$(mktemp -d)
  # A home of its own too, so that no font folder of the user's own counts.
  env HOME="$probe" XDG_CACHE_HOME="$probe/cache" XDG_DATA_HOME="$probe/data" XDG_CONFIG_HOME="$probe/config" \
    fc-list >/dev/null 2>&1 || true
  [[ -n "$(ls -A "$probe/cache/fontconfig" 2>/dev/null)" ]] && stale=0
  rm -rf "$probe"
  return "$stale"
}

if [[ ${#missing[@]} -ne 0 ]]; then
  echo "Installing missing packages: ${missing[*]}"
  # sudo keeps only a few variables: the one that keeps debconf from asking goes on the command.
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
    --no-install-recommends "${missing[@]}"
fi

if font_cache_stale; then
  echo "Bringing the system's font cache up to date: fc-cache --system-only"
  "${sudo[@]}" fc-cache --system-only
fi
