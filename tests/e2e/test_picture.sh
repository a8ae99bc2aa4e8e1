#!/usr/bin/env bash
# The player's own picture in one step: a PNG dropped on the title screen (a real XDND drop from
# xdnd_drop), or named by `kamorin --picture FILE`, becomes the puzzle and its title thumbnail at
# once, both written into the player's folder, and is played; the next run still has it, a file
# that is no picture gives its message and changes nothing, and a JPEG works as well.
# shellcheck source=tests/e2e/lib.sh disable=SC2154  # NAME_pid and NAME_err come from kam_spawn
source "$(dirname "$0")/lib.sh"

BUILD=$(cd "${1:?usage: test_picture.sh BUILD_DIR}" && pwd) || exit 1
kam_use_build "$BUILD"
GAME="$BUILD/kamorin"
DROP="$BUILD/xdnd_drop"
[[ -x "$GAME" && -x "$DROP" ]] || kam_fail "the game and xdnd_drop are not built"
[[ -f "$BUILD/data/rtitle.mmm" ]] || kam_fail "$BUILD/data holds no pictures (the kamorin_data target makes them)"
kam_require convert compare identify

export XDG_DATA_HOME="$KAM_TMP/xdg"
OWN="$XDG_DATA_HOME/kamorin"
# The game runs from a folder of its own, so its data comes from the player's folder, then the build's.
RUN="$KAM_TMP/run"
mkdir -p "$RUN"

# A picture of the board's shape in two colours, left half and right half. Its thumbnail
# (96 x 120) splits exactly at column 48, so it is known without the game.
A='#d02090' B='#20d090'
convert -size 200x250 xc:"$A" \( -size 100x250 xc:"$B" \) -geometry +100+0 -composite "$KAM_TMP/mine.png"
convert -size 96x120 xc:"$A" \( -size 48x120 xc:"$B" \) -geometry +48+0 -composite "$KAM_TMP/thumbnail.png"
printf 'not a picture\n' >"$KAM_TMP/words.png"

start_game() {
    local name=$1
    shift
    pushd "$RUN" >/dev/null || kam_fail "no $RUN"
    kam_spawn "$name" env SDL_AUDIODRIVER=dummy "$GAME" "$@"
    popd >/dev/null || true
}

kam_start_xvfb 24
# ---- a PNG dropped on the title screen: the thumbnail changes at once -----------------------------
export XDG_DATA_HOME="$KAM_TMP/xdg-drop"
start_game dropped
wid=$(kam_find_window Kamorin 20 "$dropped_pid") || kam_fail "no window titled Kamorin"
kam_dismiss_boxes dropped 1 || kam_fail "the refresh-rate message did not come or would not go away"
read -r GX GY _ _ <<<"$(kam_window_geometry "$wid")"
kam_spawn drop "$DROP" "$wid" "$KAM_TMP/mine.png"
kam_wait_line "$drop_out" '^dropped$' 20 || kam_fail "the game did not take the dropped file"
kam_wait_picture $((GX + 250)) $((GY + 100)) "$KAM_TMP/thumbnail.png" 20 ||
    kam_fail "the title does not show the dropped picture's thumbnail"
[[ -f "$XDG_DATA_HOME/kamorin/16_02_puzzle10.mmm" ]] || kam_fail "the dropped picture was not written into the player's folder"
kill -TERM "$dropped_pid"
kam_wait_exit "$dropped_pid" 20 || kam_fail "the game did not end within 20 s of SIGTERM after the drop"
kam_expect_eq "exit code after the drop" 0 "$KAM_EXIT"
kam_wait_exit "$drop_pid" 20 || kam_fail "the drag source did not end with the game's window"
kam_expect_eq "exit code of the drag source" 0 "$KAM_EXIT"
kam_expect_boxes dropped 1
export XDG_DATA_HOME="$KAM_TMP/xdg"

# ---- --picture FILE: the title shows its thumbnail, the board its pieces ---------------------------
start_game game --picture "$KAM_TMP/mine.png"
wid=$(kam_find_window Kamorin 20 "$game_pid") || kam_fail "no window titled Kamorin"
kam_dismiss_boxes game 1 || kam_fail "the refresh-rate message did not come or would not go away"
read -r GX GY _ _ <<<"$(kam_window_geometry "$wid")"
kam_wait_picture $((GX + 250)) $((GY + 100)) "$KAM_TMP/thumbnail.png" 20 ||
    kam_fail "the title does not show the picture's thumbnail"
[[ -f "$OWN/16_02_puzzle10.mmm" && -f "$OWN/16_02_puzzle180.mmm" ]] ||
    kam_fail "the puzzle was not written into the player's folder $OWN"

