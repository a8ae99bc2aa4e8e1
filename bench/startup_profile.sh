#!/usr/bin/env bash
# Start-up profile: the instructions the game runs from its exec to the start of its first present
# (the title frame), counted by callgrind on an Xorg server with the dummy driver, and where they
# go: the dynamic loader, SDL's video start, the window, the pictures, the font, the instruction
# text, and the rest. Instruction counts repeat from run to run, so two builds compare exactly.
#
#   bench/startup_profile.sh BUILD_DIR [OTHER_GAME]
#
# OTHER_GAME, another build of the game (an earlier one, say), is counted the same way, from the
# same data folder. Needs valgrind.
set -u
BUILD=$(cd "${1:?usage: bench/startup_profile.sh BUILD_DIR [OTHER_GAME]}" && pwd) || exit 1
OTHER=${2:-}
HERE=$(cd "$(dirname "$0")" && pwd)
[[ -x "$BUILD/kamorin" && -d "$BUILD/data" ]] || { echo "no game in $BUILD" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "valgrind is missing (package valgrind)" >&2; exit 1; }

# shellcheck source=tests/e2e/lib.sh
source "$HERE/../tests/e2e/lib.sh"
# shellcheck disable=SC2119  # the default size
kam_start_xorg_dummy || kam_fail "the profile needs Xorg with the dummy driver (xserver-xorg-video-dummy)"

# Counts GAME up to its first present; prints the callgrind file of that part.
profile() {
    local game=$1 out="$KAM_TMP/callgrind.$RANDOM"
    (cd "$BUILD/data" && SDL_AUDIODRIVER=dummy exec valgrind --tool=callgrind --callgrind-out-file="$out" \
        --dump-before='DDPresent*' "$game") >/dev/null 2>&1 &
    local pid=$! waited=0
    # The part before the first present is written out when that present begins.
    until [[ -s "$out.1" ]] || ((waited >= 600)) || ! kill -0 "$pid" 2>/dev/null; do
        sleep 0.1
        waited=$((waited + 1))
    done
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    [[ -s "$out.1" ]] || kam_fail "$game did not reach its first present under callgrind"
    echo "$out.1"
}

# The inclusive count of the first function whose name matches the extended REGEX.
count() {
    grep -E "$2" "$1" | grep -v '=>' | head -n 1 | awk '{gsub(",", "", $1); print $1}'
}

# The parts, in the order a start meets them: label, whether it counts toward "the rest" (1) or is
# a share of the part above it (0), and the function whose inclusive count it is.
PARTS=(
    "dynamic loader, before main|1|:_dl_start "
    "SDL video start (display, input method)|1|:platform::sdl::EnsureVideo\(\)"
    "window|1|:platform::detail::NativeCreateWindow\("
    "sound device|1|:DSCreate\("
    "seven pictures|1|:DDLoadBitmap\("
    "font|1|:DDCreateFont\("
    "  of which the font configuration|0|:platform::\(anonymous namespace\)::Libraries\(\)"
    "instruction text|1|:DDCreateTextSurface\("
    "  of which the glyph blend|0|:platform::detail::BlendCoverage\("
    "two sounds|1|:DSLoadSound\("
    "alpha conversion|1|:DDConvertAllToAlpha\("
    "title drawing|1|:DrawScreen\(\)"
)

report() {
    local annotated="$KAM_TMP/annotated.$RANDOM" part label counted regex total value rest
    callgrind_annotate --inclusive=yes --threshold=100 "$1" >"$annotated" 2>/dev/null
    total=$(count "$annotated" 'PROGRAM TOTALS')
    rest=${total:-0}
    awk -v v="$total" 'BEGIN {printf "  %-44s %8.1f M\n", "to the first present", v / 1e6}'
    for part in "${PARTS[@]}"; do
        IFS='|' read -r label counted regex <<<"$part"
        value=$(count "$annotated" "$regex")
        ((counted)) && rest=$((rest - ${value:-0}))
        awk -v l="$label" -v v="$value" 'BEGIN {printf "  %-44s %8.1f M\n", l, v / 1e6}'
    done
    awk -v v="$rest" 'BEGIN {printf "  %-44s %8.1f M\n", "the rest", v / 1e6}'
}

echo "instructions from exec to the first present (callgrind, Xorg dummy 60 Hz)"
echo "$BUILD/kamorin:"
report "$(profile "$BUILD/kamorin")"
if [[ -n "$OTHER" ]]; then
    echo "$OTHER:"
    report "$(profile "$OTHER")"
fi
