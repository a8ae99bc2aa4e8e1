#!/usr/bin/env bash
# Where the game's window goes, its icon, and what happens without a display: under openbox a
# started game puts the window's frame (title bar included) at (100, 0), and the window can still
# be dragged by its title bar; the window carries the game's icon; with DISPLAY unset or naming no
# server the game says so in one line on the error stream and ends with exit code 1 at once, and
# so does SDL's offscreen driver; a display that goes away under the game ends it with 1 and one
# line; --help still answers.
# shellcheck source=tests/e2e/lib.sh disable=SC2154  # NAME_pid and NAME_err come from kam_spawn
source "$(dirname "$0")/lib.sh"

BUILD=$(cd "${1:?usage: test_place.sh BUILD_DIR}" && pwd) || exit 1
kam_use_build "$BUILD"
GAME="$BUILD/kamorin"
DATA="$BUILD/data"
[[ -x "$GAME" ]] || kam_fail "$GAME is not built"

# Client (260, 110) lies on the second thumbnail, which starts a game.
START_X=260
START_Y=110

# Waits until the title screen is on the screen: the quit button's area is no longer black.
wait_title_screen() {
    local x=$1 y=$2 deadline=$((SECONDS + 10)) shot="$KAM_TMP/title.png"
    while :; do
        kam_screenshot "$shot"
        [[ "$(convert "$shot" -crop "49x65+$((x + 150))+$((y + 500))" +repage -format '%[fx:maxima]' info:-)" != 0 ]] && return 0
        ((SECONDS >= deadline)) && return 1
        sleep 0.2
    done
}

# "LEFT RIGHT TOP BOTTOM" of the window manager's frame around a window.
frame_extents() {
    xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.* = \([0-9]*\), \([0-9]*\), \([0-9]*\), \([0-9]*\)$/\1 \2 \3 \4/p'
}

# Waits until the frame's top-left is at (X, Y); prints where it is at the end.
wait_frame_at() {
    local wid=$1 x=$2 y=$3 timeout=${4:-10}
    local deadline=$((SECONDS + timeout)) left top cx cy
    while :; do
        read -r left _ top _ <<<"$(frame_extents "$wid")"
        read -r cx cy _ _ <<<"$(kam_window_geometry "$wid")"
        if [[ -n "$left" && -n "$cx" ]]; then
            FRAME_X=$((cx - left))
            FRAME_Y=$((cy - top))
            FRAME_TOP=$top
            ((FRAME_X == x && FRAME_Y == y)) && return 0
        fi
        ((SECONDS >= deadline)) && return 1
        sleep 0.1
    done
}

# ---- under openbox: the frame of a started game at (100, 0), and a drag by the title bar --------
kam_start_xvfb 24
kam_start_wm
pushd "$DATA" >/dev/null || kam_fail "no $DATA"
kam_spawn game env SDL_AUDIODRIVER=dummy "$GAME"
popd >/dev/null || true
# Xvfb reports no refresh rate: the first frame's box comes first.
kam_next_box game 10 || kam_fail "no refresh-rate box"
kam_close_box game || kam_fail "the refresh-rate box did not go away"
wid=$(kam_find_window Kamorin 10) || kam_fail "no game window"
read -r cx cy _ _ <<<"$(kam_window_geometry "$wid")"
wait_title_screen "$cx" "$cy" || kam_fail "the title screen was not drawn"
# The game's own icon comes with its window once the window is made.
deadline=$((SECONDS + 10))
until xprop -id "$wid" _NET_WM_ICON 2>/dev/null | grep -q "Icon (64 x 64)"; do
    ((SECONDS >= deadline)) && kam_fail "the game window has no 64 x 64 icon"
    sleep 0.1
