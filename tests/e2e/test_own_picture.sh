#!/usr/bin/env bash
# A player's own picture: packed by kamorin-pack into the player's folder, it survives a rebuild
# of the data and is the puzzle the game plays when started as `make run` starts it (from a
# folder with none of its files). The build's data step itself never replaces a file it did not
# make in the data folder, and brings back a default file that is missing or that it made.
# shellcheck source=tests/e2e/lib.sh disable=SC2154  # NAME_pid and NAME_out come from kam_spawn
source "$(dirname "$0")/lib.sh"

BUILD=$(cd "${1:?usage: test_own_picture.sh BUILD_DIR}" && pwd) || exit 1
kam_use_build "$BUILD"
SRC=$(cd "$(dirname "$0")/../.." && pwd)
GAME="$BUILD/kamorin"
PACK="$BUILD/kamorin-pack"
PLACE="$SRC/scripts/place-generated-data.cmake"
[[ -x "$GAME" && -x "$PACK" ]] || kam_fail "the game and the packer are not built"
[[ -f "$BUILD/data-made/rtitle.mmm" ]] || kam_fail "$BUILD/data-made holds no pictures (the kamorin_data target makes them)"
kam_require identify compare sha256sum

# ---- the data step on a folder of its own: what it replaces and what it keeps ---------------------
made="$KAM_TMP/made"
data="$KAM_TMP/data"
record="$KAM_TMP/data.record"
mkdir -p "$made"
printf 'made one\n' >"$made/a.mmm"
printf 'made one\n' >"$made/b.mmm"
printf 'made one\n' >"$made/c.WWW"
printf 'made one\n' >"$made/d.mmm"
place() {
    cmake -DFROM="$made" -DTO="$data" -DRECORD="$record" -P "$PLACE" >"$KAM_TMP/place.log" 2>&1 ||
        kam_fail "the data step failed: $(cat "$KAM_TMP/place.log")"
}
place
for name in a.mmm b.mmm c.WWW d.mmm; do
    kam_expect_eq "$name placed in a new data folder" "made one" "$(cat "$data/$name")"
done
# The generator changes its files; meanwhile the player has put a file of their own in place of
# b.mmm, c.WWW was deleted, and d.mmm is as the build left it.
for name in a.mmm b.mmm c.WWW d.mmm; do printf 'made two\n' >"$made/$name"; done
printf 'the player'"'"'s\n' >"$data/b.mmm"
rm "$data/c.WWW"
printf 'made two\n' >"$data/a.mmm"
place
kam_expect_eq "a file already equal to the new one" "made two" "$(cat "$data/a.mmm")"
kam_expect_eq "the player's file of a default name" "the player's" "$(cat "$data/b.mmm")"
kam_expect_eq "a missing default file" "made two" "$(cat "$data/c.WWW")"
kam_expect_eq "a default file the build made before" "made two" "$(cat "$data/d.mmm")"
grep -q "Keeping $data/b.mmm" "$KAM_TMP/place.log" || kam_fail "the data step did not say it kept b.mmm"
kam_expect_eq "files the data step said it kept" 1 "$(grep -c Keeping "$KAM_TMP/place.log")"
# Once the player deletes their file, the default comes back; it is kept again the next time.
rm "$data/b.mmm"
place
kam_expect_eq "the default back after the player's file was deleted" "made two" "$(cat "$data/b.mmm")"
kam_expect_eq "files left over in the data folder" "a.mmm b.mmm c.WWW d.mmm" "$(ls -A "$data" | paste -sd ' ')"

