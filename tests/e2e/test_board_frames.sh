#!/usr/bin/env bash
# Moves on the real window: after every slide the whole board on the screen is exactly the board
# the game holds, though each frame of a slide sends the X server only what changed. The puzzle's
# pieces are flat colours that name their homes, so the expected board is drawn from the cells.
# shellcheck source=tests/e2e/lib.sh disable=SC2154  # NAME_pid comes from kam_spawn
source "$(dirname "$0")/lib.sh"

BUILD=$(cd "${1:?usage: test_board_frames.sh BUILD_DIR}" && pwd) || exit 1
kam_use_build "$BUILD"
GAME="$BUILD/kamorin"
PACK="$BUILD/kamorin-pack"
[[ -x "$GAME" && -x "$PACK" ]] || kam_fail "the game and the packer are not built"
[[ -f "$BUILD/data/rtitle.mmm" ]] || kam_fail "$BUILD/data holds no pictures (the kamorin_data target makes them)"
kam_require convert compare

export XDG_DATA_HOME="$KAM_TMP/xdg"
RUN="$KAM_TMP/run"
mkdir -p "$RUN"

# Piece (c, r) is rgb(40 + 60c, 40 + 60r, 200); cells are 144 x 180, the thumbnail's 24 x 30.
colour_of() { echo "$((40 + 60 * $1)) $((40 + 60 * $2)) 200"; }
declare -A PIECE_AT_COLOUR
draw_puzzle=() draw_thumbnail=()
for c in 0 1 2 3; do
    for r in 0 1 2 3; do
        read -r cr cg cb <<<"$(colour_of "$c" "$r")"
        PIECE_AT_COLOUR["$cr $cg $cb"]=$((r * 4 + c))
        draw_puzzle+=(-fill "rgb($cr,$cg,$cb)" -draw "rectangle $((c * 144)),$((r * 180)) $((c * 144 + 143)),$((r * 180 + 179))")
        draw_thumbnail+=(-fill "rgb($cr,$cg,$cb)" -draw "rectangle $((c * 24)),$((r * 30)) $((c * 24 + 23)),$((r * 30 + 29))")
    done
done
convert -size 576x720 xc:black "${draw_puzzle[@]}" "$KAM_TMP/puzzle.png"
convert -size 96x120 xc:black "${draw_thumbnail[@]}" "$KAM_TMP/thumbnail.png"
kam_unpack "$PACK" "$BUILD/data/rtitle.mmm" "$KAM_TMP/rtitle.png"

# Waits until the game's window is where a game puts it; GX GY GW GH are then its inside.
wait_placed() {
    local deadline=$((SECONDS + 20))
    until read -r GX GY GW GH <<<"$(kam_window_geometry "$wid")" && [[ "$GX $GY $GW $GH" == "$1" ]]; do
        ((SECONDS >= deadline)) && kam_fail "the window is at '$GX $GY $GW $GH', not '$1'"
        sleep 0.1
    done
}
# The board the game holds (board[r * 4 + c] is the piece there, -1 the gap), as a picture.
expected_board() {
    local draw=() c r piece
    for r in 0 1 2 3; do
        for c in 0 1 2 3; do
            piece=${board[$((r * 4 + c))]}
            ((piece < 0)) && continue
            read -r cr cg cb <<<"$(colour_of $((piece % 4)) $((piece / 4)))"
            draw+=(-fill "rgb($cr,$cg,$cb)" -draw "rectangle $((c * 144)),$((r * 180)) $((c * 144 + 143)),$((r * 180 + 179))")
        done
    done
    convert -size 576x720 xc:black "${draw[@]}" "$1"
}
# How many pixels of the board on the screen differ from the board the game holds.
board_differences() {
    kam_screenshot "$KAM_TMP/screen.png"
    convert "$KAM_TMP/screen.png" -crop "576x720+$((GX + 64))+$GY" +repage "$KAM_TMP/shown.png"
    expected_board "$KAM_TMP/expected.png"
    compare -metric AE "$KAM_TMP/shown.png" "$KAM_TMP/expected.png" null: 2>&1
}
# Waits until the board on the screen is the board the game holds.
wait_board() {
    local deadline=$((SECONDS + 20)) differing
    until differing=$(board_differences) && [[ "$differing" == 0 ]]; do
        ((SECONDS >= deadline)) && kam_fail "$1: $differing pixels of the board differ from the game's board"
        sleep 0.05
    done
}

for depth in 24; do
    kam_start_xvfb "$depth"
    pushd "$RUN" >/dev/null || kam_fail "no $RUN"
    kam_spawn game env SDL_AUDIODRIVER=dummy "$GAME" --picture "$KAM_TMP/puzzle.png"
    popd >/dev/null || true
    wid=$(kam_find_window Kamorin 20 "$game_pid") || kam_fail "no window titled Kamorin"
    kam_dismiss_boxes game 1 || kam_fail "the refresh-rate message did not come or would not go away"
    read -r GX GY _ _ <<<"$(kam_window_geometry "$wid")"
    kam_wait_picture $((GX + 250)) $((GY + 100)) "$KAM_TMP/thumbnail.png" 20 || kam_fail "the title does not show the puzzle's thumbnail"
    xdotool mousemove $((GX + 600)) $((GY + 700))
    xdotool windowfocus --sync "$wid" 2>/dev/null || true
    xdotool key Return
    wait_placed "100 0 640 720"
    kam_wait_picture $((GX + 8)) $((GY + 128)) "$KAM_TMP/rtitle.png" 20 || kam_fail "Return did not start a game"

    # Read the shuffled board from the cells' middles.
    kam_screenshot "$KAM_TMP/start.png"
    board=()
    for r in 0 1 2 3; do
        for c in 0 1 2 3; do
            colour=$(kam_pixel "$KAM_TMP/start.png" $((GX + 64 + c * 144 + 72)) $((GY + r * 180 + 90)))
            if [[ "$colour" == "0 0 0" ]]; then
                board+=(-1)
            else
                [[ -n "${PIECE_AT_COLOUR[$colour]:-}" ]] || kam_fail "cell $c,$r shows '$colour', which is no piece"
                board+=("${PIECE_AT_COLOUR[$colour]}")
            fi
        done
    done
    wait_board "the board at the start (depth $depth)"

    # Moves in all four directions, never straight back: after each one the whole board matches.
    gap=0
    while [[ "${board[$gap]}" != -1 ]]; do gap=$((gap + 1)); done
    last=""
    for turn in $(seq 12); do
        gc=$((gap % 4)) gr=$((gap / 4))
        for key in Left Up Right Down Left Up Right; do
            case $key in
                Left) dx=-1 dy=0 back=Right ;; Right) dx=1 dy=0 back=Left ;;
                Up) dx=0 dy=-1 back=Down ;; Down) dx=0 dy=1 back=Up ;;
            esac
            fc=$((gc - dx)) fr=$((gr - dy))
            ((fc >= 0 && fc < 4 && fr >= 0 && fr < 4)) && [[ "$back" != "$last" || $turn == 1 ]] && break
        done
        from=$((fr * 4 + fc))
        xdotool key "$key"
        board[gap]=${board[$from]}
        board[from]=-1
        gap=$from
        last=$key
        wait_board "move $turn ($key, depth $depth)"
    done
    kill -TERM "$game_pid"
    kam_wait_exit "$game_pid" 20 || kam_fail "the game did not end within 20 s of SIGTERM"
    kam_expect_eq "exit code after SIGTERM" 0 "$KAM_EXIT"
    kam_stop_server
done
