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
work=$(mktemp -d)
server=""
running=""

cleanup() {
  [[ -n "$running" ]] && kill -KILL "$running" 2>/dev/null || true
  [[ -n "$server" ]] && kill "$server" 2>/dev/null || true
  [[ -n "$server" ]] && wait "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "test_display: $*" >&2
  exit 1
}

# An X server of its own on a free display; a white root tells black bars from the background.
start_server() {
  local depth=$1
  [[ -n "$server" ]] && { kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; }
  : >"$work/displayfd"
  Xvfb -displayfd 3 -screen 0 "1280x1024x$depth" -wr -nolisten tcp 3>"$work/displayfd" 2>"$work/xvfb.log" &
  server=$!
  for _ in $(seq 100); do
    [[ -s "$work/displayfd" ]] && break
    sleep 0.05
  done
  [[ -s "$work/displayfd" ]] || fail "Xvfb did not start at depth $depth"
  export DISPLAY=":$(head -n1 "$work/displayfd")"
}

wait_for_line() {  # file pattern seconds
  for _ in $(seq $(($3 * 20))); do
    grep -q -- "$2" "$1" 2>/dev/null && return 0
    sleep 0.05
  done
  return 1
}

screenshot() {  # file depth
  if [[ $2 == 16 ]]; then import -window root "$1"; else xwd -root -silent | convert xwd:- "png:$1"; fi
}

