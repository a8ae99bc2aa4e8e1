#!/usr/bin/env bash
# The real text rasteriser draws the game's instruction text (outline and fill) with exactly the
# pixels it drew when this checksum was taken, at depth 24 and 16: glyphs rendered once and
# reused across the outline's passes must change nothing. The checksums belong to the face they
# were taken with (IPAGothic of fonts-ipafont-gothic 00303, FreeType 2.12); with another face the
# comparison is left out and the script says so.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

BUILD=$(cd "${1:?usage: test_text.sh BUILD_DIR}" && pwd) || exit 1
kam_use_build "$BUILD"
PROBE="$BUILD/probe_text_pixels"
[[ -x "$PROBE" ]] || kam_fail "$PROBE is not built"

FACE_SHA256=503af4a8b84d1079b8e2e358dc7f7a7fb8cb7a1f212f35eaef6782dbfc75a55e
declare -A EXPECTED=(
    [24]="text 422 172 32 3944de6bd70e4abf"
    [16]="text 422 172 16 29720023eb33a5cb"
)

face=$(readlink -f "$(fc-match -f '%{file}' IPAGothic:lang=ja)")
if [[ "$(sha256sum "$face" 2>/dev/null | cut -d' ' -f1)" != "$FACE_SHA256" ]]; then
    kam_note "the Japanese face here ($face) is not the one the checksums were taken with: comparison left out"
    echo "PASS"
    exit 0
fi

for depth in 24 16; do
    kam_start_xvfb "$depth"
    kam_expect_eq "the instruction text's pixels at depth $depth" "${EXPECTED[$depth]}" "$("$PROBE")"
    kam_stop_server
done

echo "PASS"
