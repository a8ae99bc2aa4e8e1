#!/usr/bin/env bash
# A bounded soak of the real game under openbox: random clicks all over its window, clicks that
# land during slides, the return button, the quit button and the window manager's close in the
# middle of a slide. After every step, once the game is at rest, the screen is checked: either the
# title screen exactly as it was first drawn, or a board with exactly one gap (a black cell) whose
# fifteen other cells each show a different piece of one of the three puzzle pictures, the missing
# piece never among them. Each run of the game ends with exit code 0 and shows no message box but the
# refresh-rate one. At the end it prints the clicks, the checks, and each run's resident memory
# at its start and at its end.
#
#   test_soak.sh BUILD [SECONDS]   SECONDS of clicking (default 40 on a sanitizer build, 25 else);
#                                  KAM_SOAK_SEED=N repeats a run's clicks
# shellcheck source=tests/e2e/lib.sh disable=SC2154  # NAME_pid and NAME_out come from kam_spawn
source "$(dirname "$0")/lib.sh"

BUILD=$(cd "${1:?usage: test_soak.sh BUILD_DIR [SECONDS]}" && pwd) || exit 1
kam_use_build "$BUILD"
GAME="$BUILD/kamorin"
DATA="$BUILD/data"
[[ -x "$GAME" ]] || kam_fail "$GAME is not built"
[[ -f "$DATA/16_02_puzzle10.mmm" ]] || kam_fail "$DATA holds no puzzle picture (the kamorin_data target makes it)"
BUDGET=${2:-$([[ $KAM_SANITIZED == 1 ]] && echo 40 || echo 25)}
SEED=${KAM_SOAK_SEED:-$(( $(date +%s) % 32768 ))}
RANDOM=$SEED
kam_note "seed $SEED (KAM_SOAK_SEED=$SEED repeats these clicks), $BUDGET s of clicks"

# ---- the puzzle pictures' pieces, by the hash of their pixels ----------------------------------
# A click on any of the three thumbnails starts its own puzzle; PIECE_OF[hash] is "PUZZLE PIECE".
declare -A PIECE_OF=()
for puzzle in 1 2 3; do
    "$BUILD/kamorin-pack" unpack "$DATA/16_0${puzzle}_puzzle10.mmm" "$KAM_TMP/puzzle$puzzle.png" >"$KAM_TMP/unpack.log" 2>&1 ||
        kam_fail "the packer could not unpack puzzle picture $puzzle: $(cat "$KAM_TMP/unpack.log")"
    read -r PW PH <<<"$(identify -format '%w %h' "$KAM_TMP/puzzle$puzzle.png")"
    CW=$((PW / 4))
    CH=$((PH / 4))
    # The board is drawn from the panel's right edge; the game places these pictures at the left.
    kam_expect_eq "puzzle picture $puzzle's size (the board starts at the panel)" "576 720" "$PW $PH"
    i=0
    while read -r hash; do
        [[ -z "${PIECE_OF[$hash]:-}" ]] || kam_fail "piece $puzzle $i and piece ${PIECE_OF[$hash]} look the same"
        PIECE_OF[$hash]="$puzzle $i"
        i=$((i + 1))
    done < <(convert "$KAM_TMP/puzzle$puzzle.png" -crop "$((4 * CW))x$((4 * CH))+0+0" +repage -alpha off \
        -crop 4x4@ +repage -format '%#\n' info:)
    kam_expect_eq "pieces cut from puzzle picture $puzzle" 16 "$i"
done
# Pieces and cells are numbered row by row: row * 4 + column. The missing piece's home is (0, 3).
MISSING=12

# Client regions (inclusive bounds of the game's hit regions, in client coordinates).
TITLE_QUIT="150 198 500 564"
THUMBNAIL="250 430 100 280"
RETURN="8 56 128 320"
PANEL_QUIT="8 56 350 414"

CLICKS=0
SLIDE_CLICKS=0
CHECKS=0
RUNS=0
RSS_REPORT=''

