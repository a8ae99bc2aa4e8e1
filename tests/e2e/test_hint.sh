#!/usr/bin/env bash
# H, the hint: a whole game played by pressing H only. The game starts with no solver tables in
# its cache folder, so the first hint waits while they are built (and kept in the cache); each
# press slides one piece (awaited on the screen before the next press) and the board is solved
# in exactly as many presses as kamorin-solve says the shuffle's shortest solution has, which is
# what the window title says on completion: the moves made and the shortest length.
# shellcheck source=tests/e2e/lib.sh disable=SC2154  # NAME_pid comes from kam_spawn
source "$(dirname "$0")/lib.sh"

BUILD=$(cd "${1:?usage: test_hint.sh BUILD_DIR}" && pwd) || exit 1
kam_use_build "$BUILD"
GAME="$BUILD/kamorin"
PACK="$BUILD/kamorin-pack"
SOLVE="$BUILD/kamorin-solve"
[[ -x "$GAME" && -x "$PACK" && -x "$SOLVE" ]] || kam_fail "the game, the packer and kamorin-solve are not built"
[[ -f "$BUILD/data/rtitle.mmm" ]] || kam_fail "$BUILD/data holds no pictures (the kamorin_data target makes them)"
kam_require convert compare identify

export XDG_DATA_HOME="$KAM_TMP/xdg"
export XDG_CACHE_HOME="$KAM_TMP/cache"  # empty: not the build's tables lib.sh would give
RUN="$KAM_TMP/run"
mkdir -p "$RUN"

# shellcheck source=tests/e2e/flat_puzzle.sh
source "$(dirname "$0")/flat_puzzle.sh"
kam_unpack "$PACK" "$BUILD/data/congra.mmm" "$KAM_TMP/congra.png"

# Waits until the screen pixel (X, Y) is "R G B", for at most SECONDS (20 by default).
wait_pixel() {
    local x=$1 y=$2 want=$3 what=$4 deadline=$((SECONDS + ${5:-20})) shot="$KAM_TMP/wait.png"
    until kam_screenshot "$shot" && [[ "$(kam_pixel "$shot" "$x" "$y")" == "$want" ]]; do
        ((SECONDS >= deadline)) && kam_fail "$what: pixel $x,$y is '$(kam_pixel "$shot" "$x" "$y")', not '$want'"
        sleep 0.05
    done
}

kam_start_xvfb 24
kam_start_flat_game "$RUN" "$GAME"
kam_screenshot "$KAM_TMP/board.png"
kam_read_board "$KAM_TMP/board.png"

# kamorin-solve's problem: the pieces named by their homes, but the gap is 0, so the piece at home
# in cell 0 takes the gap's home, 12 (bottom-left).
problem=() goal=()
for cell in $(seq 0 15); do
    case ${board[$cell]} in -1) problem+=(0) ;; 0) problem+=(12) ;; *) problem+=("${board[$cell]}") ;; esac
    case $cell in 12) goal+=(0) ;; 0) goal+=(12) ;; *) goal+=("$cell") ;; esac
done
answer=$("$SOLVE" --tables "$BUILD/solver-tables.bin" <<<"${problem[*]} ${goal[*]}") ||
    kam_fail "kamorin-solve: $answer"
shortest=${answer%% *}
kam_note "the board ${board[*]}: shortest $shortest"

gap=0
while [[ "${board[$gap]}" != -1 ]]; do gap=$((gap + 1)); done
presses=0
# Until the last piece is in: the missing piece comes back only then.
while ((presses <= shortest)); do
    before=("${board[@]}")
    xdotool key h
    presses=$((presses + 1))
    # The first hint waits for the tables to be built (minutes in a sanitizer build).
    deadline=$((SECONDS + (presses == 1 ? 300 : 30)))
    while :; do
        kam_screenshot "$KAM_TMP/board.png"
        kam_read_board "$KAM_TMP/board.png"
        [[ "${board[*]}" != "${before[*]}" ]] && break
        ((SECONDS >= deadline)) && kam_fail "H number $presses moved nothing"
        sleep 0.05
    done
    # The gap has gone to a neighbour whose piece is now in the old gap: wait for its last frame,
    # where the edge on the side it moved towards shows its colour.
    from=-1
    for n in $((gap - 4)) $((gap + 4)) $((gap - 1)) $((gap + 1)); do
        ((n >= 0 && n < 16)) && [[ "${before[$n]}" != -1 ]] && [[ "${board[$gap]}" == "${before[$n]}" ]] && from=$n
    done
    ((from >= 0)) || kam_fail "H number $presses: the board went from '${before[*]}' to '${board[*]}'"
    piece=${before[$from]}
    gc=$((gap % 4)) gr=$((gap / 4)) fc=$((from % 4)) fr=$((from / 4))
    x=$((GX + 64 + gc * 144 + 72)) y=$((GY + gr * 180 + 90))
    ((fc > gc)) && x=$((GX + 64 + gc * 144 + 2))
    ((fc < gc)) && x=$((GX + 64 + gc * 144 + 141))
    ((fr > gr)) && y=$((GY + gr * 180 + 2))
    ((fr < gr)) && y=$((GY + gr * 180 + 177))
    wait_pixel "$x" "$y" "$(colour_of $((piece % 4)) $((piece / 4)))" "H number $presses did not finish moving piece $piece"
    board=("${before[@]}")
    board[gap]=$piece
    board[from]=-1
    gap=$from
    solved=1
    for cell in $(seq 0 15); do
        [[ $cell == 12 ]] && continue
        [[ "${board[$cell]}" == "$cell" ]] || solved=0
    done
    ((solved)) && break
done
kam_expect_eq "presses of H that solved the board" "$shortest" "$presses"
# The title counts the hints as moves and shows the shortest length beside them: the same.
deadline=$((SECONDS + 20))
pattern='^Kamorin - Solved! Moves: ([0-9]+) - Time: [0-9]+:[0-5][0-9]( - New best: [a-z ]+)? - Shortest: ([0-9]+)$'
until title=$(kam_window_title "$wid") && [[ "$title" =~ $pattern ]]; do
    ((SECONDS >= deadline)) && kam_fail "the title on completion is '$title'"
    sleep 0.05
done
kam_expect_eq "moves in the title" "$presses" "${BASH_REMATCH[1]}"
kam_expect_eq "shortest length in the title" "$shortest" "${BASH_REMATCH[3]}"
wait_pixel $((GX + 64 + 72)) $((GY + 3 * 180 + 90)) "$(colour_of 0 3)" "the missing piece did not come back"
kam_wait_picture $((GX + 16)) $((GY + 460)) "$KAM_TMP/congra.png" 20 || kam_fail "no congratulation after the last hint"

# The tables the game built are in its cache, whole: the same bytes kamorin-solve built.
cmp -s "$XDG_CACHE_HOME/kamorin/solver-tables-1.bin" "$BUILD/solver-tables.bin" ||
    kam_fail "the cache does not hold the tables kamorin-solve built"

kill -TERM "$game_pid"
kam_wait_exit "$game_pid" 20 || kam_fail "the game did not end within 20 s of SIGTERM"
kam_expect_eq "exit code after SIGTERM" 0 "$KAM_EXIT"
kam_expect_boxes game 1

echo "PASS"
