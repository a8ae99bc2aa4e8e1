#!/usr/bin/env bash
# A picture file named alone on the command line becomes the second thumbnail's puzzle, and one
# dropped on the third thumbnail the third's, the others staying. Then a whole game on the first
# thumbnail's puzzle (given with --slot 1), started by a click on that thumbnail, solved with the
# arrow keys with undos and redos in the middle. After every move the window title (read with
# xprop, awaited as it changes) counts it; the clock runs by itself; the completion shows the
# result as a new best, and the records file holds it.
# shellcheck source=tests/e2e/lib.sh disable=SC2154  # NAME_pid comes from kam_spawn
source "$(dirname "$0")/lib.sh"

BUILD=$(cd "${1:?usage: test_moves_and_records.sh BUILD_DIR}" && pwd) || exit 1
kam_use_build "$BUILD"
GAME="$BUILD/kamorin"
PACK="$BUILD/kamorin-pack"
SOLVER="$BUILD/fifteen_solver"
[[ -x "$GAME" && -x "$PACK" && -x "$SOLVER" && -x "$BUILD/xdnd_drop" ]] ||
    kam_fail "the game, the packer, the solver and the drag source are not built"
[[ -f "$BUILD/data/rtitle.mmm" ]] || kam_fail "$BUILD/data holds no pictures (the kamorin_data target makes them)"
kam_require convert compare identify

export XDG_DATA_HOME="$KAM_TMP/xdg"
export XDG_STATE_HOME="$KAM_TMP/state"
RUN="$KAM_TMP/run"
mkdir -p "$RUN"
# shellcheck source=tests/e2e/flat_puzzle.sh
source "$(dirname "$0")/flat_puzzle.sh"

# Waits until window $wid's title matches the pattern; sets TITLE.
wait_title() {
    local pattern=$1 what=$2 deadline=$((SECONDS + 20))
    until TITLE=$(kam_window_title "$wid") && [[ "$TITLE" =~ $pattern ]]; do
        ((SECONDS >= deadline)) && kam_fail "$what: the title is '$TITLE'"
        sleep 0.05
    done
}
# What the hint adds to the title: its tables being prepared, or the shuffle's shortest length.
HINT='( - (Preparing the hints|Shortest: [0-9]+))?'
playing_title() { echo "^Kamorin - Moves: $1 - Time: [0-9]+:[0-5][0-9]$HINT\$"; }

kam_start_xvfb 24

# ---- kamorin FILE: the file becomes the second thumbnail's puzzle ---------------------------------
pushd "$RUN" >/dev/null || kam_fail "no $RUN"
kam_spawn photo env SDL_AUDIODRIVER=dummy "$GAME" "$KAM_TMP/puzzle.png"
popd >/dev/null || true
wid=$(kam_find_window Kamorin 20 "$photo_pid") || kam_fail "no window titled Kamorin for kamorin FILE"
kam_dismiss_boxes photo 1 || kam_fail "the refresh-rate message did not come or would not go away"
read -r GX GY _ _ <<<"$(kam_window_geometry "$wid")"
kam_wait_picture $((GX + 250)) $((GY + 100)) "$KAM_TMP/thumbnail.png" 20 ||
    kam_fail "kamorin FILE: the second thumbnail is not the picture's"
for file in 16_02_puzzle10.mmm 16_02_puzzle180.mmm; do
    [[ -f "$XDG_DATA_HOME/kamorin/$file" ]] || kam_fail "kamorin FILE wrote no $file into the player's folder"
done
# A file let go with the pointer over the third thumbnail becomes the third puzzle; the first
# stays the game's own.
kam_unpack "$PACK" "$BUILD/data/16_01_puzzle180.mmm" "$KAM_TMP/first.png"
convert "$KAM_TMP/puzzle.png" -flop "$KAM_TMP/flopped.png"
convert "$KAM_TMP/thumbnail.png" -flop "$KAM_TMP/flopped_thumbnail.png"
xdotool mousemove $((GX + 380)) $((GY + 150))
kam_spawn drop "$BUILD/xdnd_drop" "$wid" "$KAM_TMP/flopped.png"
kam_wait_line "$drop_out" '^dropped$' 20 || kam_fail "the game did not take the dropped file"
kam_wait_picture $((GX + 350)) $((GY + 100)) "$KAM_TMP/flopped_thumbnail.png" 20 ||
    kam_fail "the third thumbnail does not show the picture dropped on it"
kam_screenshot "$KAM_TMP/dropped.png"
kam_shows_picture "$KAM_TMP/dropped.png" $((GX + 100)) $((GY + 100)) "$KAM_TMP/first.png" ||
    kam_fail "the first thumbnail changed with a drop on the third"
kam_shows_picture "$KAM_TMP/dropped.png" $((GX + 250)) $((GY + 100)) "$KAM_TMP/thumbnail.png" ||
    kam_fail "the second thumbnail changed with a drop on the third"
[[ -f "$XDG_DATA_HOME/kamorin/16_03_puzzle10.mmm" ]] || kam_fail "the drop wrote no 16_03_puzzle10.mmm"
kill -TERM "$photo_pid"
kam_wait_exit "$photo_pid" 20 || kam_fail "the game did not end within 20 s of SIGTERM"
kam_expect_eq "exit code after SIGTERM" 0 "$KAM_EXIT"
kam_wait_exit "$drop_pid" 20 || kam_fail "the drag source did not end with the game's window"
rm -f "$XDG_DATA_HOME"/kamorin/16_0*

