#!/usr/bin/env bash
# The real window backend under real X servers: the window's title, size and place, the move and
# size messages of a placement, painting through the primary surface, message boxes (titles,
# Japanese text, modality), clicks arriving packed in WM_LBUTTONUP, a move by the system, minimise
# and restore, and the close requests (SIGTERM, SIGINT, a window manager's close) ending it with 0.
# shellcheck source=tests/e2e/lib.sh disable=SC2154  # NAME_pid and NAME_out come from kam_spawn
source "$(dirname "$0")/lib.sh"

BUILD=$(cd "${1:?usage: test_window.sh BUILD_DIR}" && pwd) || exit 1
kam_use_build "$BUILD"
PROBE="$BUILD/probe_window"
[[ -x "$PROBE" ]] || kam_fail "$PROBE is not built"

# The lParam of a message for a point: low 16 bits x, high 16 bits y.
packed() { echo $(($1 | ($2 << 16))); }

expect_pixel() {
    local file=$1 x=$2 y=$3 expected=$4 what=$5
    kam_expect_eq "$what at ($x, $y)" "$expected" "$(kam_pixel "$file" "$x" "$y")"
}

expect_painted_at() {
    local shot=$1 x=$2 y=$3 orange=$4
    expect_pixel "$shot" "$x" "$y" "0 0 255" "the client's top-left block"
    expect_pixel "$shot" $((x + 7)) $((y + 7)) "0 0 255" "the client's top-left block"
    expect_pixel "$shot" $((x + 8)) $((y + 8)) "$orange" "the client area"
    expect_pixel "$shot" $((x + 639)) $((y + 719)) "0 255 0" "the client's bottom-right block"
    expect_pixel "$shot" $((x + 632)) $((y + 712)) "0 255 0" "the client's bottom-right block"
    expect_pixel "$shot" $((x + 631)) $((y + 711)) "$orange" "the client area"
}

# ---- Xvfb at depth 24, no window manager ------------------------------------------------------
kam_start_xvfb 24
kam_spawn probe "$PROBE" --boxes

# Three boxes, one after the other: each is known by its place in the probe's sequence, and each
# MessageBox returns only once its own box has closed.
kam_next_box probe || kam_fail "the first message box did not appear"
kam_expect_eq "the first box's title" "Probe" "$KAM_BOX_TITLE"
kam_expect_eq "the first box's text" "Probe says hello" "$KAM_BOX_TEXT"
wid=$(kam_find_window Kamorin 10 "$probe_pid") || kam_fail "no window titled Kamorin"
kam_expect_eq "window geometry (x y width height)" "100 0 640 720" "$(kam_window_geometry "$wid")"
grep -q '^box 1 done' "$probe_out" && kam_fail "MessageBox returned before its box was closed"
kam_close_box probe || kam_fail "the first box did not go away on Return"
kam_wait_line "$probe_out" '^box 1 done' 10 || kam_fail "MessageBox did not return after its box was closed"

kam_next_box probe || kam_fail "the untitled message box did not appear"
kam_expect_eq "the default title of an untitled box" "エラー" "$KAM_BOX_TITLE"
grep -q '^box 2 done' "$probe_out" && kam_fail "the untitled box's MessageBox returned before it was closed"
kam_close_box probe || kam_fail "the untitled box did not go away on Return"
kam_wait_line "$probe_out" '^box 2 done' 10 || kam_fail "MessageBox did not return after the untitled box"

kam_next_box probe || kam_fail "the Japanese message box did not appear"
kam_expect_eq "a Shift-JIS title shown as UTF-8" "ゲーム" "$KAM_BOX_TITLE"
kam_expect_eq "a Shift-JIS text shown as UTF-8" "こんにちは" "$KAM_BOX_TEXT"
kam_close_box probe || kam_fail "the Japanese box did not go away on Return"
kam_wait_line "$probe_out" '^box 3 done' 10 || kam_fail "MessageBox did not return after the Japanese box"
kam_wait_line "$probe_out" '^loop' 10 || kam_fail "the probe did not reach its message loop"
kam_expect_boxes probe 3

grep -q '^mode 1280 1024 32 0$' "$probe_out" || kam_fail "display mode: $(grep '^mode' "$probe_out")"
grep -q '^placed 100 0 640 720$' "$probe_out" || kam_fail "the window record is not at (100, 0) with 640 x 720"

# What the probe painted through the primary surface is on the screen, exactly in the client area.
shot="$KAM_TMP/placed.png"
kam_screenshot "$shot"
expect_painted_at "$shot" 100 0 "255 128 0"
expect_pixel "$shot" 99 0 "0 0 0" "left of the window"
expect_pixel "$shot" 740 719 "0 0 0" "right of the window"
expect_pixel "$shot" 100 720 "0 0 0" "below the window"

