#!/usr/bin/env bash
# Start-up phases: milliseconds from exec to each step of the game's start (main, its window, the
# first picture, the instruction text, the first sound, the start of pacing and the first
# vertical-blank wait), read from uprobes on an Xorg server with the dummy driver. Unlike the
# drawn frame that bench/startup.sh times, the start of pacing is not rounded up to the display's
# next refresh, so a change of a millisecond shows in a few dozen runs. The probed functions of the
# engine are kept out of line, so the probe works on Release builds too.
#
#   bench/startup_phases.sh BUILD_DIR [RUNS] [OTHER_GAME]
#
# RUNS (default 31) starts of each build, pinned to one core (KAM_PHASE_CPUS, a taskset list, to
# change that); OTHER_GAME, another build of the game, takes turns with the first. Prints the
# median and the mean of each step for each build. Needs root and perf (package linux-perf): the
# probes are made with `perf probe` and removed at the end. Each start ends after
# KAM_PHASE_SECONDS (default 1) with SIGTERM.
set -u
BUILD=$(cd "${1:?usage: bench/startup_phases.sh BUILD_DIR [RUNS] [OTHER_GAME]}" && pwd) || exit 1
RUNS=${2:-31}
OTHER=${3:-}
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/e2e/lib.sh
source "$HERE/../tests/e2e/lib.sh"
[[ -x "$BUILD/kamorin" && -d "$BUILD/data" ]] || kam_fail "no game in $BUILD"
SDL_LIBRARY=$(ldd "$BUILD/kamorin" | awk '/libSDL2-2.0.so/ {print $3}')
command -v perf >/dev/null 2>&1 || kam_fail "perf is missing (package linux-perf)"
((EUID == 0)) || kam_fail "uprobes need root"
[[ -n "$SDL_LIBRARY" ]] || kam_fail "$BUILD/kamorin loads no libSDL2"

# The steps, in the order they happen: event name and the function whose first call marks it.
STEPS=(main:main window:SDL_CreateWindow pictures:DDLoadBitmap text:DDCreateTextSurface
    sounds:DSLoadSound pacing:DDStartPacing vblank:DDWaitVBlank)
GROUPS_MADE=()
# The probes go when the script ends, with lib.sh's own clean-up.
remove_probes() {
    local status=$? group
    for group in "${GROUPS_MADE[@]}"; do perf probe -q -d "$group:*" >/dev/null 2>&1; done
    (exit "$status")
    kam_cleanup
}
trap remove_probes EXIT

# Probes on GAME (and on the libSDL2 it loads) in the event group GROUP, named STEP_bB for build
# B: perf wants every event name to be its own, whatever its group.
add_probes() {
    local game=$1 group=$2 b=$3 step name function target
    GROUPS_MADE+=("$group")
    for step in "${STEPS[@]}"; do
        name=${step%%:*} function=${step#*:} target=$game
        [[ "$function" == SDL_* ]] && target=$SDL_LIBRARY
        perf probe -q -x "$target" -a "$group:${name}_b$b=$function" >/dev/null 2>&1 ||
            kam_fail "cannot probe $function in $target"
    done
}
BUILDS=("$BUILD/kamorin")
[[ -n "$OTHER" ]] && BUILDS+=("$(cd "$(dirname "$OTHER")" && pwd)/$(basename "$OTHER")")
for ((b = 0; b < ${#BUILDS[@]}; b++)); do add_probes "${BUILDS[b]}" "kamphase$$b$b" "$b"; done

# shellcheck disable=SC2119  # the default size
kam_start_xorg_dummy || kam_fail "the probe needs Xorg with the dummy driver (xserver-xorg-video-dummy)"
CPUS=${KAM_PHASE_CPUS:-$(($(nproc) > 3 ? 2 : 0))}
RECORD="$KAM_TMP/phases.data"
# One start of build B; appends "B STEP MS" for the first call of each step.
run_build() {
    local b=$1 group="kamphase$$b$1"
    sleep "0.0$(printf %02d $((RANDOM % 17)))"  # a random phase of the display's refresh
    (cd "$BUILD/data" && perf record -q -o "$RECORD" -e sched:sched_process_exec -e "$group:*" -- \
        timeout -s TERM "${KAM_PHASE_SECONDS:-1}" taskset -c "$CPUS" env SDL_AUDIODRIVER=dummy "${BUILDS[b]}" \
        >/dev/null 2>&1)
    perf script -i "$RECORD" -F time,event 2>/dev/null | awk -v b="$b" '
        { sub(":$", "", $1); event = $2; sub(":$", "", event); sub(".*:", "", event); sub("_b[0-9]+$", "", event) }
        event == "sched_process_exec" { start = $1; next }
        start != "" && !(event in seen) { seen[event] = 1; printf "%s %s %.3f\n", b, event, ($1 - start) * 1000 }'
}
: >"$KAM_TMP/phases"
for ((i = 1; i <= RUNS; i++)); do
    for ((k = 0; k < ${#BUILDS[@]}; k++)); do
        b=$(((k + i) % ${#BUILDS[@]}))  # the builds take turns at starting first
        run_build "$b" >>"$KAM_TMP/phases"
    done
done
kam_stop_server

echo "ms from exec, $RUNS starts each, CPUs $CPUS (median / mean)"
for ((b = 0; b < ${#BUILDS[@]}; b++)); do
    echo "${BUILDS[b]}:"
    for step in "${STEPS[@]}"; do
        name=${step%%:*}
        awk -v b="$b" -v s="$name" '$1 == b && $2 == s {print $3}' "$KAM_TMP/phases" | sort -n |
            awk -v s="$name" '{v[NR] = $1; sum += $1}
                END {if (NR) printf "  %-9s %7.2f / %7.2f  (%d starts)\n", s, (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), sum / NR, NR
                     else printf "  %-9s never reached\n", s}'
    done
done
