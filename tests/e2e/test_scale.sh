#!/usr/bin/env bash
# The game shown larger: at --scale 2 the window is 1280 x 1440 and shows exactly the 640 x 720
# frame of --scale 1 with every pixel doubled; clicks at scaled positions start a game and move
# the piece under the pointer; with no option the desktop's Xft.dpi or GDK_SCALE decides; F11
# under a window manager goes fullscreen at the largest scale that fits, with black bars around
# the picture, and back.
# shellcheck source=tests/e2e/lib.sh disable=SC2154  # NAME_pid comes from kam_spawn
source "$(dirname "$0")/lib.sh"

BUILD=$(cd "${1:?usage: test_scale.sh BUILD_DIR}" && pwd) || exit 1
GAME="$BUILD/kamorin"
DATA="$BUILD/data"
[[ -x "$GAME" ]] || kam_fail "$GAME is not built"
[[ -f "$DATA/rtitle.mmm" ]] || kam_fail "$DATA holds no pictures (the kamorin_data target makes them)"
kam_use_build "$BUILD"

# The board: pieces of 144 x 180 from x 64 of the client area (the game's pixels).
CELL_W=144
CELL_H=180
BOARD_X=64

start_game() {
    local name=$1
    shift
    pushd "$DATA" >/dev/null || kam_fail "no $DATA"
    kam_spawn "$name" env SDL_AUDIODRIVER=dummy "$GAME" "$@"
    popd >/dev/null || true
}

# The largest value of a rectangle of a screenshot: 0 when it is all black.
maxima() {
    convert "$1" -crop "$2" +repage -format '%[fx:maxima]' info:-
}

# Waits until the quit button of the title screen (x 150-198, y 500-564) is drawn, at a scale.
wait_title_screen() {
    local x=$1 y=$2 scale=$3 deadline=$((SECONDS + 20)) shot="$KAM_TMP/wait.png"
    while :; do
        kam_screenshot "$shot"
        [[ "$(maxima "$shot" "$((49 * scale))x$((65 * scale))+$((x + 150 * scale))+$((y + 500 * scale))")" != 0 ]] && return 0
        ((SECONDS >= deadline)) && return 1
        sleep 0.2
    done
}

# Screenshots the client area into FILE until two in a row agree (the box's damage repaired).
steady_client_shot() {
    local file=$1 x=$2 y=$3 w=$4 h=$5 deadline=$((SECONDS + 20)) previous="$KAM_TMP/previous.png"
    kam_screenshot "$KAM_TMP/screen.png"
    convert "$KAM_TMP/screen.png" -crop "${w}x${h}+${x}+${y}" +repage "$previous"
    while :; do
        sleep 0.2
        kam_screenshot "$KAM_TMP/screen.png"
        convert "$KAM_TMP/screen.png" -crop "${w}x${h}+${x}+${y}" +repage "$file"
        [[ "$(compare -metric AE "$file" "$previous" null: 2>&1)" == 0 ]] && return 0
        ((SECONDS >= deadline)) && return 1
        cp "$file" "$previous"
    done
}

# Starts game NAME at --scale SCALE, checks its client size, dismisses the refresh-rate message
# and shoots its settled title screen into FILE; wid is then its window, SX SY its client area.
title_at_scale() {
    local name=$1 scale=$2 file=$3 pid_var="${1}_pid" w h
    start_game "$name" --scale "$scale"
    wid=$(kam_find_window Kamorin 20 "${!pid_var}") || kam_fail "no game window at --scale $scale"
    read -r SX SY w h <<<"$(kam_window_geometry "$wid")"
    kam_expect_eq "client size at --scale $scale" "$((640 * scale)) $((720 * scale))" "$w $h"
    kam_dismiss_boxes "$name" 1 || kam_fail "the refresh-rate message did not come or would not go away"
    wait_title_screen "$SX" "$SY" "$scale" || kam_fail "the title screen was not drawn at --scale $scale"
    steady_client_shot "$file" "$SX" "$SY" "$w" "$h" || kam_fail "the title screen did not settle at --scale $scale"
}

# ---- --scale 1 and --scale 2 of the same title screen --------------------------------------------
kam_start_xvfb 24 2560x1600

title_at_scale one 1 "$KAM_TMP/one.png"
kill -TERM "$one_pid"
kam_wait_exit "$one_pid" 20 || kam_fail "the game at --scale 1 did not end on SIGTERM"

title_at_scale two 2 "$KAM_TMP/two.png"
X2=$SX Y2=$SY
convert "$KAM_TMP/one.png" -sample 200% "$KAM_TMP/one-doubled.png"
differing=$(compare -metric AE "$KAM_TMP/two.png" "$KAM_TMP/one-doubled.png" null: 2>&1)
kam_expect_eq "pixels of --scale 2 that differ from --scale 1 pixel-doubled" 0 "$differing"

# ---- clicks at scaled positions ---------------------------------------------------------------------
# (290, 140) is on the second thumbnail; unscaled, (580, 280) would be on nothing.
kam_click $((X2 + 580)) $((Y2 + 280))
deadline=$((SECONDS + 20))
while read -r X2 Y2 _ _ <<<"$(kam_window_geometry "$wid")"; [[ "$X2" != 100 ]]; do
    ((SECONDS < deadline)) || kam_fail "a click on the scaled second thumbnail started no game"
    sleep 0.1
done

