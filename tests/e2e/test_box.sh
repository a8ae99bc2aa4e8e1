#!/usr/bin/env bash
# The message boxes the game draws itself, under real X servers at depth 24 and 16, with LANG
# unset and with C.UTF-8: the refresh-rate box's text on the screen is pixel for pixel what the
# game's text rasteriser draws for the same string; the box is a dialog of the game's process,
# above the topmost game window under openbox; Return, Space, Escape, a click on OK and the
# window manager's close each dismiss it and the game goes on; SIGTERM while it is up ends the
# game with exit code 0.
# shellcheck source=tests/e2e/lib.sh disable=SC2154  # NAME_pid and NAME_err come from kam_spawn
source "$(dirname "$0")/lib.sh"

BUILD=$(cd "${1:?usage: test_box.sh BUILD_DIR}" && pwd) || exit 1
kam_use_build "$BUILD"
GAME="$BUILD/kamorin"
DATA="$BUILD/data"
PROBE="$BUILD/probe_box_text"
[[ -x "$GAME" && -x "$PROBE" ]] || kam_fail "$GAME or $PROBE is not built"
kam_require compare

REFRESH_LINE='^message box \[\]: 画面のリフレッシュレートを60Hz以上に設定して下さい！$'

# Starts the game in its data folder with a silent sound device: NAME_pid and NAME_err.
start_game() {
    local name=$1
    shift
    pushd "$DATA" >/dev/null || kam_fail "no $DATA"
    kam_spawn "$name" env "$@" SDL_AUDIODRIVER=dummy "$GAME"
    popd >/dev/null || true
}

# The viewable dialog window of the process PID.
box_of() {
    local pid=$1 timeout=${2:-10}
    local deadline=$((SECONDS + timeout)) id
    while :; do
        id=$(kam_box_windows "$pid")
        if [[ -n "$id" ]]; then
            echo "${id%%$'\n'*}"
            return 0
        fi
        ((SECONDS >= deadline)) && return 1
        sleep 0.1
    done
}

# Waits for the refresh-rate box of a game (its line on the error stream, then its window) and
# prints the box's window id.
refresh_box() {
    local pid=$1 err=$2
    kam_wait_line "$err" "$REFRESH_LINE" 10 && box_of "$pid" 10
}

# Expects the box's text area on the screen to be exactly what the probe draws for the text.
expect_box_text() {
    local box=$1 what=$2 bx by bw bh w h top shot="$KAM_TMP/box.png" diff fuzz=''
    [[ "$KAM_DEPTH" == 16 ]] && fuzz='-fuzz 0.7%'

    read -r bx by bw bh <<<"$(kam_window_geometry "$box")"
    read -r _ w h top <<<"$("$PROBE" "$KAM_TMP/expected.ppm")" || kam_fail "the text probe failed"
    kam_expect_eq "$what: the box's size" "$w $h" "$bw $bh"
    local deadline=$((SECONDS + 10))
    while :; do
        kam_screenshot "$shot"
        convert "$shot" -crop "${w}x${top}+${bx}+${by}" +repage "$KAM_TMP/seen.png"
        # At depth 16 the screenshot widens 5-6-5 to 16 bits a channel and the probe to 8: a
        # fuzz below half the smallest 5-6-5 step (4 of 255) absorbs the rounding and nothing else.
        diff=$(compare -metric AE ${fuzz:+$fuzz} "$KAM_TMP/seen.png" "$KAM_TMP/expected.ppm" null: 2>&1)
        [[ "$diff" == 0 ]] && return 0
        ((SECONDS >= deadline)) && break
        sleep 0.2
    done
    cp "$KAM_TMP/seen.png" "${TMPDIR:-/tmp}/kamorin-box-seen.png"
    convert "$KAM_TMP/expected.ppm" "${TMPDIR:-/tmp}/kamorin-box-expected.png"
    kam_fail "$what: $diff pixels of the box's text differ from the rasteriser's (kamorin-box-seen.png, kamorin-box-expected.png in ${TMPDIR:-/tmp})"
}

