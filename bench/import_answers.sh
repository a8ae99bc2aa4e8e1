#!/usr/bin/env bash
# How soon the game answers SIGTERM while it is importing a picture: milliseconds from the
# signal to the end of the process, the signal sent DELAY seconds (default 0.3) after the window
# appears, with `--picture PICTURE`, on an Xorg server with the dummy driver.
#   bench/import_answers.sh GAME PICTURE [RUNS] [DELAY]
set -u
GAME=$(cd "$(dirname "${1:?usage: bench/import_answers.sh GAME PICTURE [RUNS] [DELAY]}")" && pwd)/$(basename "$1")
PICTURE=$(cd "$(dirname "${2:?no PICTURE}")" && pwd)/$(basename "$2")
RUNS=${3:-5}
DELAY=${4:-0.3}
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/e2e/lib.sh
source "$HERE/../tests/e2e/lib.sh"
[[ -x "$GAME" ]] || kam_fail "no game at $GAME"
# shellcheck disable=SC2119  # the default size
kam_start_xorg_dummy || kam_fail "the benchmark needs Xorg with the dummy driver (xserver-xorg-video-dummy)"
DATA=$(dirname "$GAME")/data
[[ -d "$DATA" ]] || DATA=$HERE/../build/data
# Whether process PID has ended (or is a zombie waiting to be collected).
ended() { [[ ! -e /proc/$1/stat ]] || [[ $(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) == Z ]]; }
for ((i = 1; i <= RUNS; i++)); do
    rm -rf "$KAM_TMP/xdg"
    (cd "$DATA" && XDG_DATA_HOME="$KAM_TMP/xdg" exec env SDL_AUDIODRIVER=dummy "$GAME" --picture "$PICTURE" >/dev/null 2>&1) &
    pid=$!
    kam_find_window Kamorin 20 "$pid" >/dev/null || kam_fail "no window titled Kamorin"
    sleep "$DELAY"
    ended "$pid" && { echo "run $i: the game ended before the signal"; continue; }
    sent=$(date +%s%N)
    kill -TERM "$pid"
    deadline=$((SECONDS + 200))
    until ended "$pid"; do
        ((SECONDS >= deadline)) && break
        sleep 0.001
    done
    echo "run $i: SIGTERM answered after $((($(date +%s%N) - sent) / 1000000)) ms"
    wait "$pid" 2>/dev/null
done
