# A screen of exactly the size a benchmark asks for, sourced by the benchmarks after
# tests/e2e/lib.sh:
#
#   bench_start_screen WIDTHxHEIGHT   Xorg with the dummy driver at that size and 60 Hz, depth 24;
#                                     sets DISPLAY; fails the benchmark, saying what it got, unless
#                                     xdpyinfo reports that very size
#
# The dummy driver caps its pixel clock at 300 MHz unless told otherwise and then quietly falls back
# to a smaller mode, so the device gets `DacSpeed 600` and the mode reduced blanking (CVT-RB: 160
# pixels of horizontal blanking, about 460 us of vertical): 3840 x 2160 at 60 Hz is 533 MHz.
# shellcheck shell=bash

bench_start_screen() {
    local size=${1:?usage: bench_start_screen WIDTHxHEIGHT}
    local width=${size%x*} height=${size#*x}
    command -v Xorg >/dev/null 2>&1 && [[ -e /usr/lib/xorg/modules/drivers/dummy_drv.so ]] ||
        kam_fail "the benchmark needs Xorg with the dummy driver (xserver-xorg-video-dummy)"
    kam_require xdpyinfo
    local htotal=$((width + 160))
    local vblank=$(((height * 460 + 16666 - 1) / (16666 - 460) + 1))
    ((vblank < 23)) && vblank=23
    local vtotal=$((height + vblank))
    local khz=$((htotal * vtotal * 60 / 1000))
    local modeline="\"${size}_60\" $((khz / 1000)).$(printf %03d $((khz % 1000))) $width $((width + 48)) $((width + 80)) $htotal $height $((height + 3)) $((height + 8)) $vtotal +hsync -vsync"
    local dir="$KAM_TMP/xorg.$RANDOM"
    mkdir -p "$dir/conf.d"
    cat >"$dir/xorg.conf" <<EOF
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 256000
  DacSpeed 600
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Option "ReducedBlanking"
  Modeline $modeline
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual $width $height
    Modes "${size}_60"
  EndSubSection
EndSection
EOF
    Xorg -displayfd 3 -noreset -nolisten tcp -config "$dir/xorg.conf" -configdir "$dir/conf.d" \
        -logfile "$dir/xorg.log" 3>"$dir/display" >"$dir/out" 2>&1 &
    local pid=$!
    if ! kam_await_display "$dir/display" "$pid"; then
        kam_stop_pid "$pid"
        kam_fail "Xorg with the dummy driver did not start at $size: $(grep -h '(EE)' "$dir/xorg.log" "$dir/out" 2>/dev/null | head -n 3)"
    fi
    KAM_SERVER_PIDS+=("$pid")
    KAM_DEPTH=24
    local got
    got=$(xdpyinfo | awk '/dimensions:/ {print $2; exit}')
    [[ "$got" == "$size" ]] ||
        kam_fail "asked Xorg for a $size screen and got $got ($(grep -h 'Not using mode\|Mode .* rejected\|Clock' "$dir/xorg.log" | head -n 2))"
    kam_note "Xorg (dummy driver, 60 Hz) on $DISPLAY with a $got screen (modeline $modeline)"
}