# ---- the game at rest -------------------------------------------------------------------------
# At rest the game's main thread is blocked waiting for input: poll (7) with timeout -1, or with
# a timeout until its clock's next second while a game runs (never 0, which does not block), or
# ppoll (271) with no time limit. Prints the thread's context switches so far.
main_thread_waiting() {
    local pid=$1 nr fds count timeout rest
    read -r nr fds count timeout rest </proc/"$pid"/syscall 2>/dev/null || return 1
    case "$nr" in
    7) [[ "$timeout" != 0x0 ]] || return 1 ;;
    271) [[ "$timeout" == 0x0 ]] || return 1 ;;
    *) return 1 ;;
    esac
    awk '/^(non)?voluntary_ctxt_switches/ { s += $2 } END { print s }' /proc/"$pid"/task/"$pid"/status
}

# Waits until the game has woken for what was sent since it showed SWITCHES and is waiting again,
# then takes a screenshot that is known to show that rest: the thread did not run meanwhile.
# Returns 2 when the game has ended.
SHOT="$KAM_TMP/shot.miff"
screenshot_at_rest() {
    local pid=$1 switches=$2 timeout=${3:-30}
    local deadline=$((SECONDS + timeout)) now after
    while :; do
        kam_running "$pid" || return 2
        if now=$(main_thread_waiting "$pid") && ((now > switches)); then
            xwd -root -silent | convert xwd:- "$SHOT"
            if after=$(main_thread_waiting "$pid") && ((after == now)); then
                REST_SWITCHES=$now
                return 0
            fi
        fi
        ((SECONDS >= deadline)) && return 1
        sleep 0.02
    done
}

keep_failing_shot() {
    local kept="${TMPDIR:-/tmp}/kamorin-soak-failure.png"
    convert "$SHOT" "$kept" 2>/dev/null && kam_note "the screen at the failure: $kept"
}

# Classifies the screenshot: sets SCREEN to title or board, GAP_C and GAP_R to the gap's cell.
check_screen() {
    local name=$1
    local pid_var="${name}_pid" err_var="${name}_err"
    local wid x y w h hash max index c r gaps=0 pieces=0 seen='' shown='' puzzle piece
    # While a game runs its title tells the moves and the time after the game's name.
    wid=$(kam_find_window 'Kamorin*' 10 "${!pid_var}") || kam_fail "the game's window went away"
    read -r x y w h <<<"$(kam_window_geometry "$wid")"
    GX=$x
    GY=$y
    GAME_WID=$wid
    CHECKS=$((CHECKS + 1))
    kam_expect_eq "the client size" "640 720" "$w $h"
    kam_expect_eq "message boxes of $name (only the refresh-rate one)" 1 "$(kam_box_lines "${!err_var}")"
    hash=$(convert "$SHOT" -crop "640x720+$x+$y" +repage -alpha off -format '%#' info:)
    if [[ -n "${TITLE_HASH:-}" && "$hash" == "$TITLE_HASH" ]]; then
        SCREEN=title
        return 0
    fi
    index=0
    while read -r hash max; do
        c=$((index % 4))
        r=$((index / 4))
        if [[ -n "${PIECE_OF[$hash]:-}" ]]; then
            read -r puzzle piece <<<"${PIECE_OF[$hash]}"
            [[ -z "$shown" || "$puzzle" == "$shown" ]] ||
                { keep_failing_shot; kam_fail "check $CHECKS: pieces of puzzles $shown and $puzzle on one board"; }
            shown=$puzzle
            [[ "$piece" != "$MISSING" ]] || { keep_failing_shot; kam_fail "check $CHECKS: the missing piece is on the board, at ($c, $r)"; }
            [[ " $seen " != *" $piece "* ]] || { keep_failing_shot; kam_fail "check $CHECKS: piece $piece shows twice"; }
            seen+=" $piece"
            pieces=$((pieces + 1))
        elif [[ "$max" == 0 ]]; then
            gaps=$((gaps + 1))
            GAP_C=$c
            GAP_R=$r
        else
            keep_failing_shot
            kam_fail "check $CHECKS: cell ($c, $r) shows neither a piece of the picture nor the gap (the screen is neither the title nor a board)"
        fi
        index=$((index + 1))
    done < <(convert "$SHOT" -crop "$((4 * CW))x$((4 * CH))+$((x + 64))+$y" +repage -alpha off \
        -crop 4x4@ +repage -format '%# %[max]\n' info:)
    if ((gaps != 1 || pieces != 15)); then
        keep_failing_shot
        kam_fail "check $CHECKS: the board at rest has $gaps black cells and $pieces pieces"
    fi
    SCREEN=board
}

