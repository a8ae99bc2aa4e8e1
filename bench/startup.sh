#!/usr/bin/env bash
# Start-up probe: exec -> first window mapped and exec -> first drawn frame (the title screen) for
# the game and for a peer, sgt-puzzles' fifteen, on an Xorg server with the dummy driver (a 60 Hz
# display, as a desktop reports, so the game shows no refresh-rate message). The two programs run
# in turn, each pinned to the same core, the watcher on another, each start at a random phase of
# the display's refresh; the medians and the game's ratio to the peer are printed at the end.
#
#   bench/startup.sh BUILD_DIR [RUNS] [OTHER_GAME]
#
# RUNS defaults to 9. OTHER_GAME, another build of the game (an earlier one, say), joins the same
# interleaved runs, from the same data folder; the two builds take turns at starting first.
set -u
BUILD=$(cd "${1:?usage: bench/startup.sh BUILD_DIR [RUNS]}" && pwd) || exit 1
RUNS=${2:-9}
OTHER=${3:-}
HERE=$(cd "$(dirname "$0")" && pwd)
PEER=/usr/games/sgt-fifteen
[[ -x "$BUILD/kamorin" && -d "$BUILD/data" ]] || { echo "no game in $BUILD" >&2; exit 1; }
[[ -x "$PEER" ]] || { echo "$PEER is missing (package sgt-puzzles)" >&2; exit 1; }

# shellcheck source=tests/e2e/lib.sh
source "$HERE/../tests/e2e/lib.sh"
WATCH="$KAM_TMP/startup_watch"
# shellcheck disable=SC2046  # the flags are words
g++ -O2 -std=c++20 -o "$WATCH" "$HERE/startup_watch.cpp" $(pkg-config --cflags --libs x11 xdamage) ||
    kam_fail "cannot build the watcher (needs libx11-dev and libxdamage-dev)"
# shellcheck disable=SC2119  # the default size
kam_start_xorg_dummy || kam_fail "the probe needs Xorg with the dummy driver (xserver-xorg-video-dummy)"

cpus=$(nproc)
TARGET_CPU=$((cpus > 3 ? 2 : 0))
WATCH_CPU=$((cpus > 3 ? 3 : cpus - 1))

median() { sort -n | awk '{v[NR] = $1} END {if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

: >"$KAM_TMP/game"
: >"$KAM_TMP/peer"
: >"$KAM_TMP/other"
# Each start waits first for a random part (0-16 ms) of a 60 Hz period. A start that follows the
# previous program's first frame at once meets the display's refresh at nearly the same phase run
# after run, and a first frame that waits for a vertical blank would then wait the same part of a
# period every time rather than half a period on average, as it does for a player.
random_phase() {
    sleep "0.0$(printf %02d $((RANDOM % 17)))"
}

# One start of a build of the game, its figures appended to FILE.
run_game() {
    random_phase
    (cd "$BUILD/data" && taskset -c "$WATCH_CPU" "$WATCH" "$TARGET_CPU" env SDL_AUDIODRIVER=dummy "$1") >>"$2" 2>/dev/null
}

for ((i = 1; i <= RUNS; i++)); do
    # With two builds, every other run starts the other build first: the program that starts right
    # after the peer shares the X server with the peer's teardown, and neither build should always
    # be that one.
    if [[ -n "$OTHER" ]] && ((i % 2 == 0)); then run_game "$OTHER" "$KAM_TMP/other"; else run_game "$BUILD/kamorin" "$KAM_TMP/game"; fi
    random_phase
    (cd "$KAM_TMP" && taskset -c "$WATCH_CPU" "$WATCH" "$TARGET_CPU" "$PEER") >>"$KAM_TMP/peer" 2>/dev/null
    if [[ -n "$OTHER" ]]; then
        if ((i % 2 == 0)); then run_game "$BUILD/kamorin" "$KAM_TMP/game"; else run_game "$OTHER" "$KAM_TMP/other"; fi
    fi
    line="run $i: kamorin $(tail -n 1 "$KAM_TMP/game"), sgt-fifteen $(tail -n 1 "$KAM_TMP/peer")"
    [[ -n "$OTHER" ]] && line+=", other $(tail -n 1 "$KAM_TMP/other")"
    echo "$line"
done

game_map=$(awk '{print $2}' "$KAM_TMP/game" | median)
game_drawn=$(awk '{print $4}' "$KAM_TMP/game" | median)
peer_map=$(awk '{print $2}' "$KAM_TMP/peer" | median)
peer_drawn=$(awk '{print $4}' "$KAM_TMP/peer" | median)
echo
echo "medians of $RUNS runs (ms)    kamorin  sgt-fifteen"
printf 'exec -> window mapped       %7s  %11s\n' "$game_map" "$peer_map"
printf 'exec -> first drawn frame   %7s  %11s\n' "$game_drawn" "$peer_drawn"
awk -v g="$game_drawn" -v p="$peer_drawn" 'BEGIN {printf "first drawn frame, kamorin / sgt-fifteen: %.2f\n", g / p}'
if [[ -n "$OTHER" ]]; then
    other_map=$(awk '{print $2}' "$KAM_TMP/other" | median)
    other_drawn=$(awk '{print $4}' "$KAM_TMP/other" | median)
    echo "other game ($OTHER): window mapped $other_map, first drawn frame $other_drawn"
    awk -v o="$other_drawn" -v p="$peer_drawn" 'BEGIN {printf "first drawn frame, other / sgt-fifteen: %.2f\n", o / p}'
fi
