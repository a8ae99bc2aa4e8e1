#!/usr/bin/env bash
# The hint's cost in the real game: peak memory (VmHWM) at the title, after a game has started
# with no solver tables in the cache (the worker builds and keeps them), and after a start that
# reads them from the cache, each after one hint; and the milliseconds from the key that starts
# the game to the tables' file appearing in the cache.
#
#   bench/hint_memory.sh BUILD_FOLDER
# shellcheck source=tests/e2e/lib.sh disable=SC2154  # NAME_pid comes from kam_spawn
source "$(dirname "$0")/../tests/e2e/lib.sh"

BUILD=$(cd "${1:?usage: hint_memory.sh BUILD_FOLDER}" && pwd) || exit 1
GAME="$BUILD/kamorin"
[[ -x "$GAME" ]] || kam_fail "$GAME is not built"
export XDG_CACHE_HOME="$KAM_TMP/cache" XDG_DATA_HOME="$KAM_TMP/data"
TABLES="$XDG_CACHE_HOME/kamorin/solver-tables-1.bin"

hwm() { awk '/^VmHWM/ {printf "%.1f", $2 / 1024}' "/proc/$1/status"; }
now_ms() { date +%s%3N; }
# A checksum of the screen.
board_shot() { kam_screenshot "$KAM_TMP/shot.png" && md5sum <"$KAM_TMP/shot.png"; }

kam_start_xvfb 24
run() {
    pushd "$BUILD/data" >/dev/null || kam_fail "no $BUILD/data"
    kam_spawn game env SDL_AUDIODRIVER=dummy "$GAME"
    popd >/dev/null || true
    wid=$(kam_find_window Kamorin 20 "$game_pid") || kam_fail "no game window"
    kam_dismiss_boxes game 1 || kam_fail "the refresh-rate message would not go away"
    xdotool windowfocus --sync "$wid" 2>/dev/null || true
    echo "$1: title VmHWM $(hwm "$game_pid") MiB"
    local start
    start=$(now_ms)
    xdotool key Return
    until [[ -s "$TABLES" ]]; do sleep 0.02; done
    echo "$1: tables in the cache $(($(now_ms) - start)) ms after Return (file there before: $2)"
    # One hint, so the worker has solved on the tables too.
    local before
    before=$(board_shot)
    xdotool key h
    until [[ "$(board_shot)" != "$before" ]]; do :; done
    echo "$1: after a hint VmHWM $(hwm "$game_pid") MiB"
    kill -TERM "$game_pid"
    kam_wait_exit "$game_pid" 20 || kam_fail "the game did not end"
}
run "fresh cache" no
run "warm cache" yes