# Dismisses the box one way and expects it gone while the game goes on.
dismiss() {
    local box=$1 way=$2 pid=$3 bx by bw bh
    read -r bx by bw bh <<<"$(kam_window_geometry "$box")"
    case $way in
        click) kam_click $((bx + bw / 2)) $((by + bh - 16 - 13)) ;;
        close) kam_wm_close "$box" ;;
        *) xdotool key --window "$box" "$way" 2>/dev/null ;;
    esac
    local deadline=$((SECONDS + 5))
    while kam_is_viewable "$box"; do
        ((SECONDS >= deadline)) && kam_fail "the box did not go away on $way"
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null || kam_fail "the game ended when its box was dismissed with $way"
}

# Ends a game with SIGTERM and expects exit code 0.
stop_game() {
    local pid=$1 what=$2
    kill -TERM "$pid"
    kam_wait_exit "$pid" 10 || kam_fail "$what: the game did not end after SIGTERM"
    kam_expect_eq "$what: exit code after SIGTERM" 0 "$KAM_EXIT"
}

# One run per depth and locale: the text compared, then one way of dismissing it.
run_case() {
    local name=$1 way=$2
    shift 2
    start_game "$name" "$@"
    local pid_var="${name}_pid" err_var="${name}_err"
    local box
    box=$(refresh_box "${!pid_var}" "${!err_var}") || kam_fail "$name: no refresh-rate box"
    kam_expect_eq "$name: the box's title" "" "$(kam_window_title "$box")"
    expect_box_text "$box" "$name"
    dismiss "$box" "$way" "${!pid_var}"
    kam_expect_eq "$name: box lines on the error stream" 1 "$(grep -c '^message box ' "${!err_var}")"
    stop_game "${!pid_var}" "$name"
}

for depth in 24 16; do
    kam_start_xvfb "$depth"
    run_case "c$depth" Return -u LANG -u LC_ALL -u LC_CTYPE
    run_case "utf$depth" space -u LC_ALL LANG=C.UTF-8
    run_case "esc$depth" Escape -u LANG -u LC_ALL
    run_case "click$depth" click -u LC_ALL LANG=C.UTF-8

    # SIGTERM while the box is up: the game ends at once, with 0.
    start_game "term$depth"
    pid_var="term${depth}_pid" err_var="term${depth}_err"
    refresh_box "${!pid_var}" "${!err_var}" >/dev/null || kam_fail "depth $depth: no refresh-rate box"
    start=$(date +%s%N)
    kill -TERM "${!pid_var}"
    kam_wait_exit "${!pid_var}" 10 || kam_fail "depth $depth: the game did not end after SIGTERM during a box"
    kam_note "depth $depth: SIGTERM during a box to the game's exit: $((($(date +%s%N) - start) / 1000000)) ms"
    kam_expect_eq "depth $depth: exit code after SIGTERM during a box" 0 "$KAM_EXIT"
    kam_stop_server
done

# ---- under openbox: the box above the topmost game window, closed by the window manager -----------
kam_start_xvfb 24
kam_start_wm
start_game wm -u LC_ALL LANG=C.UTF-8
box=$(refresh_box "$wm_pid" "$wm_err") || kam_fail "no refresh-rate box under openbox"
game=$(kam_find_window Kamorin 10) || kam_fail "no game window under openbox"
xprop -id "$game" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE || kam_fail "the game window is not topmost"
kam_expect_eq "the box is transient for the game window" "$game" \
    "$(xprop -id "$box" WM_TRANSIENT_FOR | grep -o '0x[0-9a-f]*')"
# The stacking list runs from the bottom up: the box comes after the game window.
stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | grep -o '0x[0-9a-f]*' | awk '{printf "%d\n", $1}')
game_at=$(grep -n "^$((game))$" <<<"$stacking" | cut -d: -f1)
box_at=$(grep -n "^$((box))$" <<<"$stacking" | cut -d: -f1)
[[ -n "$game_at" && -n "$box_at" ]] || kam_fail "the windows are not in the stacking list: $stacking"
((box_at > game_at)) || kam_fail "the box is below the game window in the stacking order"
# Where the two overlap the box is what shows.
expect_box_text "$box" "under openbox"
dismiss "$box" close "$wm_pid"
stop_game "$wm_pid" "under openbox"
kam_stop_server

echo "PASS"
