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

# The flat-colour puzzle, its thumbnail and the panel's title; starting a game; reading the board.
# shellcheck source=tests/e2e/flat_puzzle.sh
source "$(dirname "$0")/flat_puzzle.sh"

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
    kam_start_flat_game "$RUN" "$GAME"

    # Read the shuffled board from the cells' middles.
    kam_screenshot "$KAM_TMP/start.png"
    kam_read_board "$KAM_TMP/start.png"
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