# Real clicks: the client coordinates arrive packed in lParam; other buttons send nothing.
kam_click 137 251
kam_wait_line "$probe_out" 'WM_LBUTTONUP 0 [0-9]+ .*x=37 y=251$' 10 || kam_fail "click at client (37, 251) not received"
grep -q "WM_LBUTTONUP 0 $(packed 37 251) " "$probe_out" || kam_fail "click lParam is not x | y << 16"
kam_click 739 719
kam_wait_line "$probe_out" 'WM_LBUTTONUP .*x=639 y=719$' 10 || kam_fail "click at the last client pixel not received"
kam_click 100 0
kam_wait_line "$probe_out" 'WM_LBUTTONUP .*x=0 y=0$' 10 || kam_fail "click at the first client pixel not received"
xdotool mousemove 300 300 click 3
xdotool mousemove 310 310 click 1
kam_wait_line "$probe_out" 'WM_LBUTTONUP .*x=210 y=310$' 10 || kam_fail "click at client (210, 310) not received"
kam_expect_eq "button releases (the right button sends none)" 4 "$(grep -c 'WM_LBUTTONUP' "$probe_out")"

# Placing the window delivered one move and one size message, inside the call, in that order.
# SDL's own events for that placement reached the probe before the clicks above (the server
# keeps their order), so had they been passed on a second time they would be in the output now.
kam_expect_eq "messages inside SetWindowPos" \
    "WM_MOVE 0 $(packed 100 0)|WM_SIZE 0 $(packed 640 720)|" \
    "$(grep 'during-place' "$probe_out" | awk '{printf "%s %s %s|", $2, $3, $4}')"
kam_expect_eq "move messages in all" 1 "$(grep -c '^msg WM_MOVE' "$probe_out")"
kam_expect_eq "size messages in all" 1 "$(grep -c '^msg WM_SIZE' "$probe_out")"

# A move by someone else: one move message with the new place, and painting follows the window.
xdotool windowmove "$wid" 300 40
kam_wait_line "$probe_out" "^msg WM_MOVE 0 $(packed 300 40) iconic=0$" 10 || kam_fail "no WM_MOVE for a move by the system"
kam_wait_line "$probe_out" '^painted 300 40 640 720$' 10 || kam_fail "the probe did not paint after the move"
shot="$KAM_TMP/moved.png"
kam_screenshot "$shot"
expect_painted_at "$shot" 300 40 "255 128 0"
kam_click 305 46
kam_wait_line "$probe_out" 'WM_LBUTTONUP .*x=5 y=6$' 10 || kam_fail "click after the move not in client coordinates"

# A resize by someone else: one size message, and the window surface follows the new size.
xdotool windowsize "$wid" 500 400
kam_wait_line "$probe_out" "^msg WM_SIZE 0 $(packed 500 400) iconic=0$" 10 || kam_fail "no WM_SIZE for a resize by the system"
kam_wait_line "$probe_out" '^painted 300 40 500 400$' 10 || kam_fail "the probe did not paint after the resize"
shot="$KAM_TMP/resized.png"
kam_screenshot "$shot"
expect_pixel "$shot" 300 40 "0 0 255" "the resized client's top-left block"
expect_pixel "$shot" 799 439 "0 255 0" "the resized client's bottom-right block"
expect_pixel "$shot" 792 432 "0 255 0" "the resized client's bottom-right block"
expect_pixel "$shot" 791 431 "255 128 0" "the resized client area"
kam_click 799 439
kam_wait_line "$probe_out" 'WM_LBUTTONUP .*x=499 y=399$' 10 || kam_fail "click at the resized client's last pixel not received"

# SIGTERM is a close request: the window closes, is destroyed, and the program ends with 0.
kill -TERM "$probe_pid"
kam_wait_exit "$probe_pid" 10 || kam_fail "the probe did not end within 10 s of SIGTERM"
kam_expect_eq "exit code after SIGTERM" 0 "$KAM_EXIT"
kam_expect_eq "the end of the run" "msg WM_CLOSE|msg WM_DESTROY|exit 0|" \
    "$(tail -n 3 "$probe_out" | awk '{printf "%s %s|", $1, $2}')"
kam_stop_server