# ---- the player's puzzle in their own folder survives a rebuild ---------------------------------
export XDG_DATA_HOME="$KAM_TMP/xdg"
OWN="$XDG_DATA_HOME/kamorin"
# A picture of the board's shape in two colours, left half and right half.
convert -size 200x250 xc:'#d02090' \( -size 100x250 xc:'#20d090' \) -geometry +100+0 -composite "$KAM_TMP/mine.png"
# As the README says: no folder given, so the puzzle goes into the player's folder.
"$PACK" puzzle "$KAM_TMP/mine.png" >"$KAM_TMP/pack.log" 2>&1 || kam_fail "kamorin-pack puzzle: $(cat "$KAM_TMP/pack.log")"
before=$(cd "$OWN" && sha256sum 16_02_puzzle10.mmm 16_02_puzzle180.mmm) ||
    kam_fail "kamorin-pack puzzle wrote no puzzle into $OWN"
data_before=$(cd "$BUILD/data" && sha256sum ./*)
cmake --build "$BUILD" --target kamorin_data >"$KAM_TMP/rebuild.log" 2>&1 ||
    kam_fail "the data target did not build: $(tail -n 5 "$KAM_TMP/rebuild.log")"
kam_expect_eq "the player's puzzle after a rebuild" "$before" "$(cd "$OWN" && sha256sum 16_02_puzzle10.mmm 16_02_puzzle180.mmm)"
kam_expect_eq "the build's data folder after a rebuild that changed nothing" "$data_before" "$(cd "$BUILD/data" && sha256sum ./*)"

# ---- and it is the one played -------------------------------------------------------------------
kam_unpack "$PACK" "$OWN/16_02_puzzle180.mmm" "$KAM_TMP/own_thumbnail.png"
kam_unpack "$PACK" "$BUILD/data/16_01_puzzle180.mmm" "$KAM_TMP/default_first.png"
kam_unpack "$PACK" "$BUILD/data/rtitle.mmm" "$KAM_TMP/rtitle.png"
kam_start_xvfb 24
cd "$SRC" || kam_fail "no $SRC"
kam_spawn game env SDL_AUDIODRIVER=dummy "$GAME"
wid=$(kam_find_window Kamorin 20 "$game_pid") || kam_fail "no window titled Kamorin"
kam_dismiss_boxes game 1 || kam_fail "the refresh-rate message did not come or would not go away"
read -r GX GY _ _ <<<"$(kam_window_geometry "$wid")"
kam_wait_picture $((GX + 250)) $((GY + 100)) "$KAM_TMP/own_thumbnail.png" 20 ||
    kam_fail "the title screen does not show the player's thumbnail"
kam_screenshot "$KAM_TMP/title.png"
kam_shows_picture "$KAM_TMP/title.png" $((GX + 100)) $((GY + 100)) "$KAM_TMP/default_first.png" ||
    kam_fail "the first thumbnail is not the default one from the build"

kam_click $((GX + 298)) $((GY + 160))
deadline=$((SECONDS + 20))
until read -r GX GY _ _ <<<"$(kam_window_geometry "$wid")" && [[ "$GX $GY" == "100 0" ]]; do
    ((SECONDS >= deadline)) && kam_fail "the window was not placed for the board"
    sleep 0.1
done
kam_wait_picture $((GX + 8)) $((GY + 128)) "$KAM_TMP/rtitle.png" 20 || kam_fail "the board screen was not drawn"
# Every piece is a 144 x 180 cell of one of the picture's two colours; the gap is black.
kam_screenshot "$KAM_TMP/board.png"
colours=""
for c in 0 1 2 3; do
    for r in 0 1 2 3; do
        colours="$colours $(kam_pixel "$KAM_TMP/board.png" $((GX + 64 + c * 144 + 72)) $((GY + r * 180 + 90)) | tr ' ' ,)"
    done
done
kam_expect_eq "the colours of the board's cells (counted)" "1 0,0,0 7 208,32,144 8 32,208,144" \
    "$(tr ' ' '\n' <<<"$colours" | grep . | sort | uniq -c | awk '{print $1, $2}' | paste -sd ' ')"

kill -TERM "$game_pid"
kam_wait_exit "$game_pid" 20 || kam_fail "the game did not end within 20 s of SIGTERM"
kam_expect_eq "exit code after SIGTERM" 0 "$KAM_EXIT"
kam_expect_boxes game 1

echo "PASS"