# The cell (c, r) of the board, in screen pixels at scale 2, as a crop geometry.
cell() {
    echo "$((CELL_W * 2))x$((CELL_H * 2))+$((X2 + (BOARD_X + $1 * CELL_W) * 2))+$((Y2 + $2 * CELL_H * 2))"
}
# The gap is the one black cell; its neighbour on the board is the piece to move.
find_gap() {
    local shot=$1 c r
    for c in 0 1 2 3; do
        for r in 0 1 2 3; do
            [[ "$(maxima "$shot" "$(cell "$c" "$r")")" == 0 ]] && { echo "$c $r"; return 0; }
        done
    done
    return 1
}
deadline=$((SECONDS + 20))
while :; do
    kam_screenshot "$KAM_TMP/board.png"
    gap=$(find_gap "$KAM_TMP/board.png") && break
    ((SECONDS < deadline)) || kam_fail "no gap on the board at --scale 2"
    sleep 0.2
done
read -r GC GR <<<"$gap"
if ((GC > 0)); then PC=$((GC - 1)) PR=$GR; else PC=$((GC + 1)) PR=$GR; fi
convert "$KAM_TMP/board.png" -crop "$(cell "$PC" "$PR")" +repage "$KAM_TMP/piece.png"
kam_click $((X2 + (BOARD_X + PC * CELL_W + CELL_W / 2) * 2)) $((Y2 + (PR * CELL_H + CELL_H / 2) * 2))
deadline=$((SECONDS + 20))
while :; do
    kam_screenshot "$KAM_TMP/moved.png"
    [[ "$(maxima "$KAM_TMP/moved.png" "$(cell "$PC" "$PR")")" == 0 ]] && break
    ((SECONDS < deadline)) || kam_fail "the piece at ($PC, $PR) next to the gap ($GC, $GR) did not move on a scaled click"
    sleep 0.2
done
convert "$KAM_TMP/moved.png" -crop "$(cell "$GC" "$GR")" +repage "$KAM_TMP/arrived.png"
kam_expect_eq "pixels of the moved piece that differ from where it was" 0 \
    "$(compare -metric AE "$KAM_TMP/arrived.png" "$KAM_TMP/piece.png" null: 2>&1)"
kill -TERM "$two_pid"
kam_wait_exit "$two_pid" 20 || kam_fail "the game at --scale 2 did not end on SIGTERM"

# ---- the desktop's scale: Xft.dpi of 192 in the resource database, or GDK_SCALE, gives 2 -----------
xprop -root -format RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.dpi:\t192\n')"
desktop_case() {
    local name=$1 expected=$2
    shift 2
    pushd "$DATA" >/dev/null || kam_fail "no $DATA"
    kam_spawn "$name" env SDL_AUDIODRIVER=dummy "$@"
    popd >/dev/null || true
    local pid_var="${name}_pid" w
    w=$(kam_find_window Kamorin 20 "${!pid_var}") || kam_fail "no game window for $name"
    read -r _ _ W H <<<"$(kam_window_geometry "$w")"
    kam_expect_eq "client size with $name" "$expected" "$W $H"
    kill -TERM "${!pid_var}"
    kam_wait_exit "${!pid_var}" 20 || kam_fail "the game with $name did not end on SIGTERM"
}
desktop_case xft192 "1280 1440" "$GAME"
desktop_case xft192_scale1 "640 720" "$GAME" --scale 1
xprop -root -remove RESOURCE_MANAGER
desktop_case gdk2 "1280 1440" GDK_SCALE=2 "$GAME"
desktop_case plain "640 720" "$GAME"

# ---- F11 under a window manager: fullscreen at the largest scale that fits, and back ---------------
# A 2560 x 1600 screen holds the 640 x 720 picture twice over: 1280 x 800 of the game's pixels,
# the picture between bars of 320 on the left and right and 40 above and below.
kam_start_wm
start_game full --scale 1
wid=$(kam_find_window Kamorin 20 "$full_pid") || kam_fail "no game window under openbox"
kam_dismiss_boxes full 1 || kam_fail "the refresh-rate message did not come or would not go away"
read -r FX FY _ _ <<<"$(kam_window_geometry "$wid")"
wait_title_screen "$FX" "$FY" 1 || kam_fail "the title screen was not drawn under openbox"
xdotool windowactivate --sync "$wid" key F11
deadline=$((SECONDS + 20))
while read -r FX FY FW FH <<<"$(kam_window_geometry "$wid")"; [[ "$FW $FH" != "2560 1600" ]]; do
    ((SECONDS < deadline)) || kam_fail "F11 did not make the window fullscreen ($FW x $FH)"
    sleep 0.1
done
steady_client_shot "$KAM_TMP/full.png" "$FX" "$FY" 2560 1600 || kam_fail "the fullscreen picture did not settle"
convert "$KAM_TMP/full.png" -crop 1280x1440+640+80 +repage "$KAM_TMP/full-picture.png"
kam_expect_eq "pixels of the fullscreen picture that differ from the title pixel-doubled" 0 \
    "$(compare -metric AE "$KAM_TMP/full-picture.png" "$KAM_TMP/one-doubled.png" null: 2>&1)"
for bar in 640x1600+0+0 640x1600+1920+0 2560x80+0+0 2560x80+0+1520; do
    kam_expect_eq "the bar $bar is black" 0 "$(maxima "$KAM_TMP/full.png" "$bar")"
done
xdotool key --window "$wid" F11
deadline=$((SECONDS + 20))
while read -r _ _ FW FH <<<"$(kam_window_geometry "$wid")"; [[ "$FW $FH" != "640 720" ]]; do
    ((SECONDS < deadline)) || kam_fail "F11 again did not bring the 640 x 720 window back ($FW x $FH)"
    sleep 0.1
done
kill -TERM "$full_pid"
kam_wait_exit "$full_pid" 20 || kam_fail "the game under openbox did not end on SIGTERM"
kam_expect_eq "exit code after SIGTERM" 0 "$KAM_EXIT"
echo "test_scale: --scale 2 is --scale 1 pixel-doubled, scaled clicks move the right piece, F11 fills the screen at scale 2"
