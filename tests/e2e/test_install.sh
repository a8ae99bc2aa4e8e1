#!/usr/bin/env bash
# The installed game: `cmake --install` into a temporary prefix puts the game, the packer, the
# default pictures and sounds, the icon in every hicolor size, a valid menu entry and metainfo,
# the manual pages, the licence and the translations in the games layout, every part giving the
# same version; the installed game reads its installed translations, and, started from an empty
# home folder, finds its installed files, shows the whole title screen and plays a move, and
# leaves nothing in the home folder but a font cache.
# shellcheck source=tests/e2e/lib.sh disable=SC2154  # NAME_pid and NAME_out come from kam_spawn
source "$(dirname "$0")/lib.sh"

BUILD=$(cd "${1:?usage: test_install.sh BUILD_DIR}" && pwd) || exit 1
kam_use_build "$BUILD"
SRC=$(cd "$(dirname "$0")/../.." && pwd)
[[ -x "$BUILD/kamorin" ]] || kam_fail "$BUILD/kamorin is not built"
[[ -f "$BUILD/data-made/rtitle.mmm" ]] || kam_fail "$BUILD/data-made holds no pictures (the kamorin_data target makes them)"
kam_require desktop-file-validate appstreamcli man identify compare

PREFIX="$KAM_TMP/prefix"
cmake --install "$BUILD" --prefix "$PREFIX" >"$KAM_TMP/install.log" 2>&1 ||
    kam_fail "cmake --install failed: $(tail -n 5 "$KAM_TMP/install.log")"

# ---- the games layout ---------------------------------------------------------------------------
for file in games/kamorin bin/kamorin-pack; do
    [[ -x "$PREFIX/$file" ]] || kam_fail "no program $file in the prefix"
done
DATA="$PREFIX/share/games/kamorin"
kam_expect_eq "the installed pictures and sounds" \
    "$(cd "$BUILD/data-made" && printf '%s\n' *.mmm *.WWW | LC_ALL=C sort)" "$(ls -A "$DATA" | LC_ALL=C sort)"
for file in share/applications/kamorin.desktop share/metainfo/io.github.kamorin.kamorin.metainfo.xml \
    share/man/man6/kamorin.6 share/man/man1/kamorin-pack.1 share/doc/kamorin/LICENSE; do
    [[ -s "$PREFIX/$file" ]] || kam_fail "no $file in the prefix"
done
# The menu entry's icon in every hicolor size, each the size its folder says.
for size in 16 32 48 64 128 256; do
    icon="$PREFIX/share/icons/hicolor/${size}x$size/apps/kamorin.png"
    kam_expect_eq "the size of the ${size}x$size icon" "${size}x$size" "$(identify -format '%wx%h' "$icon" 2>&1)"
done
kam_expect_eq "the icon sizes installed" "128x128 16x16 256x256 32x32 48x48 64x64" \
    "$(ls "$PREFIX/share/icons/hicolor" | LC_ALL=C sort | paste -sd ' ')"
grep -qx 'Icon=kamorin' "$PREFIX/share/applications/kamorin.desktop" || kam_fail "the menu entry names another icon"
grep -q '^Copyright (c) 2026 The Kamorin developers$' "$PREFIX/share/doc/kamorin/LICENSE" ||
    kam_fail "the licence names no copyright holder"

# ---- the menu entry, the metainfo and the manual pages pass their checkers ----------------------
desktop-file-validate "$PREFIX/share/applications/kamorin.desktop" >"$KAM_TMP/desktop.log" 2>&1 ||
    kam_fail "desktop-file-validate: $(cat "$KAM_TMP/desktop.log")"
[[ -z "$(cat "$KAM_TMP/desktop.log")" ]] || kam_fail "desktop-file-validate says: $(cat "$KAM_TMP/desktop.log")"
grep -qx 'Categories=Game;LogicGame;' "$PREFIX/share/applications/kamorin.desktop" ||
    kam_fail "the menu entry is not in the games' logic category"