# ---- a whole game on the first thumbnail's puzzle --------------------------------------------------
pushd "$RUN" >/dev/null || kam_fail "no $RUN"
kam_spawn game env SDL_AUDIODRIVER=dummy "$GAME" --slot 1 "$KAM_TMP/puzzle.png"
popd >/dev/null || true
wid=$(kam_find_window Kamorin 20 "$game_pid") || kam_fail "no window titled Kamorin"
kam_dismiss_boxes game 1 || kam_fail "the refresh-rate message did not come or would not go away"
read -r GX GY _ _ <<<"$(kam_window_geometry "$wid")"
kam_wait_picture $((GX + 100)) $((GY + 100)) "$KAM_TMP/thumbnail.png" 20 ||
    kam_fail "--slot 1: the first thumbnail is not the picture's"
kam_expect_eq "the title on the title screen" Kamorin "$(kam_window_title "$wid")"
kam_click $((GX + 148)) $((GY + 160))
kam_wait_placed "100 0 640 720"
kam_wait_picture $((GX + 8)) $((GY + 128)) "$KAM_TMP/rtitle.png" 20 || kam_fail "the first thumbnail started no game"
wait_title "$(playing_title 0)" "a new game"
xdotool windowfocus --sync "$wid" 2>/dev/null || true
xdotool mousemove $((GX + 600)) $((GY + 700))

kam_screenshot "$KAM_TMP/board.png"
kam_read_board "$KAM_TMP/board.png"
keys=$("$SOLVER" <<<"${board[*]}") || kam_fail "the solver found no solution for the board ${board[*]}"
mapfile -t moves <<<"$keys"
((${#moves[@]} >= 4)) || kam_fail "a board of ${#moves[@]} moves leaves no middle to undo in"
half=$((${#moves[@]} / 2))
kam_note "solving the board ${board[*]} in ${#moves[@]} moves, undoing and redoing after move $half"

count=0
for key in "${moves[@]}"; do
    xdotool key "$key"
    count=$((count + 1))
    # The last move's title is the result, below.
    ((count < ${#moves[@]})) && wait_title "$(playing_title "$count")" "after move $count ($key)"
    # The board as the solver sees it after this move, for the check after the redos.
    gap=0
    while [[ "${board[$gap]}" != -1 ]]; do gap=$((gap + 1)); done
    case $key in Left) from=$((gap + 1)) ;; Right) from=$((gap - 1)) ;; Up) from=$((gap + 4)) ;; Down) from=$((gap - 4)) ;; esac
    board[gap]=${board[$from]}
    board[from]=-1
    if ((count == 1)); then
        # The clock goes on by itself, with nothing done.
        wait_title "^Kamorin - Moves: 1 - Time: ([1-9]:[0-5][0-9]|0:(0[1-9]|[1-5][0-9]))$HINT\$" "the clock after a while"
    fi
    if ((count == half)); then
        xdotool key BackSpace
        wait_title "$(playing_title $((count - 1)))" "after Backspace"
        xdotool key ctrl+z
        wait_title "$(playing_title $((count - 2)))" "after Ctrl+Z"
        xdotool key ctrl+y
        wait_title "$(playing_title $((count - 1)))" "after Ctrl+Y"
        xdotool key ctrl+shift+z
        wait_title "$(playing_title "$count")" "after Ctrl+Shift+Z"
        kam_screenshot "$KAM_TMP/redone.png"
        saved=("${board[@]}")
        kam_read_board "$KAM_TMP/redone.png"
        kam_expect_eq "the board after two undos and two redos" "${saved[*]}" "${board[*]}"
    fi
done

wait_title "^Kamorin - Solved! Moves: $count - Time: [0-9]+:[0-5][0-9] - New best: fewest moves and fastest time$HINT\$" "on completion"
kam_note "the title on completion: $TITLE"
[[ "$TITLE" =~ Time:\ ([0-9]+):([0-9][0-9]) ]] || kam_fail "no time in '$TITLE'"
seconds=$((10#${BASH_REMATCH[1]} * 60 + 10#${BASH_REMATCH[2]}))
records="$XDG_STATE_HOME/kamorin/records"
[[ -f "$records" ]] || kam_fail "no records file at $records"
kam_note "the records file: $(tr '\n' '|' <"$records")"
kam_expect_eq "the records file's first line" "kamorin-records 1" "$(head -n 1 "$records")"
checksum=$(sed -n 2p "$records" | awk '{print $2}')
[[ "$checksum" =~ ^[0-9a-f]{16}$ ]] || kam_fail "no picture checksum in the records: $(cat "$records")"
kam_expect_eq "the records of the first slot" "1 $checksum $count $seconds" "$(sed -n 2p "$records")"
kam_expect_eq "lines in the records file" 2 "$(wc -l <"$records")"

xdotool key Escape
kam_wait_placed "100 0 640 720"
wait_title '^Kamorin$' "back on the title screen"

kill -TERM "$game_pid"
kam_wait_exit "$game_pid" 20 || kam_fail "the game did not end within 20 s of SIGTERM"
kam_expect_eq "exit code after SIGTERM" 0 "$KAM_EXIT"
kam_expect_boxes game 1
kam_expect_eq "the game's error stream" "kamorin: no records yet; they start in $records" \
    "$(grep -v '^message box \[' "$game_err")"

echo "PASS"
