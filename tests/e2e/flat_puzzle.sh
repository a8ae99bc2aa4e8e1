# shellcheck shell=bash
# A puzzle whose 16 pieces are flat colours that name their homes, for end-to-end scripts that
# read the board off the screen. Sourced after lib.sh, with PACK (the packer) and BUILD set.
#   colour_of C R                the "R G B" of piece (C, R): rgb(40 + 60C, 40 + 60R, 200)
#   PIECE_AT_COLOUR["R G B"]     the piece R * 4 + C of that colour
#   $KAM_TMP/puzzle.png          the puzzle (cells 144 x 180), thumbnail.png (cells 24 x 30),
#                                rtitle.png (the panel's title, unpacked from the data)
#   kam_wait_placed "X Y W H"    waits until the inside of window $wid is there; sets GX GY GW GH
#   kam_start_flat_game RUN GAME starts GAME in folder RUN on the puzzle, dismisses the refresh-rate
#                                message and starts a game with Return; sets wid, GX GY GW GH
#   kam_read_board FILE          board[r * 4 + c] := the piece a screenshot shows there, -1 the gap
# shellcheck disable=SC2154  # game_pid comes from kam_spawn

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

kam_wait_placed() {
    local deadline=$((SECONDS + 20))
    until read -r GX GY GW GH <<<"$(kam_window_geometry "$wid")" && [[ "$GX $GY $GW $GH" == "$1" ]]; do
        ((SECONDS >= deadline)) && kam_fail "the window is at '$GX $GY $GW $GH', not '$1'"
        sleep 0.1
    done
}

kam_start_flat_game() {
    local run=$1 game=$2
    pushd "$run" >/dev/null || kam_fail "no $run"
    kam_spawn game env SDL_AUDIODRIVER=dummy "$game" --picture "$KAM_TMP/puzzle.png"
    popd >/dev/null || true
    wid=$(kam_find_window Kamorin 20 "$game_pid") || kam_fail "no window titled Kamorin"
    kam_dismiss_boxes game 1 || kam_fail "the refresh-rate message did not come or would not go away"
    read -r GX GY GW GH <<<"$(kam_window_geometry "$wid")"
    kam_wait_picture $((GX + 250)) $((GY + 100)) "$KAM_TMP/thumbnail.png" 20 ||
        kam_fail "the title does not show the puzzle's thumbnail"
    # The keyboard goes to the game's window; no click is made from here on.
    xdotool mousemove $((GX + 600)) $((GY + 700))
    xdotool windowfocus --sync "$wid" 2>/dev/null || true
    xdotool key Return
    kam_wait_placed "100 0 640 720"
    kam_wait_picture $((GX + 8)) $((GY + 128)) "$KAM_TMP/rtitle.png" 20 || kam_fail "Return did not start a game"
}

kam_read_board() {
    local c r colour
    board=()
    for r in 0 1 2 3; do
        for c in 0 1 2 3; do
            colour=$(kam_pixel "$1" $((GX + 64 + c * 144 + 72)) $((GY + r * 180 + 90)))
            if [[ "$colour" == "0 0 0" ]]; then
                board+=(-1)
            else
                [[ -n "${PIECE_AT_COLOUR[$colour]:-}" ]] || kam_fail "cell $c,$r shows '$colour', which is no piece"
                board+=("${PIECE_AT_COLOUR[$colour]}")
            fi
        done
    done
}
