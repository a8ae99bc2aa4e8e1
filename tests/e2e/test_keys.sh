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

# The flat-colour puzzle, its thumbnail and the panel's title; starting a game; reading the board.
# shellcheck source=tests/e2e/flat_puzzle.sh
source "$(dirname "$0")/flat_puzzle.sh"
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

kam_start_xvfb 24
kam_start_flat_game "$RUN" "$GAME"

# Read the board: the colour at each cell's middle names its piece; the gap is black.
kam_screenshot "$KAM_TMP/board.png"
kam_read_board "$KAM_TMP/board.png"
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
kam_wait_placed "100 0 640 720"
kam_wait_picture $((GX + 250)) $((GY + 100)) "$KAM_TMP/thumbnail.png" 20 || kam_fail "Escape did not return to the title"

kill -TERM "$game_pid"
kam_wait_exit "$game_pid" 20 || kam_fail "the game did not end within 20 s of SIGTERM"
kam_expect_eq "exit code after SIGTERM" 0 "$KAM_EXIT"
kam_expect_boxes game 1

echo "PASS"
