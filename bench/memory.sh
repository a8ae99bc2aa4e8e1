#!/usr/bin/env bash
# Peak memory (VmHWM, the resident set's high-water mark) of the game beside sgt-puzzles' fifteen,
# in one run: at the title screen, then after a game of many moves played with the arrow keys in
# both (the same key sequence), a return to the title and a second game. The first GTK program on
# a fresh X server probes GL (mesa and LLVM, about 44 MB) and leaves its answer on the root window
# for the ones after it, so fifteen is measured cold (the server's first GTK client, at its start
# screen) and then warm (started again, the figures of the games).
#
#   bench/memory.sh BUILD_FOLDER [KEYS]
# shellcheck source=tests/e2e/lib.sh disable=SC2154  # NAME_pid comes from kam_spawn
source "$(dirname "$0")/../tests/e2e/lib.sh"

BUILD=$(cd "${1:?usage: memory.sh BUILD_FOLDER [KEYS]}" && pwd) || exit 1
KEYS=${2:-200}
GAME="$BUILD/kamorin"
PEER=/usr/games/sgt-fifteen
[[ -x "$GAME" ]] || kam_fail "$GAME is not built"
[[ -x "$PEER" ]] || kam_fail "$PEER is missing (package sgt-puzzles, scripts/install-deps.sh installs it)"

hwm() { awk '/^VmHWM/ {printf "%.1f", $2 / 1024}' "/proc/$1/status"; }
rss() { awk '/^VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$1/status"; }

zero_hz=0
kam_start_xorg_dummy || { kam_start_xvfb 24; zero_hz=1; }
kam_start_wm
pushd "$BUILD/data" >/dev/null || kam_fail "no $BUILD/data"
kam_spawn game env SDL_AUDIODRIVER=dummy "$GAME"
popd >/dev/null || true
game_wid=$(kam_find_window Kamorin 20 "$game_pid") || kam_fail "no game window"
# At 0 Hz the game first says that the refresh rate is too low.
if ((zero_hz)); then kam_dismiss_boxes game 1 || kam_fail "the refresh-rate message would not go away"; fi
kam_spawn cold "$PEER"
kam_find_window Fifteen 20 "$cold_pid" >/dev/null || kam_fail "no fifteen window"
sleep 2
cold_hwm=$(hwm "$cold_pid") cold_rss=$(rss "$cold_pid")
kill "$cold_pid"
kam_wait_exit "$cold_pid" 10
kam_spawn peer "$PEER"
peer_wid=$(kam_find_window Fifteen 20 "$peer_pid") || kam_fail "no fifteen window"
xdotool windowmove "$peer_wid" 800 0
sleep 2
echo "title: kamorin VmHWM $(hwm "$game_pid") MiB (VmRSS $(rss "$game_pid")); sgt-fifteen cold VmHWM $cold_hwm MiB (VmRSS $cold_rss), warm VmHWM $(hwm "$peer_pid") MiB (VmRSS $(rss "$peer_pid"))"

# The same pseudo-random arrows for both; a key during a slide is dropped, as a click would be.
arrows=(Left Right Up Down)
play() {
    local wid=$1 i seed=12345
    for ((i = 0; i < KEYS; ++i)); do
        seed=$(((seed * 1103515245 + 12345) % 2147483648))
        xdotool key --window "$wid" "${arrows[$((seed / 65536 % 4))]}"
        sleep 0.1
    done
}
xdotool windowactivate --sync "$game_wid" key Return
sleep 1
play "$game_wid"
xdotool key --window "$game_wid" Escape
sleep 0.5
xdotool key --window "$game_wid" Return
sleep 1
play "$game_wid"
xdotool windowactivate --sync "$peer_wid"
play "$peer_wid"
play "$peer_wid"
echo "after $((2 * KEYS)) keys in two games: kamorin VmHWM $(hwm "$game_pid") MiB (VmRSS $(rss "$game_pid")); sgt-fifteen warm VmHWM $(hwm "$peer_pid") MiB (VmRSS $(rss "$peer_pid"))"