done
kam_click $((cx + START_X)) $((cy + START_Y))
wait_frame_at "$wid" 100 0 || kam_fail "the frame of the started game is at ($FRAME_X, $FRAME_Y), not (100, 0)"
((FRAME_TOP > 0)) || kam_fail "the window has no title bar (frame extents $(frame_extents "$wid"))"
kam_note "frame at ($FRAME_X, $FRAME_Y), title bar $FRAME_TOP pixels high"

# A drag by the middle of the title bar moves the window by as much as the pointer moved. The
# pointer moves like a hand's, a step at a time, so that the window manager sees a drag start.
grab_x=$((FRAME_X + 200)) grab_y=$((FRAME_Y + FRAME_TOP / 2))
xdotool mousemove --sync "$grab_x" "$grab_y" sleep 0.1 mousedown 1 sleep 0.1 \
    mousemove --sync $((grab_x + 10)) $((grab_y + 5)) sleep 0.1 \
    mousemove --sync $((grab_x + 60)) $((grab_y + 30)) sleep 0.1 \
    mousemove --sync $((grab_x + 120)) $((grab_y + 60)) sleep 0.1 mouseup 1
wait_frame_at "$wid" 220 60 || kam_fail "a drag by the title bar left the frame at ($FRAME_X, $FRAME_Y), not (220, 60)"
kill -0 "$game_pid" 2>/dev/null || kam_fail "the game ended during the drag"
kill -TERM "$game_pid"
kam_wait_exit "$game_pid" 10 || kam_fail "the game did not end after SIGTERM"
kam_expect_eq "exit code after SIGTERM" 0 "$KAM_EXIT"
kam_stop_server

# ---- no display: one line, exit code 1 ------------------------------------------------------------
no_display() {
    local what=$1 expected=$2
    shift 2
    local start
    start=$(date +%s%N)
    kam_spawn nodisplay "$@" "$GAME"
    kam_wait_exit "$nodisplay_pid" 10 || kam_fail "$what: the game did not end"
    kam_note "$what: exec to exit $((($(date +%s%N) - start) / 1000000)) ms"
    kam_expect_eq "$what: exit code" 1 "$KAM_EXIT"
    kam_expect_eq "$what: the error stream" "$expected" "$(cat "$nodisplay_err")"
}
no_display "DISPLAY unset" "kamorin: cannot open a window: DISPLAY is not set" env -u DISPLAY -u WAYLAND_DISPLAY
no_display "DISPLAY naming no server" "kamorin: cannot open a window on the display :65000: x11 not available" \
    env -u WAYLAND_DISPLAY DISPLAY=:65000
# A display there, but only SDL's drawing-nowhere driver asked for: no window anyone could see.
kam_start_xvfb 24
no_display "SDL's offscreen driver" "kamorin: cannot open a window on the display $DISPLAY: SDL found no display server" \
    env SDL_VIDEODRIVER=offscreen
kam_stop_server
# The display going away under a running game: one line and exit code 1, no crash on the way out.
kam_start_xvfb 24
pushd "$DATA" >/dev/null || kam_fail "no $DATA"
kam_spawn lost env SDL_AUDIODRIVER=dummy "$GAME"
popd >/dev/null || true
kam_next_box lost 10 || kam_fail "no refresh-rate box before the display went away"
kam_close_box lost || kam_fail "the refresh-rate box did not go away"
kill -TERM "${KAM_SERVER_PIDS[-1]}"
kam_wait_exit "$lost_pid" 10 || kam_fail "the game did not end when its display went away"
kam_expect_eq "exit code when the display went away" 1 "$KAM_EXIT"
kam_expect_eq "the last line when the display went away" "kamorin: the connection to the display was lost" \
    "$(tail -n 1 "$lost_err")"
kam_stop_server
kam_spawn help env -u DISPLAY "$GAME" --help
kam_wait_exit "$help_pid" 10 || kam_fail "--help did not end"
kam_expect_eq "--help without a display: exit code" 0 "$KAM_EXIT"
grep -q '^Usage: kamorin' "$help_out" || kam_fail "--help printed no usage"

echo "PASS"
