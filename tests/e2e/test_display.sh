#!/usr/bin/env bash
# The display on real X servers (Xvfb at depths 24 and 16): a display-format surface copied onto
# the primary surface, and a picture drawn into the work surface and presented, appear in
# screenshots with exactly the expected pixels (5-6-5 at depth 16), centred between black bars in
# a larger client area. Xvfb reports no refresh rate, so the first frame shows the refresh-rate
# message: the script checks its text and title and dismisses it. On an Xorg server with the dummy
# driver (a reported 60 Hz, the path a desktop takes) the first frame shows no message.
set -euo pipefail
build=${1:?usage: test_display.sh BUILD_FOLDER}
probe="$build/probe_display"
source "$(dirname "$0")/lib.sh"
kam_use_build "$build"

# Checks one screen pixel against 8-bit red, green and blue; at depth 16 against their 5-6-5 bits.
expect_pixel() {  # shot depth x y r g b
  local r g b pixel
  pixel=$(kam_pixel "$1" "$3" "$4")
  read -r r g b <<<"$pixel"
  if [[ $2 == 16 ]]; then
    (( (r >> 3) == ($5 >> 3) && (g >> 2) == ($6 >> 2) && (b >> 3) == ($7 >> 3) )) && return 0
  else
    (( r == $5 && g == $6 && b == $7 )) && return 0
  fi
  kam_fail "depth $2, pixel ($3, $4) is $r,$g,$b instead of $5,$6,$7"
}

# Asks the probe to close and expects it to end cleanly.
stop_probe() {  # pid output
  kill -TERM "$1"
  kam_wait_exit "$1" 20 || kam_fail "the probe did not end after a close request"
  kam_expect_eq "the probe's exit code" 0 "$KAM_EXIT"
  kam_wait_line "$2" '^exit 0$' 1 || kam_fail "the probe did not end cleanly"
}

# The engine's box on the first frame: no title, the refresh-rate text; dismissed with Return.
dismiss_refresh_message() {  # name output
  local expected line names
  kam_wait_line "$2" '^box ' 20 || kam_fail "no message box on the first frame"
  expected=$(printf '画面のリフレッシュレートを60Hz以上に設定して下さい！' | iconv -f UTF-8 -t CP932 | od -An -tx1 | tr -d ' \n')
  line=$(grep -m1 '^box ' "$2")
  kam_expect_eq "the first frame's message (Shift-JIS text, no title)" "box $expected -" "$line"
  kam_next_box "$1" || kam_fail "the message box window did not appear"
  kam_expect_eq "the box's title" "" "$KAM_BOX_TITLE"
  # An empty title: no name of the box's window holds a character (xprop prints "= " or '= ""').
  names=$(xprop -id "$KAM_BOX_WID" WM_NAME _NET_WM_NAME)
  grep -Eq '= "[^"]' <<<"$names" && kam_fail "the box has a title: $names"
  grep -q '^ready$' "$2" && kam_fail "the present went on before the box was closed"
  kam_close_box "$1" || kam_fail "the message box did not close on Return"
  kam_wait_line "$2" '^ready$' 20 || kam_fail "the present did not finish after the box was closed"
  kam_expect_boxes "$1" 1
  kam_expect_eq "message boxes on the first frame" 1 "$(grep -c '^box ' "$2")"
}

# The test picture presented into a 640 x 720 client area: every quadrant and the border exact.
expect_picture_at() {  # shot depth left top
  local s=$1 d=$2 x=$3 y=$4
  expect_pixel "$s" "$d" "$x" "$y" 255 255 255
  expect_pixel "$s" "$d" $((x + 639)) $((y + 719)) 255 255 255
  expect_pixel "$s" "$d" $((x + 639)) "$y" 255 255 255
  expect_pixel "$s" "$d" "$x" $((y + 719)) 255 255 255
  expect_pixel "$s" "$d" $((x + 1)) $((y + 1)) 255 0 0
  expect_pixel "$s" "$d" $((x + 319)) $((y + 359)) 255 0 0
  expect_pixel "$s" "$d" $((x + 320)) $((y + 1)) 0 255 0
  expect_pixel "$s" "$d" $((x + 638)) $((y + 359)) 0 255 0
  expect_pixel "$s" "$d" $((x + 1)) $((y + 360)) 0 0 255
  expect_pixel "$s" "$d" $((x + 319)) $((y + 718)) 0 0 255
  expect_pixel "$s" "$d" $((x + 320)) $((y + 360)) 18 52 86
  expect_pixel "$s" "$d" $((x + 638)) $((y + 718)) 18 52 86
}

