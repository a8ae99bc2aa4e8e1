#!/usr/bin/env bash
# The game as a native Wayland client, in weston (its X11 back end inside Xvfb, which gives it a
# seat): the start-up box shows and goes on a click of its button, the title screen is the one
# the X11 window shows pixel for pixel, Return starts a game, a click moves a piece, the quit
# button ends the game with 0; under weston's desktop shell the window has libdecor's title bar,
# whose close button ends the game and whose minimise button hides it; a window that could never
# show anything ends the game with one line and 1.
# Screens are read back from weston's own X window. KAMORIN_E2E_SHOTS=DIR keeps the screenshots
# of the box and the title there.
# shellcheck source=tests/e2e/lib.sh disable=SC2154  # NAME_pid and NAME_err come from kam_spawn
source "$(dirname "$0")/lib.sh"

BUILD=$(cd "${1:?usage: test_wayland.sh BUILD_DIR}" && pwd) || exit 1
GAME="$BUILD/kamorin"
DATA="$BUILD/data"
[[ -x "$GAME" ]] || kam_fail "$GAME is not built"
[[ -f "$DATA/rtitle.mmm" ]] || kam_fail "$DATA holds no pictures (the kamorin_data target makes them)"
kam_use_build "$BUILD"
kam_require weston compare

OUTPUT_W=800
OUTPUT_H=800
# The 640 x 720 title frame, centred in the fullscreen window the kiosk shell gives the game.
TX=$(((OUTPUT_W - 640) / 2))
TY=$(((OUTPUT_H - 720) / 2))
CELL_W=144
CELL_H=180
BOARD_X=$((TX + 64))

maxima() { convert "$1" -crop "$2" +repage -format '%[fx:maxima]' info:-; }

# ---- the reference: the title screen of the X11 window ------------------------------------------
kam_start_xvfb 24 1280x1024
pushd "$DATA" >/dev/null || kam_fail "no $DATA"
kam_spawn x11 env SDL_AUDIODRIVER=dummy "$GAME"
popd >/dev/null || true
wid=$(kam_find_window Kamorin 20 "$x11_pid") || kam_fail "no X11 game window"
kam_dismiss_boxes x11 1 || kam_fail "the refresh-rate message of the X11 game did not come or go"
read -r X Y _ _ <<<"$(kam_window_geometry "$wid")"
# The title is drawn when its quit button (x 150-198, y 500-564) is; two equal shots in a row
# say it has settled.
deadline=$((SECONDS + 20))
previous="$KAM_TMP/title-previous.png"
while :; do
    kam_screenshot "$KAM_TMP/x11.png"
    convert "$KAM_TMP/x11.png" -crop "640x720+$X+$Y" +repage "$KAM_TMP/title-x11.png"
    if [[ "$(maxima "$KAM_TMP/title-x11.png" 48x64+150+500)" != 0 ]]; then
        [[ -f "$previous" && "$(compare -metric AE "$KAM_TMP/title-x11.png" "$previous" null: 2>&1)" == 0 ]] && break
        cp "$KAM_TMP/title-x11.png" "$previous"
    fi
    ((SECONDS < deadline)) || kam_fail "the X11 title screen did not settle"
    sleep 0.2
done
kill -TERM "$x11_pid"
kam_wait_exit "$x11_pid" 20 || kam_fail "the X11 game did not end on SIGTERM"

# ---- weston ------------------------------------------------------------------------------------
RUNTIME="$KAM_TMP/runtime"
mkdir -m 700 "$RUNTIME"
SOCKET="kamorin-$$"
kam_spawn weston env XDG_RUNTIME_DIR="$RUNTIME" weston --backend=x11-backend.so --shell=kiosk-shell.so \
    --use-pixman --socket="$SOCKET" --width="$OUTPUT_W" --height="$OUTPUT_H" --idle-time=0
deadline=$((SECONDS + 30))
until [[ -S "$RUNTIME/$SOCKET" ]]; do
    kam_running "$weston_pid" || kam_fail "weston ended before it made its socket"
    ((SECONDS < deadline)) || kam_fail "weston made no socket in 30 s"
    sleep 0.1
done
OUT=$(kam_find_window "Weston Compositor - screen0" 20 "") || kam_fail "no window of weston's output"
kam_note "weston on $SOCKET, its output in X window $OUT"
# The keyboard reaches weston while its window has the X server's input focus (no window manager
# here gives it).
xdotool windowfocus --sync "$OUT"