appstreamcli validate-tree --no-net --pedantic "$PREFIX" >"$KAM_TMP/appstream.log" 2>&1 ||
    kam_fail "appstreamcli validate-tree: $(cat "$KAM_TMP/appstream.log")"
for page in man6/kamorin.6 man1/kamorin-pack.1; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$PREFIX/share/man/$page" 2>&1 >/dev/null)
    [[ -z "$warnings" ]] || kam_fail "man finds faults in $page: $warnings"
done

# ---- one version everywhere ---------------------------------------------------------------------
version=$(sed -n 's/^project(kamorin VERSION \([0-9.]*\) .*/\1/p' "$SRC/CMakeLists.txt")
[[ -n "$version" ]] || kam_fail "no project version in CMakeLists.txt"
kam_expect_eq "the game's --version" "kamorin $version" "$("$PREFIX/games/kamorin" --version)"
kam_expect_eq "the packer's --version" "kamorin-pack $version" "$("$PREFIX/bin/kamorin-pack" --version)"
kam_expect_eq "the Debian package's version" "kamorin ($version)" "$(head -n 1 "$SRC/debian/changelog" | cut -d ' ' -f 1-2)"
grep -q "<release version=\"$version\"" "$PREFIX/share/metainfo/io.github.kamorin.kamorin.metainfo.xml" ||
    kam_fail "the metainfo has no release $version"
for page in man6/kamorin.6 man1/kamorin-pack.1; do
    grep -q "^\.TH .* \"Kamorin $version\"" "$PREFIX/share/man/$page" || kam_fail "$page is not of version $version"
done

