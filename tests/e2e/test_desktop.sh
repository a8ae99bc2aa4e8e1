#!/usr/bin/env bash
# The game on X desktops: --scale 3 on a 1280 x 1024 screen is lowered to a window that fits, with
# one line saying so; a box at --scale 2 is the box of --scale 1 pixel-doubled, over a window still
# black; a Japanese box title is COMPOUND_TEXT in WM_NAME and UTF-8 in _NET_WM_NAME; under openbox
# a box offers close and no maximise and will not stay minimised; with --normal-window another
# window can be raised over the game, and a window moved aside stays there when a game starts; a
# window that would reach past the screen's edge is kept on it, after F11 and back too.
# shellcheck source=tests/e2e/lib.sh disable=SC2154  # NAME_pid and NAME_err come from kam_spawn
source "$(dirname "$0")/lib.sh"

BUILD=$(cd "${1:?usage: test_desktop.sh BUILD_DIR}" && pwd) || exit 1
GAME="$BUILD/kamorin"
DATA="$BUILD/data"
[[ -x "$GAME" ]] || kam_fail "$GAME is not built"
[[ -f "$DATA/rtitle.mmm" ]] || kam_fail "$DATA holds no pictures (the kamorin_data target makes them)"
kam_use_build "$BUILD"
kam_require wmctrl xlogo compare

start_game() {
    local name=$1
    shift
    pushd "$DATA" >/dev/null || kam_fail "no $DATA"
    kam_spawn "$name" env "$@"
    popd >/dev/null || true
}

maxima() { convert "$1" -crop "$2" +repage -format '%[fx:maxima]' info:-; }

stop_game() {
    local pid_var="${1}_pid"
    kill -TERM "${!pid_var}"
    kam_wait_exit "${!pid_var}" 20 || kam_fail "$1 did not end on SIGTERM"
}

# ---- --scale 3 on 1280 x 1024: scale 1 and one line; the Japanese title of the sound box -------
kam_start_xvfb 24 1280x1024
start_game big SDL_AUDIODRIVER=no-such-driver "$GAME" --scale 3
wid=$(kam_find_window Kamorin 20 "$big_pid") || kam_fail "no game window at --scale 3"
read -r _ _ W H <<<"$(kam_window_geometry "$wid")"
kam_expect_eq "client size at --scale 3 on 1280 x 1024" "640 720" "$W $H"
kam_expect_eq "the line about the scale" "kamorin: --scale 3 does not fit the screen (1280 x 1024): scale 1 instead" \
    "$(grep -v '^message box' "$big_err")"
# Two boxes: no sound device, titled with the default Japanese title, and no refresh rate.
sound_box_seen=0
for _ in 1 2; do
    kam_next_box big || kam_fail "a start-up box did not come"
    if [[ "$KAM_BOX_TITLE" == "エラー" ]]; then
        kam_expect_eq "WM_NAME of the box titled エラー" 'WM_NAME(COMPOUND_TEXT) = "エラー"' \
            "$(LC_ALL=C.UTF-8 xprop -id "$KAM_BOX_WID" WM_NAME)"
        kam_expect_eq "_NET_WM_NAME of the box titled エラー" '_NET_WM_NAME(UTF8_STRING) = "エラー"' \
            "$(LC_ALL=C.UTF-8 xprop -id "$KAM_BOX_WID" _NET_WM_NAME)"
        sound_box_seen=1
    fi
    kam_close_box big || kam_fail "a start-up box would not close"
done
kam_expect_eq "the no-sound box was among them" 1 "$sound_box_seen"
stop_game big
kam_stop_server