kam_click $((GX + 298)) $((GY + 160))
deadline=$((SECONDS + 20))
until read -r GX GY _ _ <<<"$(kam_window_geometry "$wid")" && [[ "$GX $GY" == "100 0" ]]; do
    ((SECONDS >= deadline)) && kam_fail "the window was not placed for the board"
    sleep 0.1
done
# Every piece is a 144 x 180 cell of one of the two colours; the gap is black. The screen is read
# until the board is drawn (the panel's black beside a board that is not black).
count_cells() {
    local shot="$KAM_TMP/board.png" colours="" c r
    kam_screenshot "$shot"
    for c in 0 1 2 3; do
        for r in 0 1 2 3; do
            colours="$colours $(kam_pixel "$shot" $((GX + 64 + c * 144 + 72)) $((GY + r * 180 + 90)) | tr ' ' ,)"
        done
    done
    tr ' ' '\n' <<<"$colours" | grep . | sort | uniq -c | awk '{print $1, $2}' | paste -sd ' '
}
expected_cells="1 0,0,0 7 208,32,144 8 32,208,144"
deadline=$((SECONDS + 20))
until [[ "$(count_cells)" == "$expected_cells" ]]; do
    ((SECONDS >= deadline)) && kam_fail "the board's cells (counted): expected '$expected_cells', got '$(count_cells)'"
    sleep 0.2
done
kill -TERM "$game_pid"
kam_wait_exit "$game_pid" 20 || kam_fail "the game did not end within 20 s of SIGTERM"
kam_expect_eq "exit code after SIGTERM" 0 "$KAM_EXIT"
kam_expect_boxes game 1

# ---- the next run: a file that is no picture says so and leaves the player's picture in place ------
start_game again --picture "$KAM_TMP/words.png"
wid=$(kam_find_window Kamorin 20 "$again_pid") || kam_fail "no window titled Kamorin on the second run"
kam_dismiss_boxes again 1 || kam_fail "the refresh-rate message did not come on the second run"
kam_next_box again 20 || kam_fail "no message for a file that is no picture"
kam_expect_eq "the message for a file that is no picture" \
    'この画像ファイルは読み込みできません！\nPNG、JPEG、BMPの画像を使って下さい。' "$KAM_BOX_TEXT"
kam_close_box again 20 || kam_fail "the message would not go away"
grep -q "^kamorin: .*words.png" "$again_err" || kam_fail "the reason was not written to the error stream"
read -r GX GY _ _ <<<"$(kam_window_geometry "$wid")"
kam_wait_picture $((GX + 250)) $((GY + 100)) "$KAM_TMP/thumbnail.png" 20 ||
    kam_fail "the player's thumbnail from the first run is not on the title"
kill -TERM "$again_pid"
kam_wait_exit "$again_pid" 20 || kam_fail "the second run did not end within 20 s of SIGTERM"
kam_expect_eq "exit code of the second run" 0 "$KAM_EXIT"
kam_expect_boxes again 2

# ---- a JPEG: its thumbnail's two halves in the picture's colours, give or take the compression ------
export XDG_DATA_HOME="$KAM_TMP/xdg-jpeg"
convert "$KAM_TMP/mine.png" -quality 95 "$KAM_TMP/mine.jpg"
start_game jpeg --picture "$KAM_TMP/mine.jpg"
wid=$(kam_find_window Kamorin 20 "$jpeg_pid") || kam_fail "no window titled Kamorin for the JPEG"
kam_dismiss_boxes jpeg 1 || kam_fail "the refresh-rate message did not come for the JPEG"
read -r GX GY _ _ <<<"$(kam_window_geometry "$wid")"
# Near "R G B" within 12 in each channel.
near() { awk -v a="$1" -v b="$2" 'BEGIN { split(a, x, " "); split(b, y, " "); for (i = 1; i <= 3; i++) { d = x[i] - y[i]; if (d > 12 || d < -12) exit 1 } }'; }
deadline=$((SECONDS + 20))
until kam_screenshot "$KAM_TMP/jpeg.png" &&
    near "$(kam_pixel "$KAM_TMP/jpeg.png" $((GX + 250 + 24)) $((GY + 160)))" "208 32 144" &&
    near "$(kam_pixel "$KAM_TMP/jpeg.png" $((GX + 250 + 72)) $((GY + 160)))" "32 208 144"; do
    ((SECONDS >= deadline)) && kam_fail "the title does not show the JPEG's thumbnail"
    sleep 0.2
done
kill -TERM "$jpeg_pid"
kam_wait_exit "$jpeg_pid" 20 || kam_fail "the JPEG run did not end within 20 s of SIGTERM"
kam_expect_eq "exit code of the JPEG run" 0 "$KAM_EXIT"
kam_expect_boxes jpeg 1

echo "PASS"