# ---- Xvfb at depth 16: the window surface is 5-6-5; SIGINT closes as well ---------------------
kam_start_xvfb 16
# A script's background jobs start with SIGINT ignored; give the probe the default back.
kam_spawn probe16 env --default-signal=INT "$PROBE"
kam_wait_line "$probe16_out" '^loop' 10 || kam_fail "the probe did not start at depth 16"
grep -q '^mode 1280 1024 16 0$' "$probe16_out" || kam_fail "display mode at depth 16: $(grep '^mode' "$probe16_out")"
wid=$(kam_find_window Kamorin 10 "$probe16_pid") || kam_fail "no window titled Kamorin at depth 16"
kam_expect_eq "window geometry at depth 16" "100 0 640 720" "$(kam_window_geometry "$wid")"
kam_wait_line "$probe16_out" '^painted 100 0 640 720$' 10 || kam_fail "the probe did not paint at depth 16"
shot="$KAM_TMP/depth16.png"
kam_screenshot "$shot"
# Orange (255, 128, 0) is 5-6-5 (31, 32, 0) on this screen: 32 of 63 reads back as 130.
expect_painted_at "$shot" 100 0 "255 130 0"
kill -INT "$probe16_pid"
kam_wait_exit "$probe16_pid" 10 || kam_fail "the probe did not end within 10 s of SIGINT"
kam_expect_eq "exit code after SIGINT" 0 "$KAM_EXIT"
kam_stop_server

# ---- Xvfb with a window manager: where it puts the window, minimise, restore, close button -------
kam_start_xvfb 24
kam_start_wm
kam_spawn probewm "$PROBE" --topmost
kam_wait_line "$probewm_out" '^loop' 10 || kam_fail "the probe did not start under openbox"
wid=$(kam_find_window Kamorin 10 "$probewm_pid") || kam_fail "no window titled Kamorin under openbox"
# The window manager may move the window when it frames it; the window record and the painting
# follow where the client area really is: wait until the probe's last painting is where the client
# area is now.
deadline=$((SECONDS + 20))
while :; do
    read -r wx wy ww wh <<<"$(kam_window_geometry "$wid")"
    [[ "$(grep '^painted' "$probewm_out" | tail -n 1)" == "painted $wx $wy $ww $wh" ]] && break
    ((SECONDS < deadline)) || kam_fail "the probe's painting is not where openbox shows its client area ($wx $wy $ww $wh)"
    sleep 0.1
done
kam_expect_eq "client size under openbox" "640 720" "$ww $wh"
# The probe made itself topmost after placing itself: the window manager keeps it above.
xprop -id "$wid" _NET_WM_STATE | grep -q '_NET_WM_STATE_ABOVE' || kam_fail "topmost window not above: $(xprop -id "$wid" _NET_WM_STATE)"
last_move=$(grep -E '^msg WM_MOVE|^placed' "$probewm_out" | tail -n 1)
if [[ "$last_move" == placed* ]]; then
    kam_expect_eq "the window record's place" "$wx $wy" "$(echo "$last_move" | awk '{print $2, $3}')"
else
    lparam=$(echo "$last_move" | awk '{print $4}')
    kam_expect_eq "the last WM_MOVE's place" "$wx $wy" "$((lparam & 0xFFFF)) $(((lparam >> 16) & 0xFFFF))"
fi
shot="$KAM_TMP/openbox.png"
kam_screenshot "$shot"
expect_painted_at "$shot" "$wx" "$wy" "255 128 0"

xdotool windowminimize "$wid"
kam_wait_line "$probewm_out" "^msg WM_SIZE 1 0 iconic=1$" 10 || kam_fail "no WM_SIZE SIZE_MINIMIZED when minimised"
wmctrl -i -a "$wid"
kam_wait_line "$probewm_out" "^msg WM_SIZE 0 $(packed 640 720) iconic=0$" 10 || kam_fail "no WM_SIZE SIZE_RESTORED when restored"
kam_wait_line "$probewm_out" '^msg WM_ACTIVATE 1 0 iconic=0$' 10 || kam_fail "no WM_ACTIVATE when restored"

kam_wm_close "$wid"
kam_wait_exit "$probewm_pid" 10 || kam_fail "the probe did not end within 10 s of the close request"
kam_expect_eq "exit code after the window manager's close" 0 "$KAM_EXIT"
grep -q '^msg WM_CLOSE' "$probewm_out" || kam_fail "the close request did not arrive as WM_CLOSE"
kam_stop_server

# ---- Xorg with the dummy driver: a display that reports its refresh rate ------------------------
if kam_start_xorg_dummy; then
    kam_spawn probexorg "$PROBE"
    kam_wait_line "$probexorg_out" '^loop' 10 || kam_fail "the probe did not start under Xorg"
    grep -q '^mode 1280 1024 32 60$' "$probexorg_out" || kam_fail "display mode under Xorg: $(grep '^mode' "$probexorg_out")"
    kam_wait_line "$probexorg_out" '^painted 100 0 640 720$' 10 || kam_fail "the probe did not paint under Xorg"
    shot="$KAM_TMP/xorg.png"
    kam_screenshot "$shot"
    expect_painted_at "$shot" 100 0 "255 128 0"
    kill -TERM "$probexorg_pid"
    kam_wait_exit "$probexorg_pid" 10 || kam_fail "the probe did not end under Xorg"
    kam_expect_eq "exit code under Xorg" 0 "$KAM_EXIT"
    kam_stop_server
else
    kam_note "skipped the Xorg dummy server part"
fi

echo "PASS"