rss_kb() { awk '/^VmRSS:/ { print $2 }' /proc/"$1"/status 2>/dev/null; }

# A click at a client point; several in one go with click_many (the later ones land in a slide).
click_points() {
    local args=() x y
    while (($# >= 2)); do
        args+=(mousemove $((GX + $1)) $((GY + $2)) click 1)
        shift 2
        CLICKS=$((CLICKS + 1))
    done
    xdotool "${args[@]}"
}

inside() {  # x y "x0 x1 y0 y1"
    local x0 x1 y0 y1
    read -r x0 x1 y0 y1 <<<"$3"
    ((x0 <= $1 && $1 <= x1 && y0 <= $2 && $2 <= y1))
}

# A random client point outside the quit buttons (quitting is a step of its own).
random_point() {
    local x y
    while :; do
        x=$((RANDOM % 640))
        y=$((RANDOM % 720))
        inside "$x" "$y" "$TITLE_QUIT" && [[ "$SCREEN" == title ]] && continue
        inside "$x" "$y" "$PANEL_QUIT" && [[ "$SCREEN" == board ]] && continue
        echo "$x $y"
        return
    done
}

# The middle of a random board cell next to the gap: a click that slides a piece.
random_move() {
    local c r
    while :; do
        c=$GAP_C
        r=$GAP_R
        case $((RANDOM % 4)) in
        0) c=$((c - 1)) ;;
        1) c=$((c + 1)) ;;
        2) r=$((r - 1)) ;;
        3) r=$((r + 1)) ;;
        esac
        ((c >= 0 && c <= 3 && r >= 0 && r <= 3)) && break
    done
    echo "$((64 + c * CW + CW / 2)) $((r * CH + CH / 2))"
}

middle() {  # "x0 x1 y0 y1"
    local x0 x1 y0 y1
    read -r x0 x1 y0 y1 <<<"$1"
    echo "$(((x0 + x1) / 2)) $(((y0 + y1) / 2))"
}

# ---- one run of the game ----------------------------------------------------------------------
start_run() {
    RUNS=$((RUNS + 1))
    RUN="game$RUNS"
    pushd "$DATA" >/dev/null || kam_fail "no $DATA"
    kam_spawn "$RUN" env SDL_AUDIODRIVER=dummy "$GAME"
    popd >/dev/null || true
    local pid_var="${RUN}_pid"
    RUN_PID=${!pid_var}
    kam_dismiss_boxes "$RUN" 1 60 || kam_fail "run $RUNS: the refresh-rate message did not come or would not go away"
    screenshot_at_rest "$RUN_PID" -1 60 || kam_fail "run $RUNS: the game did not come to rest after its start"
    TITLE_HASH_SEEN=${TITLE_HASH:-}
    if [[ -z "${TITLE_HASH:-}" ]]; then
        local wid x y w h
        wid=$(kam_find_window Kamorin 10 "$RUN_PID") || kam_fail "no window titled Kamorin"
        read -r x y w h <<<"$(kam_window_geometry "$wid")"
        # The title screen is there: its quit button is drawn.
        [[ "$(convert "$SHOT" -crop "49x65+$((x + 150))+$((y + 500))" +repage -format '%[fx:maxima]' info:)" != 0 ]] ||
            kam_fail "run $RUNS: the title screen is not drawn"
        TITLE_HASH=$(convert "$SHOT" -crop "640x720+$x+$y" +repage -alpha off -format '%#' info:)
    fi
    check_screen "$RUN"
    kam_expect_eq "run $RUNS: the screen after the start" title "$SCREEN"
    RSS_START=$(rss_kb "$RUN_PID")
}