shoot() { xwd -id "$OUT" -silent | convert xwd:- "png:$1"; }
# Points are the output's, wherever its window is on the X screen.
# A click at a point of the output; then the pointer, which weston draws, goes where it is in no
# picture compared.
PARK_X=792
PARK_Y=792
# (The output's window is not always at the screen's corner: its place is read before each move.)
move_to() {
    local ox oy
    read -r ox oy _ _ <<<"$(kam_window_geometry "$OUT")"
    xdotool mousemove $((ox + $1)) $((oy + $2))
}
click_at() {
    move_to "$1" "$2"
    xdotool click 1
    move_to "$PARK_X" "$PARK_Y"
}

# Waits until a shot of the output satisfies the command "$@" SHOT; fails with MESSAGE after 20 s.
wait_screen() {
    local message=$1 deadline=$((SECONDS + 20))
    shift
    while :; do
        shoot "$KAM_TMP/screen.png"
        "$@" "$KAM_TMP/screen.png" && return 0
        if ((SECONDS >= deadline)); then
            [[ -n "${KAMORIN_E2E_SHOTS:-}" ]] && cp "$KAM_TMP/screen.png" "$KAMORIN_E2E_SHOTS/wayland-failed.png"
            kam_fail "$message"
        fi
        sleep 0.2
    done
}

# In a sanitizer build the leak check is off for the Wayland game: the client libraries it loads
# there (the GL driver behind SDL's texture, libdecor's plugin and the font stack it draws with)
# keep memory to the end, and SDL unloads them before the check, which can then name none of
# their frames for a suppression. Every other check stays on; allocations are traced with the fast
# unwinder, which only the leak check's suppressions need the slow one for (the GL driver
# allocates so much that the slow one takes minutes to open a window).
WAYLAND_ASAN=()
if [[ "$KAM_SANITIZED" == 1 ]]; then
    options=${ASAN_OPTIONS/detect_leaks=1/detect_leaks=0}
    WAYLAND_ASAN=(ASAN_OPTIONS="${options/fast_unwind_on_malloc=0/fast_unwind_on_malloc=1}")
fi
wayland_game() {
    local name=$1
    shift
    pushd "$DATA" >/dev/null || kam_fail "no $DATA"
    kam_spawn "$name" env -u DISPLAY XDG_RUNTIME_DIR="$RUNTIME" WAYLAND_DISPLAY="$SOCKET" SDL_VIDEODRIVER=wayland \
        "${WAYLAND_ASAN[@]}" "$@" "$GAME"
    popd >/dev/null || true
}

# ---- a box, the title, a game, a move and the quit button -----------------------------------------
# No sound device: the game's warning box comes first, over a black window.
wayland_game play SDL_AUDIODRIVER=no-such-driver
kam_wait_line "$play_err" '^message box \[' 20 || kam_fail "the game said no box on Wayland"
BOX_FACE="rgb(240,240,240)"
box_shown() {
    # The box's face: its area is the bounding box of that colour.
    BOX=$(convert "$1" -fill black +opaque "$BOX_FACE" -trim -format '%w %h %X %Y' info:- 2>/dev/null) || return 1
    read -r BW BH BX BY <<<"${BOX//+/}"
    ((BW >= 160 && BH >= 60))
}
wait_screen "the box never showed through weston" box_shown
[[ -n "${KAMORIN_E2E_SHOTS:-}" ]] && mkdir -p "$KAMORIN_E2E_SHOTS" && cp "$KAM_TMP/screen.png" "$KAMORIN_E2E_SHOTS/wayland-box.png"
kam_note "the box is ${BW}x$BH at ($BX, $BY)"
# Its OK button is centred at its foot, 16 pixels above the bottom edge and 26 high.
click_at "$((BX + BW / 2))" "$((BY + BH - 16 - 13))"
title_shown() {
    convert "$1" -crop "640x720+$TX+$TY" +repage "$KAM_TMP/title-wayland.png"
    [[ "$(compare -metric AE "$KAM_TMP/title-wayland.png" "$KAM_TMP/title-x11.png" null: 2>&1)" == 0 ]]
}
wait_screen "after the box the title screen was not the X11 one pixel for pixel" title_shown
[[ -n "${KAMORIN_E2E_SHOTS:-}" ]] && cp "$KAM_TMP/screen.png" "$KAMORIN_E2E_SHOTS/wayland-title.png"
kam_expect_eq "the margins around the title are black" 0 "$(maxima "$KAM_TMP/screen.png" "${OUTPUT_W}x${TY}+0+0")"
kam_expect_eq "message boxes the game showed" 1 "$(kam_box_lines "$play_err")"