# ---- the refresh-rate box at --scale 1 and 2, over a black window --------------------------------
kam_start_xvfb 24 2560x1600
box_at_scale() {
    local name=$1 scale=$2 file=$3 pid_var="${1}_pid" game bx by bw bh gx gy gw gh shot="$KAM_TMP/box-screen.png"
    start_game "$name" SDL_AUDIODRIVER=dummy "$GAME" --scale "$scale"
    game=$(kam_find_window Kamorin 20 "${!pid_var}") || kam_fail "no game window at --scale $scale"
    kam_next_box "$name" || kam_fail "no refresh-rate box at --scale $scale"
    read -r gx gy gw gh <<<"$(kam_window_geometry "$game")"
    # Drawn when its button's blue frame is there; then two equal shots in a row.
    local deadline=$((SECONDS + 20)) previous="$KAM_TMP/box-previous.png"
    rm -f "$previous"
    while :; do
        read -r bx by bw bh <<<"$(kam_window_geometry "$KAM_BOX_WID")"
        kam_screenshot "$shot"
        convert "$shot" -crop "${bw}x$bh+$bx+$by" +repage "$file"
        if [[ "$(convert "$file" -fill black +opaque 'rgb(0,120,215)' -format '%[fx:maxima]' info:-)" != 0 ]]; then
            [[ -f "$previous" && "$(compare -metric AE "$file" "$previous" null: 2>&1)" == 0 ]] && break
            cp "$file" "$previous"
        fi
        if ((SECONDS >= deadline)); then
            [[ -n "${KAMORIN_E2E_SHOTS:-}" ]] && cp "$shot" "$KAMORIN_E2E_SHOTS/desktop-failed.png"
            kam_fail "the box at --scale $scale ($bw x $bh at $bx, $by) was not drawn"
        fi
        sleep 0.2
    done
    # Behind the box, the game window has shown nothing but black.
    convert "$shot" -fill black -draw "rectangle $bx,$by $((bx + bw - 1)),$((by + bh - 1))" "$KAM_TMP/behind.png"
    kam_expect_eq "pixels of the window behind the box at --scale $scale that are not black" 0 \
        "$(maxima "$KAM_TMP/behind.png" "${gw}x$gh+$gx+$gy")"
    BOX_SIZE="$bw $bh"
    kam_close_box "$name" || kam_fail "the box at --scale $scale would not close"
    stop_game "$name"
}
box_at_scale one 1 "$KAM_TMP/box1.png"
SIZE1=$BOX_SIZE
box_at_scale two 2 "$KAM_TMP/box2.png"
read -r w1 h1 <<<"$SIZE1"
kam_expect_eq "the box's size at --scale 2" "$((w1 * 2)) $((h1 * 2))" "$BOX_SIZE"
convert "$KAM_TMP/box1.png" -sample 200% "$KAM_TMP/box1-doubled.png"
kam_expect_eq "pixels of the box at --scale 2 that differ from the box at 1 pixel-doubled" 0 \
    "$(compare -metric AE "$KAM_TMP/box2.png" "$KAM_TMP/box1-doubled.png" null: 2>&1)"
kam_stop_server

# ---- openbox: the box's frame, and --normal-window -----------------------------------------------
kam_start_xvfb 24 1280x1024
kam_start_wm
start_game plain SDL_AUDIODRIVER=dummy "$GAME"
plain=$(kam_find_window Kamorin 20 "$plain_pid") || kam_fail "no game window under openbox"
kam_next_box plain || kam_fail "no refresh-rate box under openbox"
actions=$(xprop -id "$KAM_BOX_WID" _NET_WM_ALLOWED_ACTIONS)
[[ "$actions" == *_NET_WM_ACTION_CLOSE* ]] || kam_fail "the box cannot be closed: $actions"
[[ "$actions" == *MAXIMIZE* ]] && kam_fail "the box can be maximised: $actions"
kam_expect_eq "the box's Motif hints (functions: move, close)" '_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x24, 0x1a, 0x0, 0x0' \
    "$(xprop -id "$KAM_BOX_WID" _MOTIF_WM_HINTS)"
# openbox offers minimise for every window: the box comes back.
xdotool windowminimize "$KAM_BOX_WID"
deadline=$((SECONDS + 20))
while xprop -id "$KAM_BOX_WID" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN || ! kam_is_viewable "$KAM_BOX_WID"; do
    ((SECONDS < deadline)) || kam_fail "a minimised box did not come back"
    sleep 0.1
done
kam_close_box plain || kam_fail "the box under openbox would not close after its minimise"
[[ "$(xprop -id "$plain" _NET_WM_STATE)" == *_NET_WM_STATE_ABOVE* ]] || kam_fail "without --normal-window the game is not kept above"
stop_game plain

start_game ordinary SDL_AUDIODRIVER=dummy "$GAME" --normal-window
game=$(kam_find_window Kamorin 20 "$ordinary_pid") || kam_fail "no game window with --normal-window"
kam_dismiss_boxes ordinary 1 || kam_fail "the refresh-rate box with --normal-window did not come or go"
[[ "$(xprop -id "$game" _NET_WM_STATE)" == *_NET_WM_STATE_ABOVE* ]] && kam_fail "with --normal-window the game is kept above"
kam_spawn logo xlogo -geometry 300x300+200+200
logo=$(kam_find_window xlogo 20 "") || kam_fail "no xlogo window"
# "FIRST" when the first window is lower in openbox's stacking order than the second.
lower_of() {
    local stack first second
    stack=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
    first=$(printf '%d' "$1")
    second=$(printf '%d' "$2")
    local i=0 at1=-1 at2=-1 id
    for id in $stack; do
        [[ "$(printf '%d' "$id")" == "$first" ]] && at1=$i
        [[ "$(printf '%d' "$id")" == "$second" ]] && at2=$i
        i=$((i + 1))
    done
    ((at1 >= 0 && at2 >= 0 && at1 < at2))
}
wait_lower() {
    local deadline=$((SECONDS + 20))
    until lower_of "$1" "$2"; do
        ((SECONDS < deadline)) || kam_fail "$3: stacking $(xprop -root _NET_CLIENT_LIST_STACKING)"
        sleep 0.1
    done
}
wmctrl -i -a "$game"
wait_lower "$logo" "$game" "the game did not come over xlogo"
wmctrl -i -a "$logo"
wait_lower "$game" "$logo" "xlogo could not be raised over the game with --normal-window"