# One random step, then the check at rest.
step() {
    local roll=$((RANDOM % 100)) point
    if [[ "$SCREEN" == title ]]; then
        if ((roll < 60)); then
            # shellcheck disable=SC2046
            click_points $(middle "$THUMBNAIL")
        else
            # shellcheck disable=SC2046
            click_points $(random_point)
        fi
    elif ((roll < 45)); then
        # shellcheck disable=SC2046
        click_points $(random_move)
    elif ((roll < 65)); then
        # shellcheck disable=SC2046
        click_points $(random_move) $(random_point)
        SLIDE_CLICKS=$((SLIDE_CLICKS + 1))
    elif ((roll < 80)); then
        # shellcheck disable=SC2046
        click_points $(random_point)
    elif ((roll < 86)); then
        # shellcheck disable=SC2046
        click_points $(random_move) $(random_move) $(random_move)
        SLIDE_CLICKS=$((SLIDE_CLICKS + 2))
    elif ((roll < 94)); then
        # The return button in the middle of a slide.
        # shellcheck disable=SC2046
        click_points $(random_move) $(middle "$RETURN")
        SLIDE_CLICKS=$((SLIDE_CLICKS + 1))
    else
        # shellcheck disable=SC2046
        click_points $(middle "$RETURN")
    fi
    screenshot_at_rest "$RUN_PID" "$REST_SWITCHES" 30
    case $? in
    0) ;;
    2) kam_fail "run $RUNS: the game ended after a click that does not quit" ;;
    *) kam_fail "run $RUNS: the game did not come to rest within 30 s of a click" ;;
    esac
    check_screen "$RUN"
}

# Ends the run the given way and expects exit code 0: quit-slide (the quit button during a slide),
# close-slide (the window manager's close during a slide) or quit (the quit button at rest).
end_run() {
    local how=$1
    RSS_REPORT+="run $RUNS: VmRSS $RSS_START kB at its start, $(rss_kb "$RUN_PID") kB at its end ($how); "
    if [[ "$how" != quit && "$SCREEN" == title ]]; then
        # shellcheck disable=SC2046
        click_points $(middle "$THUMBNAIL")
        screenshot_at_rest "$RUN_PID" "$REST_SWITCHES" 30 || kam_fail "run $RUNS: no rest after the start click"
        check_screen "$RUN"
        kam_expect_eq "run $RUNS: the screen after a click on the thumbnail" board "$SCREEN"
    fi
    case "$how" in
    quit-slide)
        # shellcheck disable=SC2046
        click_points $(random_move) $(middle "$PANEL_QUIT")
        SLIDE_CLICKS=$((SLIDE_CLICKS + 1))
        ;;
    close-slide)
        # shellcheck disable=SC2046
        click_points $(random_move)
        wmctrl -i -c "$GAME_WID"
        ;;
    quit)
        if [[ "$SCREEN" == title ]]; then
            # shellcheck disable=SC2046
            click_points $(middle "$TITLE_QUIT")
        else
            # shellcheck disable=SC2046
            click_points $(middle "$PANEL_QUIT")
        fi
        ;;
    esac
    kam_wait_exit "$RUN_PID" 60 || kam_fail "run $RUNS: the game did not end after $how"
    kam_expect_eq "run $RUNS: exit code after $how" 0 "$KAM_EXIT"
    kam_expect_boxes "$RUN" 1
}

# ---- the soak ---------------------------------------------------------------------------------
kam_require wmctrl
kam_start_xvfb 24
kam_start_wm
START=$SECONDS
for how in quit-slide close-slide quit; do
    start_run
    until ((SECONDS - START >= BUDGET * RUNS / 3)); do step; done
    end_run "$how"
done

kam_note "$CLICKS clicks ($SLIDE_CLICKS of them during a slide), $CHECKS checks of the screen at rest, $RUNS runs"
kam_note "${RSS_REPORT%; }"
echo "PASS"
