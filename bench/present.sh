#!/usr/bin/env bash
# The real present path under X servers: the copy onto the window surface at depth 24 and 16
# (Xvfb), and paced frames of a move at 60 Hz (Xorg with the dummy driver, when installed), at
# client areas of 640 x 720, 1280 x 1440 and 1920 x 2160 and at the platform's scales 2 and 3, and
# the cost of one pump of an empty message queue; and the same paced frames with the board
# redrawn and a piece sliding, as the game presents a move.
#
#   bench/present.sh BUILD_FOLDER
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/../tests/e2e/lib.sh"

BUILD=$(cd "${1:?usage: present.sh BUILD_FOLDER}" && pwd) || exit 1
BENCH="$BUILD/present_bench"
[[ -x "$BENCH" ]] || kam_fail "$BENCH is not built"
CORE=$(($(nproc) > 2 ? 1 : 0))

run() { taskset -c "$CORE" "$BENCH" "$@" || kam_fail "present_bench $* failed"; }

for depth in 24 16; do
    kam_start_xvfb "$depth" 3840x2400
    run copy 640 720
    run copy 1280 1440
    run copy 1920 2160
    run copy 640 720 2
    run copy 640 720 3
    kam_stop_server
done

if kam_start_xorg_dummy 3840x2400; then
    run pump 640 720
    run frames 640 720
    run frames 1280 1440
    run frames 1920 2160
    run frames 640 720 2
    run frames 640 720 3
    run slide 640 720
    run slide 1280 1440
    run slide 1920 2160
    kam_stop_server
fi
