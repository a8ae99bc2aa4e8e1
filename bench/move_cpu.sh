#!/usr/bin/env bash
# Main-thread CPU of a move in the running game beside sgt-puzzles' fifteen, in one run: on a real
# 3840 x 2160 screen at 60 Hz (Xorg with the dummy driver, checked through xdpyinfo) under
# openbox, the game at --scale 1, 2 and 3 and fullscreen (F11) plays the same arrow keys as the
# peer, block after block, the two taking turns. Each block is MOVES keys, Left and Right in turn
# (so every key after the first moves a piece), a key every 0.25 s.
#
# Prints for each block the main thread's CPU per move (from /proc/PID/task/PID/schedstat), for
# the game the presents it made meanwhile (counted with a uprobe on DDPresent) and its CPU per
# presented frame, and the ratio of the game's CPU per move to the peer's in the same run.
#
#   bench/move_cpu.sh BUILD_FOLDER [MOVES]
#
# Needs root and perf (package linux-perf) for the uprobe, and sgt-puzzles.
set -u
BUILD=$(cd "${1:?usage: bench/move_cpu.sh BUILD_FOLDER [MOVES]}" && pwd) || exit 1
MOVES=${2:-40}
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/e2e/lib.sh
source "$HERE/../tests/e2e/lib.sh"
# shellcheck source=bench/real_screen.sh
source "$HERE/real_screen.sh"
GAME="$BUILD/kamorin"
PEER=/usr/games/sgt-fifteen
[[ -x "$GAME" && -d "$BUILD/data" ]] || kam_fail "no game in $BUILD"
[[ -x "$PEER" ]] || kam_fail "$PEER is missing (package sgt-puzzles, scripts/install-deps.sh installs it)"
command -v perf >/dev/null 2>&1 || kam_fail "perf is missing (package linux-perf)"
((EUID == 0)) || kam_fail "uprobes need root"
kam_require xdotool

GROUP="kammove$$"
remove_probe() {
    local status=$?
    perf probe -q -d "$GROUP:*" >/dev/null 2>&1
    (exit "$status")
    kam_cleanup
}
trap remove_probe EXIT
perf probe -q -x "$GAME" -a "$GROUP:present=DDPresent" >/dev/null 2>&1 || kam_fail "cannot probe DDPresent in $GAME"

# Nanoseconds the main thread of PID has run.
cpu_ns() { awk '{print $1}' "/proc/$1/task/$1/schedstat"; }

# Plays the block's keys into window WID of PID; prints the main thread's CPU over them in ns and,
# with COUNT set, the presents made meanwhile.
play_block() {
    local pid=$1 wid=$2 count=${3:-} i keys=(Left Right) before after counter=""
    xdotool windowactivate --sync "$wid" >/dev/null 2>&1
    sleep 0.5
    if [[ -n "$count" ]]; then
        perf stat -x, -e "$GROUP:present" -p "$pid" -o "$KAM_TMP/presents" >/dev/null 2>&1 &
        counter=$!
        sleep 0.5
    fi
    before=$(cpu_ns "$pid")
    for ((i = 0; i < MOVES; ++i)); do
        xdotool key "${keys[$((i % 2))]}"
        sleep 0.25
    done
    sleep 0.5
    after=$(cpu_ns "$pid")
    if [[ -n "$counter" ]]; then
        kill -INT "$counter"
        wait "$counter"
        echo "$((after - before)) $(awk -F, -v e="$GROUP:present" '$3 == e {print $1}' "$KAM_TMP/presents")"
    else
        echo $((after - before))
    fi
}

bench_start_screen 3840x2160
kam_start_wm

# The peer runs for the whole benchmark; its first start on the fresh server probes GL, so it
# is started, closed and started again before it is measured.
kam_spawn peer0 "$PEER"
peer_wid=$(kam_find_window Fifteen 20 "$peer0_pid") || kam_fail "no fifteen window"
kill "$peer0_pid"
kam_wait_exit "$peer0_pid" 10
kam_spawn peer "$PEER"
peer_wid=$(kam_find_window Fifteen 20 "$peer_pid") || kam_fail "no fifteen window"
xdotool windowmove "$peer_wid" 0 0

RESULTS="$KAM_TMP/moves"
: >"$RESULTS"
for config in "scale 1" "scale 2" "scale 3" "fullscreen"; do
    scale=1
    [[ "$config" == scale* ]] && scale=${config#scale }
    pushd "$BUILD/data" >/dev/null || kam_fail "no $BUILD/data"
    kam_spawn game env SDL_AUDIODRIVER=dummy "$GAME" --scale "$scale"
    popd >/dev/null || true
    wid=$(kam_find_window Kamorin 20 "$game_pid") || kam_fail "no game window ($config)"
    xdotool windowactivate --sync "$wid" key Return
    sleep 1
    if [[ "$config" == fullscreen ]]; then
        xdotool key F11
        deadline=$((SECONDS + 10))
        until [[ "$(kam_window_geometry "$wid")" == "0 0 3840 2160" ]]; do
            ((SECONDS >= deadline)) && kam_fail "F11 did not make the game fullscreen: $(kam_window_geometry "$wid")"
            sleep 0.1
        done
        sleep 1
    fi
    read -r ours presents <<<"$(play_block "$game_pid" "$wid" count)"
    peer=$(play_block "$peer_pid" "$peer_wid")
    kill -TERM "$game_pid"
    kam_wait_exit "$game_pid" 20
    echo "$config $ours $peer ${presents:-0}" >>"$RESULTS"
done
kill "$peer_pid"
kam_stop_server

echo "main-thread CPU over $MOVES arrow keys (Left and Right in turn), 3840 x 2160 screen at 60 Hz"
awk -v moves="$MOVES" '{
    config = $1 ($1 == "scale" ? " " $2 : ""); off = ($1 == "scale") ? 1 : 0
    ours = $(2 + off) / 1e6 / moves; peer = $(3 + off) / 1e6 / moves; presents = $(4 + off)
    printf "%-10s kamorin %.3f ms per move, %d presents (%.3f ms per present)", config, ours, presents, $(2 + off) / 1e6 / (presents > 0 ? presents : 1)
    printf "; sgt-fifteen %.3f ms per move; ratio %.2f\n", peer, ours / peer
}' "$RESULTS"
