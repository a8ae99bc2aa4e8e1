#!/usr/bin/env bash
# The real present path under X servers with a 3840 x 2160 screen: the copy onto the window surface
# at depth 24 and 16 (Xvfb), and moves as the game draws and presents them at 60 Hz (Xorg with the
# dummy driver, its screen size checked through xdpyinfo), at client areas of 640 x 720,
# 1280 x 1440 and 1920 x 2160, at the platform's scales 2 and 3 and fullscreen (as F11 makes it);
# and the cost of one pump of an empty message queue.
#
#   bench/present.sh BUILD_FOLDER
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/../tests/e2e/lib.sh"
# shellcheck source=bench/real_screen.sh
source "$(dirname "$0")/real_screen.sh"

BUILD=$(cd "${1:?usage: present.sh BUILD_FOLDER}" && pwd) || exit 1
BENCH="$BUILD/present_bench"
[[ -x "$BENCH" ]] || kam_fail "$BENCH is not built"
CORE=$(($(nproc) > 2 ? 1 : 0))

run() { taskset -c "$CORE" "$BENCH" "$@" || kam_fail "present_bench $* failed"; }

for depth in 24 16; do
    kam_start_xvfb "$depth" 3840x2160
    run copy 640 720
    run copy 1280 1440
    run copy 1920 2160
    run copy 640 720 2
    run copy 640 720 3
    kam_stop_server
done

bench_start_screen 3840x2160
kam_start_wm  # fullscreen is the window manager's
run pump 640 720
run slide 640 720
run slide 1280 1440
run slide 1920 2160
run slide 640 720 2
run slide 640 720 3
run slide 640 720 fullscreen
kam_stop_server
