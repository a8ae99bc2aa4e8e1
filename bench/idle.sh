#!/usr/bin/env bash
# Idle cost of the game beside sgt-puzzles' fifteen, in one run on one X server: wake-ups (context
# switches) and CPU time of every thread over 10 s at rest, on the title screen, on the board and
# minimised. Both programs run at the same time, each pinned to a core of its own.
#
#   bench/idle.sh BUILD_FOLDER [SECONDS]
#
# Uses Xorg with the dummy driver (a 60 Hz display, as a desktop has) when it is installed, Xvfb
# otherwise, and openbox so that windows can be minimised. The game gets a real sound thread from
# SDL's dummy audio driver.
# shellcheck source=tests/e2e/lib.sh disable=SC2154  # NAME_pid comes from kam_spawn
source "$(dirname "$0")/../tests/e2e/lib.sh"

BUILD=$(cd "${1:?usage: idle.sh BUILD_FOLDER [SECONDS]}" && pwd) || exit 1
SPAN=${2:-10}
GAME="$BUILD/kamorin"
PEER=/usr/games/sgt-fifteen
[[ -x "$GAME" ]] || kam_fail "$GAME is not built"
[[ -x "$PEER" ]] || kam_fail "$PEER is missing (package sgt-puzzles, scripts/install-deps.sh installs it)"
kam_require xdotool openbox

cores=$(nproc)
GAME_CORE=$((cores > 2 ? 1 : 0))
PEER_CORE=$((cores > 2 ? 2 : cores - 1))

zero_hz=0
kam_start_xorg_dummy || { kam_start_xvfb 24; zero_hz=1; }
kam_start_wm

# One line per thread: "TID NAME SWITCHES CPU_NS" (voluntary + involuntary switches; run time from
# schedstat, or from the tick counts of stat where schedstat is missing).
thread_sample() {
    local pid=$1 task tid name vol invol cpu
    for task in /proc/"$pid"/task/*; do
        tid=${task##*/}
        name=$(tr ' ' _ <"$task/comm" 2>/dev/null) || continue
        vol=$(awk '/^voluntary_ctxt_switches/ {print $2}' "$task/status" 2>/dev/null) || continue
        invol=$(awk '/^nonvoluntary_ctxt_switches/ {print $2}' "$task/status" 2>/dev/null) || continue
        if [[ -r "$task/schedstat" ]]; then
            cpu=$(awk '{print $1}' "$task/schedstat")
        else
            cpu=$(awk -v hz="$(getconf CLK_TCK)" '{sub(/^.*\) /, ""); print ($12 + $13) * 1000000000 / hz}' "$task/stat")
        fi
        echo "$tid $name $((vol + invol)) $cpu"
    done
}

# Prints the table rows of one program for one state from two samples.
report() {
    local state=$1 program=$2 before=$3 after=$4
    awk -v state="$state" -v program="$program" -v span="$SPAN" '
        NR == FNR { sw[$1] = $3; cpu[$1] = $4; next }
        ($1 in sw) {
            printf "%-10s %-13s %-16s %10.1f %12.3f\n", state, program, $2, ($3 - sw[$1]) / span,
                   ($4 - cpu[$1]) / span / 1e6
        }' "$before" "$after"
}

measure() {
    local state=$1
    thread_sample "$game_pid" >"$KAM_TMP/game.0"
    thread_sample "$peer_pid" >"$KAM_TMP/peer.0"
    sleep "$SPAN"
    thread_sample "$game_pid" >"$KAM_TMP/game.1"
    thread_sample "$peer_pid" >"$KAM_TMP/peer.1"
    report "$state" kamorin "$KAM_TMP/game.0" "$KAM_TMP/game.1"
    report "$state" sgt-fifteen "$KAM_TMP/peer.0" "$KAM_TMP/peer.1"
}

pushd "$BUILD/data" >/dev/null || kam_fail "no $BUILD/data"
kam_spawn game env SDL_AUDIODRIVER=dummy taskset -c "$GAME_CORE" "$GAME"
popd >/dev/null || true
kam_spawn peer taskset -c "$PEER_CORE" "$PEER"

game_wid=$(kam_find_window Kamorin 20 "$game_pid") || kam_fail "no game window"
# At 0 Hz the game first says that the refresh rate is too low.
if ((zero_hz)); then kam_dismiss_boxes game 1 || kam_fail "the refresh-rate message would not go away"; fi
peer_wid=$(kam_find_window Fifteen 20 "$peer_pid") || kam_fail "no fifteen window"
# Side by side: the peer to the right of the game, so that clicks on the game reach it.
xdotool windowmove "$peer_wid" 800 0
# Let both settle after start-up before anything is counted.
sleep 2

printf "%-10s %-13s %-16s %10s %12s\n" state program thread "wakeups/s" "CPU ms/s"
measure title

read -r gx gy _ _ <<<"$(kam_window_geometry "$game_wid")"
xdotool windowactivate --sync "$game_wid"
kam_click $((gx + 290)) $((gy + 140))  # the second thumbnail starts a game
# The board screen: the window is placed again (at x 100) when the game starts.
for i in $(seq 1 100); do
    read -r nx _ _ _ <<<"$(kam_window_geometry "$game_wid")"
    [[ "$nx" != "$gx" ]] && break
    ((i == 100)) && kam_fail "the board screen did not come"
    sleep 0.1
done
sleep 2
measure board

xdotool windowminimize "$game_wid"
xdotool windowminimize "$peer_wid"
for i in $(seq 1 100); do
    [[ "$(xprop -id "$game_wid" WM_STATE 2>/dev/null)" == *Iconic* ]] && break
    sleep 0.1
done
sleep 2
measure minimised
