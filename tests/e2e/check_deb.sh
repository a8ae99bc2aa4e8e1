#!/usr/bin/env bash
# The Debian package on this machine: installed with dpkg -i, started from its menu entry's
# command as a desktop launcher starts it (a user's PATH, a fresh home folder as the current
# directory), it shows the whole title screen and quits; then it is purged and leaves nothing.
# It installs and removes a system package, so it is not one of the ctest tests: `make deb-check`.
#   check_deb.sh DEB_BUILD   (the folder `make deb` put the package in)
# shellcheck source=tests/e2e/lib.sh disable=SC2154  # NAME_pid and NAME_out come from kam_spawn
source "$(dirname "$0")/lib.sh"

OUT=$(cd "${1:?usage: check_deb.sh DEB_BUILD}" && pwd) || exit 1
SRC=$(cd "$(dirname "$0")/../.." && pwd)
version=$(dpkg-parsechangelog -l "$SRC/debian/changelog" -S Version)
DEB="$OUT/kamorin_${version}_$(dpkg-architecture -q DEB_HOST_ARCH).deb"
[[ -f "$DEB" ]] || kam_fail "no $DEB (make deb makes it)"
kam_require dpkg dpkg-deb identify compare
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
if dpkg-query -W -f='${Status}' kamorin 2>/dev/null | grep -q 'install ok installed'; then
    kam_fail "a kamorin package is already installed here; this check would purge it (dpkg --purge kamorin first)"
fi

installed=0
purge() {
    ((installed)) || return 0
    "${sudo[@]}" dpkg --purge kamorin >"$KAM_TMP/purge.log" 2>&1 || echo "FAIL: dpkg --purge kamorin: $(cat "$KAM_TMP/purge.log")" >&2
    installed=0
}
trap 'purge; kam_cleanup' EXIT

echo "package: $DEB"
echo "  size $(stat -c %s "$DEB") bytes, Installed-Size $(dpkg-deb -f "$DEB" Installed-Size) KiB"
"${sudo[@]}" dpkg -i "$DEB" >"$KAM_TMP/dpkg.log" 2>&1 || kam_fail "dpkg -i failed: $(tail -n 5 "$KAM_TMP/dpkg.log")"
installed=1
for file in /usr/games/kamorin /usr/bin/kamorin-pack /usr/share/games/kamorin/rtitle.mmm \
    /usr/share/applications/kamorin.desktop /usr/share/man/man6/kamorin.6.gz; do
    [[ -e "$file" ]] || kam_fail "the package did not install $file"
done

# The menu entry's command, its field codes left out, on the PATH a desktop session gives a user.
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/kamorin.desktop)
read -ra command <<<"$exec_line"
words=()
for word in "${command[@]}"; do [[ "$word" == %? ]] || words+=("$word"); done
echo "  menu entry command: ${words[*]}"

thumbs="$KAM_TMP/pictures"
mkdir -p "$thumbs"
for picture in 16_01_puzzle180 16_02_puzzle180 16_03_puzzle180 endd; do
    kam_unpack /usr/bin/kamorin-pack "/usr/share/games/kamorin/$picture.mmm" "$thumbs/$picture.png"
done

home="$KAM_TMP/home"
mkdir -p "$home"
kam_start_xvfb 24
cd "$home" || kam_fail "no $home"
kam_spawn game env -i HOME="$home" DISPLAY="$DISPLAY" PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games \
    LANG=C.UTF-8 SDL_AUDIODRIVER=dummy "${words[@]}"
wid=$(kam_find_window Kamorin 20 "$game_pid") || kam_fail "no window titled Kamorin"
kam_dismiss_boxes game 1 || kam_fail "the refresh-rate message did not come or would not go away"
kam_expect_eq "message boxes of the packaged game (their titles)" "[]" "$KAM_BOX_TITLES"
read -r GX GY _ _ <<<"$(kam_window_geometry "$wid")"
kam_wait_picture $((GX + 150)) $((GY + 500)) "$thumbs/endd.png" 20 || kam_fail "the title screen was not drawn"
shot="$OUT/deb-title.png"
kam_screenshot "$shot"
for place in "100 16_01_puzzle180" "250 16_02_puzzle180" "350 16_03_puzzle180"; do
    read -r x picture <<<"$place"
    kam_shows_picture "$shot" $((GX + x)) $((GY + 100)) "$thumbs/$picture.png" ||
        kam_fail "$picture is not on the title screen (see $shot)"
done
echo "  title screen: $shot"
kam_click $((GX + 174)) $((GY + 532))
kam_wait_exit "$game_pid" 20 || kam_fail "the packaged game did not end within 20 s of a click on quit"
kam_expect_eq "exit code of the packaged game after quit" 0 "$KAM_EXIT"
kam_expect_boxes game 1

purge
[[ -e /usr/games/kamorin || -e /usr/share/games/kamorin || -e /usr/share/applications/kamorin.desktop ]] &&
    kam_fail "dpkg --purge left the game's files behind"
dpkg-query -W -f='${Status}' kamorin 2>/dev/null | grep -q 'install ok installed' && kam_fail "kamorin is still installed after the purge"
echo "PASS"
