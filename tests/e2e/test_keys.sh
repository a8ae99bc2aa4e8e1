#!/usr/bin/env bash
# Keyboard play: a whole game with the keys only. Return starts it from the title, the arrows
# solve the shuffled board (read from the screen, solved by fifteen_solver, each move awaited on
# the screen before the next key), the completed picture and the congratulation appear, and
# Escape goes back to the title.
# shellcheck source=tests/e2e/lib.sh disable=SC2154  # NAME_pid comes from kam_spawn
source "$(dirname "$0")/lib.sh"

BUILD=$(cd "${1:?usage: test_keys.sh BUILD_DIR}" && pwd) || exit 1
kam_use_build "$BUILD"
GAME="$BUILD/kamorin"
PACK="$BUILD/kamorin-pack"
SOLVER="$BUILD/fifteen_solver"
[[ -x "$GAME" && -x "$PACK" && -x "$SOLVER" ]] || kam_fail "the game, the packer and the solver are not built"
[[ -f "$BUILD/data/rtitle.mmm" ]] || kam_fail "$BUILD/data holds no pictures (the kamorin_data target makes them)"
kam_require convert compare identify

export XDG_DATA_HOME="$KAM_TMP/xdg"
RUN="$KAM_TMP/run"
mkdir -p "$RUN"

# A puzzle whose 16 pieces are flat colours that name their homes: piece (c, r) is
# rgb(40 + 60c, 40 + 60r, 200). Cells are 144 x 180; the thumbnail's are 24 x 30.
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
kam_unpack "$PACK" "$BUILD/data/congra.mmm" "$KAM_TMP/congra.png"

# "R G B" of one screen pixel, straight from a fresh screenshot.
screen_pixel() {
    xwd -root -silent | convert xwd:- -format "%[fx:int(255*p{$1,$2}.r+0.5)] %[fx:int(255*p{$1,$2}.g+0.5)] %[fx:int(255*p{$1,$2}.b+0.5)]" info:-
}
# Waits until the screen pixel (X, Y) is "R G B".
wait_pixel() {
    local x=$1 y=$2 want=$3 what=$4 deadline=$((SECONDS + 20))
    until [[ "$(screen_pixel "$x" "$y")" == "$want" ]]; do
        ((SECONDS >= deadline)) && kam_fail "$what: pixel $x,$y is '$(screen_pixel "$x" "$y")', not '$want'"
        sleep 0.05
    done
}
wait_placed() {
    local deadline=$((SECONDS + 20))
    until read -r GX GY GW GH <<<"$(kam_window_geometry "$wid")" && [[ "$GX $GY $GW $GH" == "$1" ]]; do
        ((SECONDS >= deadline)) && kam_fail "the window is at '$GX $GY $GW $GH', not '$1'"
        sleep 0.1
    done
}

kam_start_xvfb 24
pushd "$RUN" >/dev/null || kam_fail "no $RUN"
kam_spawn game env SDL_AUDIODRIVER=dummy "$GAME" --picture "$KAM_TMP/puzzle.png"
popd >/dev/null || true
wid=$(kam_find_window Kamorin 20 "$game_pid") || kam_fail "no window titled Kamorin"
kam_dismiss_boxes game 1 || kam_fail "the refresh-rate message did not come or would not go away"
read -r GX GY _ _ <<<"$(kam_window_geometry "$wid")"
kam_wait_picture $((GX + 250)) $((GY + 100)) "$KAM_TMP/thumbnail.png" 20 || kam_fail "the title does not show the puzzle's thumbnail"

# The keyboard goes to the game's window; no click is made from here on.
xdotool mousemove $((GX + 600)) $((GY + 700))
xdotool windowfocus --sync "$wid" 2>/dev/null || true
xdotool key Return
wait_placed "100 0 640 720"
kam_wait_picture $((GX + 8)) $((GY + 128)) "$KAM_TMP/rtitle.png" 20 || kam_fail "Return did not start a game"

# Read the board: the colour at each cell's middle names its piece; the gap is black.
kam_screenshot "$KAM_TMP/board.png"
board=()
for r in 0 1 2 3; do
    for c in 0 1 2 3; do
        colour=$(kam_pixel "$KAM_TMP/board.png" $((GX + 64 + c * 144 + 72)) $((GY + r * 180 + 90)))
        if [[ "$colour" == "0 0 0" ]]; then
            board+=(-1)
        else
            [[ -n "${PIECE_AT_COLOUR[$colour]:-}" ]] || kam_fail "cell $c,$r shows '$colour', which is no piece"
            board+=("${PIECE_AT_COLOUR[$colour]}")
        fi
    done
done
keys=$("$SOLVER" <<<"${board[*]}") || kam_fail "the solver found no solution for the board ${board[*]}"
moves=$(wc -l <<<"$keys")
kam_note "solving the board ${board[*]} in $moves moves"

# Play: each key slides the piece beside the gap into it. Before the next key the piece must be
# wholly in its new cell: the cell's edge on the side it moves towards shows its colour, which
# no frame of the slide does.
gap=0
while [[ "${board[$gap]}" != -1 ]]; do gap=$((gap + 1)); done
for key in $keys; do
    case $key in
        Left) dx=-1 dy=0 ;; Right) dx=1 dy=0 ;; Up) dx=0 dy=-1 ;; Down) dx=0 dy=1 ;;
        *) kam_fail "the solver said '$key'" ;;
    esac
    gc=$((gap % 4)) gr=$((gap / 4))
    from=$(((gr - dy) * 4 + gc - dx))
    piece=${board[$from]}
    x=$((GX + 64 + gc * 144 + 72)) y=$((GY + gr * 180 + 90))
    ((dx == -1)) && x=$((GX + 64 + gc * 144 + 2))
    ((dx == 1)) && x=$((GX + 64 + gc * 144 + 141))
    ((dy == -1)) && y=$((GY + gr * 180 + 2))
    ((dy == 1)) && y=$((GY + gr * 180 + 177))
    xdotool key "$key"
    wait_pixel "$x" "$y" "$(colour_of $((piece % 4)) $((piece / 4)))" "the $key key did not move piece $piece"
    board[gap]=$piece
    board[from]=-1
    gap=$from
done

# Solved: the missing piece is back and the congratulation shows.
wait_pixel $((GX + 64 + 72)) $((GY + 3 * 180 + 90)) "$(colour_of 0 3)" "the missing piece did not come back"
kam_wait_picture $((GX + 16)) $((GY + 460)) "$KAM_TMP/congra.png" 20 || kam_fail "no congratulation after the last move"
kam_expect_eq "message boxes shown by the end of the game" 1 "$(kam_box_lines "$game_err")"

# Escape: back to the title, where the puzzle's thumbnail is.
xdotool key Escape
wait_placed "100 0 640 720"
kam_wait_picture $((GX + 250)) $((GY + 100)) "$KAM_TMP/thumbnail.png" 20 || kam_fail "Escape did not return to the title"

kill -TERM "$game_pid"
kam_wait_exit "$game_pid" 20 || kam_fail "the game did not end within 20 s of SIGTERM"
kam_expect_eq "exit code after SIGTERM" 0 "$KAM_EXIT"
kam_expect_boxes game 1

echo "PASS"
