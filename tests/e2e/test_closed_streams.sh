#!/usr/bin/env bash
# The game started with its standard input, output or error closed (each alone and together):
# each closed one is /dev/null while it runs, it shows its window and the refresh-rate box, and
# the window manager's close ends it with exit code 0.
# shellcheck source=tests/e2e/lib.sh disable=SC2154  # NAME_pid comes from kam_spawn
source "$(dirname "$0")/lib.sh"

BUILD=$(cd "${1:?usage: test_closed_streams.sh BUILD_DIR}" && pwd) || exit 1
kam_use_build "$BUILD"
GAME="$BUILD/kamorin"
DATA="$BUILD/data"
[[ -x "$GAME" ]] || kam_fail "$GAME is not built"

# The viewable message box of the process PID, found by its window (with the error stream closed
# there is no line to wait on).
box_of() {
    local pid=$1 timeout=${2:-20}
    local deadline=$((SECONDS + timeout)) id
    while :; do
        id=$(kam_box_windows "$pid")
        if [[ -n "$id" ]]; then
            echo "${id%%$'\n'*}"
            return 0
        fi
        ((SECONDS >= deadline)) && return 1
        kam_running "$pid" || return 1
        sleep 0.1
    done
}

kam_start_xvfb 24
kam_start_wm

# The streams closed at the start: the shell's redirections (_ for a space), and the descriptors
# they close.
while read -r closing descriptors; do
    closing=${closing//_/ }
    what="started with $closing"
    pushd "$DATA" >/dev/null || kam_fail "no $DATA"
    kam_spawn game bash -c "exec \"\$0\" \"\$@\" $closing" env SDL_AUDIODRIVER=dummy "$GAME"
    popd >/dev/null || true
    wid=$(kam_find_window Kamorin 20 "$game_pid") || kam_fail "$what: no window titled Kamorin"
    for fd in $descriptors; do
        kam_expect_eq "$what: descriptor $fd" /dev/null "$(readlink "/proc/$game_pid/fd/$fd")"
    done
    # The only box of a 0 Hz display: the refresh-rate message.
    box=$(box_of "$game_pid") || kam_fail "$what: no refresh-rate box"
    xdotool key --window "$box" Return 2>/dev/null || true
    deadline=$((SECONDS + 20))
    while kam_running "$game_pid" && kam_is_viewable "$box"; do
        ((SECONDS >= deadline)) && kam_fail "$what: the refresh-rate box did not go away on Return"
        sleep 0.1
    done
    kam_running "$game_pid" || kam_fail "$what: the game ended when its box was dismissed"
    kam_wm_close "$wid"
    kam_wait_exit "$game_pid" 20 || kam_fail "$what: the game did not end within 20 s of a close"
    kam_expect_eq "$what: exit code after a close" 0 "$KAM_EXIT"
done <<'EOF'
<&- 0
>&- 1
2>&- 2
>&-_2>&- 1 2
<&-_>&-_2>&- 0 1 2
EOF

echo "PASS"