# Return on the title starts a game: the board has one black cell, the gap, and the panel its
# return button. (A click on nothing in the window first: the compositor gives the keyboard to the
# window the player clicked, which the closed box may have taken with it.)
cell() { echo "${CELL_W}x${CELL_H}+$((BOARD_X + $1 * CELL_W))+$((TY + $2 * CELL_H))"; }
find_gap() {
    local c r
    [[ "$(maxima "$1" "48x192+$((TX + 8))+$((TY + 128))")" != 0 ]] || return 1
    for c in 0 1 2 3; do
        for r in 0 1 2 3; do
            [[ "$(maxima "$1" "$(cell "$c" "$r")")" == 0 ]] && { GAP="$c $r"; return 0; }
        done
    done
    return 1
}
click_at $((TX + 600)) $((TY + 700))
xdotool key Return
wait_screen "Return on the title started no game" find_gap
cp "$KAM_TMP/screen.png" "$KAM_TMP/board.png"
read -r GC GR <<<"$GAP"
if ((GC > 0)); then PC=$((GC - 1)); else PC=$((GC + 1)); fi
PR=$GR
convert "$KAM_TMP/board.png" -crop "$(cell "$PC" "$PR")" +repage "$KAM_TMP/piece.png"
click_at $((BOARD_X + PC * CELL_W + CELL_W / 2)) $((TY + PR * CELL_H + CELL_H / 2))
moved() {
    [[ "$(maxima "$1" "$(cell "$PC" "$PR")")" == 0 ]] || return 1
    convert "$1" -crop "$(cell "$GC" "$GR")" +repage "$KAM_TMP/arrived.png"
    [[ "$(compare -metric AE "$KAM_TMP/arrived.png" "$KAM_TMP/piece.png" null: 2>&1)" == 0 ]]
}
wait_screen "a click on the piece at ($PC, $PR) did not move it into the gap ($GC, $GR)" moved

# The panel's quit button (x 8-56, y 350-414 of the client) closes the game.
click_at $((TX + 32)) $((TY + 380))
kam_wait_exit "$play_pid" 20 || kam_fail "the quit button did not end the game"
kam_expect_eq "exit code after the quit button" 0 "$KAM_EXIT"
grep -q 'No plugins found' "$play_err" && kam_fail "libdecor found no decoration plugin"

# ---- weston's desktop shell: a title bar drawn by libdecor, its close and minimise buttons ----------
# The shell puts a new window where it likes: the window is found by its title bar, libdecor's
# active one (rgb(8,7,6), 24 rows above the client area). The bar's buttons are 32 pixels apart from
# its right end: close, maximise, minimise.
kam_stop_pid "$weston_pid"
SOCKET="kamorin-desk-$$"
kam_spawn desk env XDG_RUNTIME_DIR="$RUNTIME" weston --backend=x11-backend.so --use-pixman --socket="$SOCKET" \
    --width=1000 --height=900 --idle-time=0
deadline=$((SECONDS + 30))
until [[ -S "$RUNTIME/$SOCKET" ]]; do
    kam_running "$desk_pid" || kam_fail "weston with its desktop shell ended before it made its socket"
    ((SECONDS < deadline)) || kam_fail "weston with its desktop shell made no socket in 30 s"
    sleep 0.1