# Checks one screen pixel against 8-bit red, green and blue; at depth 16 against their 5-6-5 bits.
expect_pixel() {  # shot depth x y r g b
  local hex r g b
  hex=$(convert "$1" -crop "1x1+$3+$4" -depth 8 txt:- | grep -o '#[0-9A-Fa-f]\{6\}' | head -n1)
  r=$((16#${hex:1:2})) g=$((16#${hex:3:2})) b=$((16#${hex:5:2}))
  if [[ $2 == 16 ]]; then
    (( (r >> 3) == ($5 >> 3) && (g >> 2) == ($6 >> 2) && (b >> 3) == ($7 >> 3) )) && return 0
  else
    (( r == $5 && g == $6 && b == $7 )) && return 0
  fi
  fail "depth $2, pixel ($3, $4) is $r,$g,$b instead of $5,$6,$7 (screenshot $1)"
}

# Starts the probe and waits for a line of its output.
start_probe() {  # output mode width height
  "$probe" "$2" "$3" "$4" >"$1" 2>"$1.err" &
  running=$!
}

stop_probe() {  # output
  kill -TERM "$running"
  local code=0
  for _ in $(seq 100); do
    kill -0 "$running" 2>/dev/null || break
    sleep 0.05
  done
  wait "$running" || code=$?
  running=""
  [[ $code == 0 ]] || fail "the probe ended with $code after a close request: $(cat "$1" "$1.err")"
  grep -q '^exit 0$' "$1" || fail "the probe did not end cleanly: $(cat "$1")"
}

# The engine's box: no title, the refresh-rate text; dismissed with Return.
dismiss_refresh_message() {  # output
  wait_for_line "$1" '^box ' 10 || fail "no message box on the first frame: $(cat "$1" "$1.err")"
  local expected line box=""
  expected=$(printf '画面のリフレッシュレートを60Hz以上に設定して下さい！' | iconv -f UTF-8 -t CP932 | od -An -tx1 | tr -d ' \n')
  line=$(grep -m1 '^box ' "$1")
  [[ "$line" == "box $expected -" ]] || fail "the first frame's message is '$line', not the refresh-rate text without a title"
  [[ $(grep -c '^box ' "$1") == 1 ]] || fail "more than one message box: $(grep '^box ' "$1")"
  for _ in $(seq 100); do
    box=$(xwininfo -root -tree | awk '/^ +0x[0-9a-f]+ \(has no name\)/ {print $1; exit}')
    [[ -n "$box" ]] && break
    sleep 0.05
  done
  [[ -n "$box" ]] || fail "the message box window did not appear"
  grep -q '^ready$' "$1" && fail "the present went on before the box was closed"
  xdotool key --window "$box" Return
  wait_for_line "$1" '^ready$' 10 || fail "the present did not finish after the box was closed: $(cat "$1")"
}

for depth in 24 16; do
  start_server "$depth"

  # A display-format surface of four colour bands copied onto the primary surface at (16, 16).
  out="$work/surface-$depth.out"
  start_probe "$out" surface 640 720
  wait_for_line "$out" '^ready$' 10 || fail "surface probe at depth $depth: $(cat "$out" "$out.err")"
  bits=32
  [[ $depth == 16 ]] && bits=16
  grep -q "^mode 1280 1024 $bits 0$" "$out" || fail "unexpected display mode: $(head -n1 "$out")"
  grep -q '^box ' "$out" && fail "a message box without a frame: $(cat "$out")"
  shot="$work/surface-$depth.png"
  screenshot "$shot" "$depth"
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
  stop_probe "$out"

  # The picture presented into a client area of 640 x 720: exactly the picture, no bars.
  out="$work/exact-$depth.out"
  start_probe "$out" present 640 720
  dismiss_refresh_message "$out"
  shot="$work/exact-$depth.png"
  screenshot "$shot" "$depth"
  expect_pixel "$shot" "$depth" 0 0 255 255 255
  expect_pixel "$shot" "$depth" 639 719 255 255 255
  expect_pixel "$shot" "$depth" 1 1 255 0 0
  expect_pixel "$shot" "$depth" 319 359 255 0 0
  expect_pixel "$shot" "$depth" 320 1 0 255 0
  expect_pixel "$shot" "$depth" 1 360 0 0 255
  expect_pixel "$shot" "$depth" 638 718 18 52 86
  expect_pixel "$shot" "$depth" 640 100 255 255 255  # the root beside the window
  stop_probe "$out"

  # A client area of 700 x 800: the picture at (30, 40) between black bars of 30 and 40 pixels.
  out="$work/larger-$depth.out"
  start_probe "$out" present 700 800
  dismiss_refresh_message "$out"
  shot="$work/larger-$depth.png"
  screenshot "$shot" "$depth"
  for point in "0 0" "29 400" "670 400" "699 799" "350 0" "350 39" "350 760" "350 799" "29 39"; do
    # shellcheck disable=SC2086
    expect_pixel "$shot" "$depth" $point 0 0 0
  done
  expect_pixel "$shot" "$depth" 30 40 255 255 255
  expect_pixel "$shot" "$depth" 669 759 255 255 255
  expect_pixel "$shot" "$depth" 31 41 255 0 0
  expect_pixel "$shot" "$depth" 349 399 255 0 0
  expect_pixel "$shot" "$depth" 350 41 0 255 0
  expect_pixel "$shot" "$depth" 31 400 0 0 255
  expect_pixel "$shot" "$depth" 668 758 18 52 86
  expect_pixel "$shot" "$depth" 700 400 255 255 255  # outside the client area nothing is drawn
  expect_pixel "$shot" "$depth" 350 800 255 255 255
  stop_probe "$out"
done

# A server that reports 60 Hz: the same frame, and no message on it.
dummy_driver=$(ls /usr/lib/xorg/modules/drivers/dummy_drv.so 2>/dev/null || true)
if command -v Xorg >/dev/null && [[ -n "$dummy_driver" ]]; then
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  mkdir -p "$work/xorg.d"
  cat >"$work/xorg.conf" <<'CONF'
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 64000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Modeline "1280x1024_60" 108.00 1280 1328 1440 1688 1024 1025 1028 1066 +hsync +vsync
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "1280x1024_60"
  EndSubSection
EndSection
CONF
  : >"$work/displayfd"
  Xorg -displayfd 3 -noreset -nolisten tcp -config "$work/xorg.conf" -configdir "$work/xorg.d" \
    -logfile "$work/xorg.log" 3>"$work/displayfd" >/dev/null 2>&1 &
  server=$!
  for _ in $(seq 200); do
    [[ -s "$work/displayfd" ]] && break
    sleep 0.05
  done
  [[ -s "$work/displayfd" ]] || fail "the Xorg dummy server did not start"
  export DISPLAY=":$(head -n1 "$work/displayfd")"
  out="$work/sixty.out"
  start_probe "$out" present 640 720
  wait_for_line "$out" '^ready$' 10 || fail "present at 60 Hz: $(cat "$out" "$out.err")"
  grep -q '^mode 1280 1024 32 60$' "$out" || fail "the dummy server's mode: $(head -n1 "$out")"
  grep -q '^box ' "$out" && fail "a message box at 60 Hz: $(grep '^box ' "$out")"
  shot="$work/sixty.png"
  screenshot "$shot" 24
  expect_pixel "$shot" 24 0 0 255 255 255
  expect_pixel "$shot" 24 1 1 255 0 0
  expect_pixel "$shot" 24 320 1 0 255 0
  expect_pixel "$shot" 24 1 360 0 0 255
  expect_pixel "$shot" 24 638 718 18 52 86
  stop_probe "$out"
  echo "test_display: at 60 Hz the first frame is shown without a message"
else
  echo "test_display: no Xorg dummy driver here, the 60 Hz check is left out"
fi
echo "test_display: surfaces and presented frames exact at depths 24 and 16; refresh-rate message shown and dismissed"