# Moved aside, the window stays there when a game starts and when it goes back to the title.
read -r X0 Y0 _ _ <<<"$(kam_window_geometry "$game")"
wmctrl -i -r "$game" -e 0,400,150,-1,-1
deadline=$((SECONDS + 20))
while read -r X Y _ _ <<<"$(kam_window_geometry "$game")"; [[ "$X $Y" == "$X0 $Y0" ]]; do
    ((SECONDS < deadline)) || kam_fail "wmctrl did not move the game window"
    sleep 0.1
done
kam_note "moved from ($X0, $Y0) to ($X, $Y)"
wmctrl -i -a "$game"
wait_lower "$logo" "$game" "the moved game did not come over xlogo"
# The board of a new game is as large as the title: it is there when the panel's return button
# (client x 8-56, y 128-320, black on the title) is drawn.
# The place is read again once the window manager has settled it, and the click goes to the middle
# of the thumbnail (client 250-346 x 100-220), so a last adjustment of the frame cannot move it off.
read -r X Y _ _ <<<"$(kam_window_geometry "$game")"
kam_click $((X + 298)) $((Y + 160))
deadline=$((SECONDS + 20))
resent=0
while kam_screenshot "$KAM_TMP/board.png"; [[ "$(maxima "$KAM_TMP/board.png" "48x192+$((X + 8))+$((Y + 128))")" == 0 ]]; do
    ((SECONDS < deadline)) || kam_fail "a click on the second thumbnail started no game"
    # A release that reached the window manager's raise instead of the game is sent once more;
    # this part checks the window's place, the clicks themselves are checked elsewhere.
    if ((resent == 0 && SECONDS + 12 > deadline)); then
        kam_note "no game 8 s after the click: clicking again"
        kam_click $((X + 298)) $((Y + 160))
        resent=1
    fi
    sleep 0.2
done
read -r NX NY _ _ <<<"$(kam_window_geometry "$game")"
kam_expect_eq "the client area's place after a new game" "$X $Y" "$NX $NY"
stop_game ordinary
kam_stop_server

# ---- a window that would reach past the screen's edge at (100, 0) is kept on the screen ---------
# At --scale 2 the client area is 1280 x 1440: on a screen 1300 wide, the placement at (100, 0)
# that a new game makes would put 80 of its columns off the right edge. (No window manager here:
# nothing but the game keeps the window where it is put.) F11 and back keep it on the screen too.
kam_start_xvfb 24 1300x1500
on_screen() {
    local x y w h
    read -r x y w h <<<"$(kam_window_geometry "$wide")"
    ((w == 1280 && h == 1440 && x >= 0 && y >= 0 && x + w <= 1300 && y + h <= 1500 && x + y > 0))
}
wait_on_screen() {
    local deadline=$((SECONDS + 20))
    until on_screen; do
        ((SECONDS < deadline)) || kam_fail "$1: the client area is at $(kam_window_geometry "$wide") on a 1300 x 1500 screen"
        sleep 0.1
    done
}
start_game wide SDL_AUDIODRIVER=dummy "$GAME" --scale 2
wide=$(kam_find_window Kamorin 20 "$wide_pid") || kam_fail "no game window at --scale 2 on 1300 x 1500"
kam_dismiss_boxes wide 1 || kam_fail "the refresh-rate box at --scale 2 did not come or go"
# The title is drawn when its quit button (x 150-198, y 500-564, doubled) is.
read -r X Y _ _ <<<"$(kam_window_geometry "$wide")"
deadline=$((SECONDS + 20))
while kam_screenshot "$KAM_TMP/wide.png"; [[ "$(maxima "$KAM_TMP/wide.png" "96x128+$((X + 300))+$((Y + 1000))")" == 0 ]]; do
    ((SECONDS < deadline)) || kam_fail "the title at --scale 2 was not drawn"
    sleep 0.2
done
# The window has not been placed yet (it is where it was made, at (0, 0)); a new game places it.
kam_click $((X + 520)) $((Y + 220))
wait_on_screen "placed by a new game at --scale 2"
stop_game wide
kam_start_wm
start_game full SDL_AUDIODRIVER=dummy "$GAME" --scale 2
wide=$(kam_find_window Kamorin 20 "$full_pid") || kam_fail "no game window at --scale 2 under openbox"
kam_dismiss_boxes full 1 || kam_fail "the refresh-rate box at --scale 2 under openbox did not come or go"
xdotool windowactivate --sync "$wide" key F11
deadline=$((SECONDS + 20))
while read -r _ _ FW FH <<<"$(kam_window_geometry "$wide")"; [[ "$FW $FH" != "1300 1500" ]]; do
    ((SECONDS < deadline)) || kam_fail "F11 did not make the window fullscreen ($FW x $FH)"
    sleep 0.1
done
xdotool key --window "$wide" F11
wait_on_screen "back from fullscreen"
stop_game full
echo "test_desktop: --scale fits the screen, boxes follow the scale and name themselves in X's encoding, --normal-window is an ordinary window"
