#!/usr/bin/env bash
# A photo import in the running game: milliseconds from the start of the import of a --picture
# to the title redrawn with its thumbnail (uprobes on the entry to and the return from
# UsePlayerPicture), and the game's peak resident memory (/usr/bin/time -v), on an Xorg server
# with the dummy driver.
#
#   bench/import_game.sh BUILD_DIR PICTURE [RUNS] [OTHER_GAME]
#
# RUNS (default 11) imports of PICTURE by each game, each into a player's folder of its own;
# OTHER_GAME, another build of the game, takes turns with the first. Prints the median and the
# mean of each. Needs root and perf (package linux-perf). Each run ends after KAM_IMPORT_SECONDS
# (default 3) with SIGTERM.
set -u
BUILD=$(cd "${1:?usage: bench/import_game.sh BUILD_DIR PICTURE [RUNS] [OTHER_GAME]}" && pwd) || exit 1
PICTURE=$(cd "$(dirname "${2:?no PICTURE}")" && pwd)/$(basename "$2")
RUNS=${3:-11}
OTHER=${4:-}
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/e2e/lib.sh
source "$HERE/../tests/e2e/lib.sh"
[[ -x "$BUILD/kamorin" && -d "$BUILD/data" ]] || kam_fail "no game in $BUILD"
command -v perf >/dev/null 2>&1 || kam_fail "perf is missing (package linux-perf)"
[[ -x /usr/bin/time ]] || kam_fail "/usr/bin/time is missing (package time)"
((EUID == 0)) || kam_fail "uprobes need root"

GROUPS_MADE=()
remove_probes() {
    local status=$? group
    for group in "${GROUPS_MADE[@]}"; do perf probe -q -d "$group:*" >/dev/null 2>&1; done
    (exit "$status")
    kam_cleanup
}
trap remove_probes EXIT
BUILDS=("$BUILD/kamorin")
[[ -n "$OTHER" ]] && BUILDS+=("$(cd "$(dirname "$OTHER")" && pwd)/$(basename "$OTHER")")
for ((b = 0; b < ${#BUILDS[@]}; b++)); do
    group="kamimport$$b$b"
    GROUPS_MADE+=("$group")
    perf probe -q -x "${BUILDS[b]}" -a "$group:begin_b$b=UsePlayerPicture" >/dev/null 2>&1 &&
        perf probe -q -x "${BUILDS[b]}" -a "$group:end_b$b=UsePlayerPicture%return" >/dev/null 2>&1 ||
        kam_fail "cannot probe UsePlayerPicture in ${BUILDS[b]}"
done

# shellcheck disable=SC2119  # the default size
kam_start_xorg_dummy || kam_fail "the benchmark needs Xorg with the dummy driver (xserver-xorg-video-dummy)"
RECORD="$KAM_TMP/import.data"
# One import by build B; prints "B MS PEAK_MIB".
run_build() {
    local b=$1 group="kamimport$$b$1"
    rm -rf "$KAM_TMP/xdg"
    (cd "$BUILD/data" && XDG_DATA_HOME="$KAM_TMP/xdg" perf record -q -o "$RECORD" -e "$group:*" -- \
        /usr/bin/time -v -o "$KAM_TMP/time" timeout -s TERM "${KAM_IMPORT_SECONDS:-3}" \
        env SDL_AUDIODRIVER=dummy "${BUILDS[b]}" --picture "$PICTURE" >/dev/null 2>&1)
    local ms peak
    ms=$(perf script -i "$RECORD" -F time,event 2>/dev/null | awk '
        { sub(":$", "", $1) }
        $2 ~ /begin/ && start == "" { start = $1 }
        $2 ~ /end/ && start != "" && end == "" { end = $1 }
        END { if (end != "") printf "%.2f", (end - start) * 1000; else print "never" }')
    peak=$(awk -F': ' '/Maximum resident set size/ {printf "%.1f", $2 / 1024}' "$KAM_TMP/time")
    [[ -f "$KAM_TMP/xdg/kamorin/16_02_puzzle180.mmm" ]] || ms="refused"
    echo "$b $ms $peak"
}
: >"$KAM_TMP/runs"
for ((i = 1; i <= RUNS; i++)); do
    for ((k = 0; k < ${#BUILDS[@]}; k++)); do run_build $(((k + i) % ${#BUILDS[@]})) >>"$KAM_TMP/runs"; done
done
kam_stop_server

echo "$(basename "$PICTURE"): import to the title redrawn (ms) and the game's peak memory (MiB), $RUNS runs each (median / mean)"
# The median and the mean of column COLUMN of build B's runs.
summary() {
    awk -v b="$1" -v c="$2" '$1 == b && $c ~ /^[0-9.]+$/ {print $c}' "$KAM_TMP/runs" | sort -n |
        awk '{v[NR] = $1; sum += $1} END {if (NR) printf "%7.2f / %7.2f", (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), sum / NR; else printf "none"}'
}
for ((b = 0; b < ${#BUILDS[@]}; b++)); do
    echo "  ${BUILDS[b]}"
    echo "    import $(summary "$b" 2) ms   peak $(summary "$b" 3) MiB"
done
grep -q "never\|refused" "$KAM_TMP/runs" && echo "  (some runs did not finish the import: $(grep -c 'never\|refused' "$KAM_TMP/runs"))"
exit 0