done
OUT=$(kam_find_window "Weston Compositor - screen0" 20 "") || kam_fail "no window of the desktop shell's output"
xdotool windowfocus --sync "$OUT"
kam_note "the desktop shell's output in X window $OUT at $(kam_window_geometry "$OUT")"
OUTPUT_W=1000
OUTPUT_H=900
# The pointer waits on the shell's panel, which no window covers; it comes into weston's window
# from outside.
PARK_X=500
PARK_Y=16
move_to $((OUTPUT_W + 40)) $((OUTPUT_H + 40))
move_to "$PARK_X" "$PARK_Y"
title_bar() {
    # The bar's top row is the first (below the shell's panel, 32 rows along the top) that has
    # that colour over more than 600 of its pixels; the bar starts at its first such pixel.
    local mask="$KAM_TMP/bar-mask.png"
    convert "$1" -crop "${OUTPUT_W}x$((OUTPUT_H - 32))+0+32" +repage -fill white -opaque 'rgb(8,7,6)' \
        -fill black +opaque white -colorspace gray "$mask"
    BARY=$(convert "$mask" -scale "1x$((OUTPUT_H - 32))!" txt:- |
        awk -v need=$((600 * 100 / OUTPUT_W)) -F'[,:]' 'NR > 1 { v = $0; sub(/.*gray\(/, "", v); if (v + 0 >= need) { print $2; exit } }')
    [[ -n "$BARY" ]] || return 1
    # (A one-row image trims only inside a border, which shifts it by one.)
    BARX=$(convert "$mask" -crop "${OUTPUT_W}x1+0+$BARY" +repage -bordercolor black -border 1 -trim -format '%X' info:-)
    BARX=$((${BARX#+} - 1))
    BARY=$((BARY + 32))
    # Below the bar, the title screen exactly as the X11 window shows it.
    convert "$1" -crop "640x720+$BARX+$((BARY + 24))" +repage "$KAM_TMP/title-desk.png"
    [[ "$(compare -metric AE "$KAM_TMP/title-desk.png" "$KAM_TMP/title-x11.png" null: 2>&1)" == 0 ]]
}
no_title_bar() { ! title_bar "$1"; }
# A click on a button of the bar: the pointer comes onto the button from the panel, moves on it,
# and clicks. libdecor shows the button lit only once the window is shown again, so there is no
# sign to wait for before the click; a click it missed (seen now and then on a loaded machine) is
# given again every 5 s, from the panel each time.
press_bar_button() {
    local x=$1 y=$2 done_check=$3 what=$4 deadline again
    deadline=$((SECONDS + 30))
    again=0
    until "$done_check"; do
        if ((SECONDS >= again)); then
            ((again > 0)) && kam_note "$what: no effect 5 s after the click, once more"
            # (Out of weston's window and back in first: weston takes the pointer's place afresh
            # when it comes in, should it have lost track of it.)
            move_to $((OUTPUT_W + 40)) $((OUTPUT_H + 40))
            move_to "$PARK_X" "$PARK_Y"
            move_to "$x" "$y"
            move_to $((x + 1)) "$y"
            xdotool click 1
            again=$((SECONDS + 5))
        fi
        if ((SECONDS >= deadline)); then
            [[ -n "${KAMORIN_E2E_SHOTS:-}" ]] && shoot "$KAMORIN_E2E_SHOTS/wayland-failed.png"
            kam_fail "$what had no effect"
        fi
        sleep 0.2
    done
    move_to "$PARK_X" "$PARK_Y"
}
game_ended() { ! kam_running "$close_pid"; }
window_hidden() { shoot "$KAM_TMP/screen.png" && no_title_bar "$KAM_TMP/screen.png"; }
for button in close minimise; do
    wayland_game "$button" SDL_AUDIODRIVER=dummy
    wait_screen "no title bar above the title screen in the desktop shell" title_bar
    [[ "$button" == close && -n "${KAMORIN_E2E_SHOTS:-}" ]] && cp "$KAM_TMP/screen.png" "$KAMORIN_E2E_SHOTS/wayland-desktop-title.png"
    pid_var="${button}_pid"
    if [[ "$button" == close ]]; then
        press_bar_button $((BARX + 640 - 16)) $((BARY + 12)) game_ended "the title bar's close button"
        kam_wait_exit "${!pid_var}" 20 || kam_fail "the title bar's close button did not end the game"
        kam_expect_eq "exit code after the title bar's close button" 0 "$KAM_EXIT"
    else
        press_bar_button $((BARX + 640 - 80)) $((BARY + 12)) window_hidden "the title bar's minimise button"
        kam_running "${!pid_var}" || kam_fail "the game ended when it was minimised"
        kill -TERM "${!pid_var}"
        kam_wait_exit "${!pid_var}" 20 || kam_fail "the minimised game did not end on SIGTERM"
        kam_expect_eq "exit code of the minimised game after SIGTERM" 0 "$KAM_EXIT"
    fi
done

# ---- a window that cannot show anything ---------------------------------------------------------
# Without SDL's texture behind it a Wayland window has no pixels: one line, exit code 1, no wait.
wayland_game blind SDL_AUDIODRIVER=dummy SDL_FRAMEBUFFER_ACCELERATION=0
kam_wait_exit "$blind_pid" 20 || kam_fail "a game whose window cannot show did not end"
kam_expect_eq "exit code of a game whose window cannot show" 1 "$KAM_EXIT"
kam_expect_eq "lines it wrote" 1 "$(wc -l <"$blind_err")"
grep -q '^kamorin: cannot show the window on the wayland display' "$blind_err" ||
    kam_fail "the line does not say the window cannot show: $(cat "$blind_err")"
echo "test_wayland: box, title, Return, a move and the quit button through weston; the title bar closes and minimises; an unshowable window ends with 1"