for depth in 24 16; do
  kam_start_xvfb "$depth"
  bits=32
  [[ $depth == 16 ]] && bits=16

  # A display-format surface of four colour bands copied onto the primary surface at (16, 16).
  kam_spawn surface "$probe" surface 640 720
  kam_wait_line "$surface_out" '^ready$' 20 || kam_fail "surface probe at depth $depth"
  kam_wait_line "$surface_out" "^mode 1280 1024 $bits 0$" 1 || kam_fail "unexpected display mode"
  grep -q '^box ' "$surface_out" && kam_fail "a message box without a frame"
  shot="$KAM_TMP/surface-$depth.png"
  kam_screenshot "$shot"
  for x in 16 47 79; do
    expect_pixel "$shot" "$depth" "$x" 16 255 0 0
    expect_pixel "$shot" "$depth" "$x" 27 255 0 0
    expect_pixel "$shot" "$depth" "$x" 28 0 255 0
    expect_pixel "$shot" "$depth" "$x" 39 0 255 0
    expect_pixel "$shot" "$depth" "$x" 40 0 0 255
    expect_pixel "$shot" "$depth" "$x" 51 0 0 255
    expect_pixel "$shot" "$depth" "$x" 52 18 52 86
    expect_pixel "$shot" "$depth" "$x" 63 18 52 86
  done
  stop_probe "$surface_pid" "$surface_out"

  # A client area of 640 x 720: exactly the picture, nothing else.
  kam_spawn exact "$probe" present 640 720
  dismiss_refresh_message exact "$exact_out"
  shot="$KAM_TMP/exact-$depth.png"
  kam_screenshot "$shot"
  expect_picture_at "$shot" "$depth" 0 0
  stop_probe "$exact_pid" "$exact_out"

  # A client area of 700 x 800: the picture at (30, 40) between black bars of 30 and 40 pixels.
  kam_spawn larger "$probe" present 700 800
  dismiss_refresh_message larger "$larger_out"
  shot="$KAM_TMP/larger-$depth.png"
  kam_screenshot "$shot"
  for point in "0 0" "29 400" "670 400" "699 799" "350 0" "350 39" "350 760" "350 799" "29 39" "670 760"; do
    # shellcheck disable=SC2086
    expect_pixel "$shot" "$depth" $point 0 0 0
  done
  expect_picture_at "$shot" "$depth" 30 40
  stop_probe "$larger_pid" "$larger_out"
  kam_stop_server
done

# A server that reports 60 Hz: the same frame, and no message on it.
if kam_start_xorg_dummy; then
  kam_spawn sixty "$probe" present 640 720
  kam_wait_line "$sixty_out" '^ready$' 20 || kam_fail "present at 60 Hz"
  kam_wait_line "$sixty_out" '^mode 1280 1024 32 60$' 1 || kam_fail "the dummy server's mode"
  grep -q '^box ' "$sixty_out" && kam_fail "a message box at 60 Hz"
  shot="$KAM_TMP/sixty.png"
  kam_screenshot "$shot"
  expect_picture_at "$shot" 24 0 0
  stop_probe "$sixty_pid" "$sixty_out"
  kam_note "at 60 Hz the first frame is shown without a message"
else
  kam_note "no Xorg dummy server here: the 60 Hz check is left out"
fi
kam_note "surfaces and presented frames exact at depths 24 and 16; refresh-rate message checked and dismissed"
