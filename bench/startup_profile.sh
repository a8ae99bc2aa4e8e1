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

report() {
    local annotated="$KAM_TMP/annotated.$RANDOM"
    callgrind_annotate --inclusive=yes --threshold=100 "$1" >"$annotated" 2>/dev/null
    local total loader video window sound pictures font config text blend sounds convert draw
    total=$(count "$annotated" 'PROGRAM TOTALS')
    loader=$(count "$annotated" ':_dl_start ')
    video=$(count "$annotated" ':platform::sdl::EnsureVideo\(\)')
    window=$(count "$annotated" ':platform::detail::NativeCreateWindow\(')
    sound=$(count "$annotated" ':DSCreate\(')
    pictures=$(count "$annotated" ':DDLoadBitmap\(')
    font=$(count "$annotated" ':DDCreateFont\(')
    config=$(count "$annotated" ':platform::\(anonymous namespace\)::Libraries\(\)')
    text=$(count "$annotated" ':DDCreateTextSurface\(')
    blend=$(count "$annotated" ':platform::detail::BlendCoverage\(')
    sounds=$(count "$annotated" ':DSLoadSound\(')
    convert=$(count "$annotated" ':DDConvertAllToAlpha\(')
    draw=$(count "$annotated" ':DrawScreen\(\)')
    awk -v total="$total" -v loader="$loader" -v video="$video" -v window="$window" -v sound="$sound" \
        -v pictures="$pictures" -v font="$font" -v config="$config" -v text="$text" -v blend="$blend" \
        -v sounds="$sounds" -v convert="$convert" -v draw="$draw" 'BEGIN {
        m = 1e6
        printf "  %-44s %8.1f M\n", "to the first present", total / m
        printf "  %-44s %8.1f M\n", "dynamic loader, before main", loader / m
        printf "  %-44s %8.1f M\n", "SDL video start (display, input method)", video / m
        printf "  %-44s %8.1f M\n", "window", window / m
        printf "  %-44s %8.1f M\n", "sound device", sound / m
        printf "  %-44s %8.1f M\n", "seven pictures", pictures / m
        printf "  %-44s %8.1f M\n", "font", font / m
        printf "  %-44s %8.1f M\n", "  of which the font configuration", config / m
        printf "  %-44s %8.1f M\n", "instruction text", text / m
        printf "  %-44s %8.1f M\n", "  of which the glyph blend", blend / m
        printf "  %-44s %8.1f M\n", "two sounds", sounds / m
        printf "  %-44s %8.1f M\n", "alpha conversion", convert / m
        printf "  %-44s %8.1f M\n", "title drawing", draw / m
        rest = total - loader - video - window - sound - pictures - font - text - sounds - convert - draw
        printf "  %-44s %8.1f M\n", "the rest", rest / m
    }'
}

echo "instructions from exec to the first present (callgrind, Xorg dummy 60 Hz)"
echo "$BUILD/kamorin:"
report "$(profile "$BUILD/kamorin")"
if [[ -n "$OTHER" ]]; then
    echo "$OTHER:"
    report "$(profile "$OTHER")"
fi