# ---- the translations: one for each po/*.po, read by the installed game from where it lies -------
for po in "$SRC"/po/*.po; do
    language=$(basename "$po" .po)
    [[ -s "$PREFIX/share/locale/$language/LC_MESSAGES/kamorin.mo" ]] || kam_fail "no $language translation in the prefix"
done
bash "$SRC/scripts/make-locales.sh" "$KAM_TMP/locale" ja_JP
if [[ -d "$KAM_TMP/locale/ja_JP.UTF-8" ]]; then
    kam_expect_eq "the installed game's --help in Japanese" "使い方: kamorin [オプション]... [FILE]" \
        "$(env -u LC_MESSAGES LANG=ja_JP.UTF-8 LOCPATH="$KAM_TMP/locale" "$PREFIX/games/kamorin" --help | head -n 1)"
else
    kam_note "the ja_JP.UTF-8 locale cannot be made here: the installed translations' use is left out"
fi

# ---- the installed game from an empty home folder: the whole title screen, then a move ----------
HOME_DIR="$KAM_TMP/home"
mkdir -p "$HOME_DIR"
for picture in 16_01_puzzle180 16_02_puzzle180 16_03_puzzle180 endd rtitle 16_02_puzzle10; do
    kam_unpack "$PREFIX/bin/kamorin-pack" "$DATA/$picture.mmm" "$KAM_TMP/$picture.png"
done

kam_start_xvfb 24
cd "$HOME_DIR" || kam_fail "no $HOME_DIR"
kam_spawn game env -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_CONFIG_HOME HOME="$HOME_DIR" SDL_AUDIODRIVER=dummy \
    "$PREFIX/games/kamorin"
wid=$(kam_find_window Kamorin 20 "$game_pid") || kam_fail "no window titled Kamorin"
# Only the refresh-rate message of a 0 Hz display (empty title): no file was missing.
kam_dismiss_boxes game 1 || kam_fail "the refresh-rate message did not come or would not go away"
kam_expect_eq "message boxes of the installed game (their titles)" "[]" "$KAM_BOX_TITLES"
read -r GX GY _ _ <<<"$(kam_window_geometry "$wid")"
kam_wait_picture $((GX + 100)) $((GY + 100)) "$KAM_TMP/16_01_puzzle180.png" 20 ||
    kam_fail "the first thumbnail is not on the title screen"
shot="$KAM_TMP/title.png"
kam_screenshot "$shot"
kam_shows_picture "$shot" $((GX + 250)) $((GY + 100)) "$KAM_TMP/16_02_puzzle180.png" ||
    kam_fail "the second thumbnail is not on the title screen"
kam_shows_picture "$shot" $((GX + 350)) $((GY + 100)) "$KAM_TMP/16_03_puzzle180.png" ||
    kam_fail "the third thumbnail is not on the title screen"
kam_shows_picture "$shot" $((GX + 150)) $((GY + 500)) "$KAM_TMP/endd.png" ||
    kam_fail "the quit button is not on the title screen"

kam_click $((GX + 298)) $((GY + 160))
# The board screen: the window is placed at (100, 0) and the panel shows its return button.
deadline=$((SECONDS + 20))
until read -r GX GY _ _ <<<"$(kam_window_geometry "$wid")" && [[ "$GX $GY" == "100 0" ]]; do
    ((SECONDS >= deadline)) && kam_fail "the window was not placed for the board"
    sleep 0.1
done
kam_wait_picture $((GX + 8)) $((GY + 128)) "$KAM_TMP/rtitle.png" 20 || kam_fail "the board screen was not drawn"

# Cells are 144 x 180 from x = 64; the gap is the one black cell.
cell_x() { echo $((GX + 64 + $1 * 144)); }
cell_y() { echo $((GY + $1 * 180)); }
kam_screenshot "$shot"
gap=""
for c in 0 1 2 3; do
    for r in 0 1 2 3; do
        if kam_is_black "$shot" "$(cell_x "$c")" "$(cell_y "$r")" 144 180; then gap="$gap$c $r"; fi
    done
done
[[ "$gap" =~ ^[0-3]\ [0-3]$ ]] || kam_fail "not exactly one black cell on the new board: '$gap'"
read -r gc gr <<<"$gap"
# A piece next to the gap: the one on its right, or on its left at the right edge.
if ((gc < 3)); then pc=$((gc + 1)); else pc=$((gc - 1)); fi
pr=$gr
convert "$shot" -crop "144x180+$(cell_x "$pc")+$(cell_y "$pr")" +repage -alpha off "$KAM_TMP/piece.png"
kam_is_black "$KAM_TMP/piece.png" 0 0 144 180 && kam_fail "the piece next to the gap is black"
kam_click $(($(cell_x "$pc") + 72)) $(($(cell_y "$pr") + 90))
# The piece now stands in the old gap and its own cell is the gap.
kam_wait_picture "$(cell_x "$gc")" "$(cell_y "$gr")" "$KAM_TMP/piece.png" 20 || kam_fail "the piece did not slide into the gap"
kam_screenshot "$shot"
kam_is_black "$shot" "$(cell_x "$pc")" "$(cell_y "$pr")" 144 180 || kam_fail "the moved piece's cell is not the gap"

kam_click $((GX + 32)) $((GY + 380))
kam_wait_exit "$game_pid" 20 || kam_fail "the installed game did not end within 20 s of a click on quit"
kam_expect_eq "exit code of the installed game after quit" 0 "$KAM_EXIT"
kam_expect_boxes game 1
# All the game may leave in the home folder: fontconfig's cache of the system's fonts in the
# player's cache folder ($XDG_CACHE_HOME, ~/.cache when unset), which fontconfig writes whenever
# the system's own cache is missing or out of date (never so for root, whose cache is the system's).
written=$(cd "$HOME_DIR" && find . -mindepth 1 -printf '%y %P\n' | LC_ALL=C sort)
unexpected=$(grep -Evx 'd \.cache|d \.cache/fontconfig|f \.cache/fontconfig/(CACHEDIR\.TAG|[0-9a-f]{32}-[a-z0-9]+\.cache-[0-9]+)' \
    <<<"$written")
[[ -z "$unexpected" ]] || kam_fail "the game wrote into the home folder more than a font cache: $(tr '\n' ' ' <<<"$unexpected")"

echo "PASS"
