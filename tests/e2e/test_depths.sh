#!/usr/bin/env bash
# The game on X servers of depth 15 and 30, whose pixel layouts the engine does not write itself:
# at depth 30 the title screen is exactly the one of depth 24; at depth 15 its red and blue are
# exactly those of depth 16 (the same 5-6-5 drawing) and its green within the one bit a 5-5-5
# display drops, and all of it within two 5-bit steps of depth 24. At both a game starts, a piece
# slides into the gap, and quit ends the game with exit code 0. On a display of depth 8 the game
# says so in one line and ends with exit code 1.
# shellcheck source=tests/e2e/lib.sh disable=SC2154  # NAME_pid and NAME_err come from kam_spawn
source "$(dirname "$0")/lib.sh"

BUILD=$(cd "${1:?usage: test_depths.sh BUILD_DIR}" && pwd) || exit 1
kam_use_build "$BUILD"
GAME="$BUILD/kamorin"
DATA="$BUILD/data"
[[ -x "$GAME" ]] || kam_fail "$GAME is not built"
kam_require compare identify

# The largest difference of two pictures (in one channel, or in any), in 8-bit steps rounded up.
peak() {
    local a=$1 b=$2 channel=${3:-}
    compare -metric PAE ${channel:+-channel "$channel"} "$a" "$b" null: 2>&1 |
        sed -n 's/.*(\(.*\)).*/\1/p' | awk '{ v = $1 * 255; printf "%d\n", (v == int(v)) ? v : int(v) + 1 }'
}

# The window's client area, W x H at (GX, GY), as a PNG.
shoot_window() {
    local file=$1 w=$2 h=$3
    kam_screenshot "$KAM_TMP/screen.png"
    convert "$KAM_TMP/screen.png" -crop "${w}x$h+$GX+$GY" +repage -alpha off "png:$file"
}

# Waits until the window's W x H area is within TOLERANCE steps of REFERENCE (or shows what it
# should at all, with no reference yet: then it is kept as the reference).
wait_screen() {
    local file=$1 w=$2 h=$3 reference=${4:-} tolerance=${5:-0} what=$6
    local deadline=$((SECONDS + 20)) seen=''
    while :; do
        shoot_window "$file" "$w" "$h"
        if [[ -z "$reference" ]]; then
            # Nothing to compare with: the first drawn screen that stays as it is.
            if ! kam_is_black "$file" 0 0 "$w" "$h" && [[ -n "$seen" ]] &&
                [[ "$(compare -metric AE "$file" "$seen" null: 2>&1)" == 0 ]]; then
                return 0
            fi
            cp "$file" "$KAM_TMP/previous.png"
            seen="$KAM_TMP/previous.png"
        else
            local difference
            difference=$(peak "$file" "$reference")
            [[ -n "$difference" ]] && ((difference <= tolerance)) && return 0
        fi
        if ((SECONDS >= deadline)); then
            cp "$file" "${TMPDIR:-/tmp}/kamorin-depth-seen.png"
            kam_fail "$what: not as expected within 20 s (largest difference ${difference:-?} steps; seen in ${TMPDIR:-/tmp}/kamorin-depth-seen.png)"
        fi
        sleep 0.2
    done
}

# Plays at one depth: the title screen (TITLE.png, compared with REFERENCE within TOLERANCE),
# then a game, a move and quit. The board's panel is kept as PANEL.png.
play() {
    local depth=$1 title=$2 reference=${3:-} tolerance=${4:-0} panel=$5 panel_reference=${6:-}
    kam_start_xvfb "$depth"
    pushd "$DATA" >/dev/null || kam_fail "no $DATA"
    kam_spawn game env SDL_AUDIODRIVER=dummy "$GAME"
    popd >/dev/null || true
    local wid
    wid=$(kam_find_window Kamorin 20 "$game_pid") || kam_fail "depth $depth: no window titled Kamorin"
    # Only the refresh-rate message of a 0 Hz display: nothing failed.
    kam_dismiss_boxes game 1 || kam_fail "depth $depth: the refresh-rate message did not come or would not go away"
    kam_expect_eq "depth $depth: message boxes (their titles)" "[]" "$KAM_BOX_TITLES"
    read -r GX GY _ _ <<<"$(kam_window_geometry "$wid")"
    wait_screen "$title" 640 720 "$reference" "$tolerance" "depth $depth: the title screen"

    kam_click $((GX + 298)) $((GY + 160))
    local deadline=$((SECONDS + 20))
    until read -r GX GY _ _ <<<"$(kam_window_geometry "$wid")" && [[ "$GX $GY" == "100 0" ]]; do
        ((SECONDS >= deadline)) && kam_fail "depth $depth: the window was not placed for the board"
        sleep 0.1
    done
    # The panel left of the board does not depend on the shuffle.
    wait_screen "$panel" 64 720 "$panel_reference" "$tolerance" "depth $depth: the board's panel"

    # Cells are 144 x 180 from x = 64; the gap is the one black cell.
    local shot="$KAM_TMP/board.png" gap='' c r gc gr pc pr
    kam_screenshot "$shot"
    for c in 0 1 2 3; do
        for r in 0 1 2 3; do
            if kam_is_black "$shot" $((GX + 64 + c * 144)) $((GY + r * 180)) 144 180; then gap="$gap$c $r"; fi
        done
    done
    [[ "$gap" =~ ^[0-3]\ [0-3]$ ]] || kam_fail "depth $depth: not exactly one black cell on the new board: '$gap'"
    read -r gc gr <<<"$gap"
    if ((gc < 3)); then pc=$((gc + 1)); else pc=$((gc - 1)); fi
    pr=$gr
    convert "$shot" -crop "144x180+$((GX + 64 + pc * 144))+$((GY + pr * 180))" +repage -alpha off "$KAM_TMP/piece.png"
    kam_is_black "$KAM_TMP/piece.png" 0 0 144 180 && kam_fail "depth $depth: the piece next to the gap is black"
    kam_click $((GX + 64 + pc * 144 + 72)) $((GY + pr * 180 + 90))
    kam_wait_picture $((GX + 64 + gc * 144)) $((GY + gr * 180)) "$KAM_TMP/piece.png" 20 ||
        kam_fail "depth $depth: the piece did not slide into the gap"

    kam_click $((GX + 32)) $((GY + 380))
    kam_wait_exit "$game_pid" 20 || kam_fail "depth $depth: the game did not end within 20 s of a click on quit"
    kam_expect_eq "depth $depth: exit code after quit" 0 "$KAM_EXIT"
    kam_expect_boxes game 1
    kam_stop_server
}

play 24 "$KAM_TMP/title24.png" '' 0 "$KAM_TMP/panel24.png"
play 30 "$KAM_TMP/title30.png" "$KAM_TMP/title24.png" 0 "$KAM_TMP/panel30.png" "$KAM_TMP/panel24.png"
# The engine's own 5-6-5 drawing, which depth 15 shares, is within two 5-bit steps of depth 24.
play 16 "$KAM_TMP/title16.png" "$KAM_TMP/title24.png" 16 "$KAM_TMP/panel16.png" "$KAM_TMP/panel24.png"
play 15 "$KAM_TMP/title15.png" "$KAM_TMP/title24.png" 16 "$KAM_TMP/panel15.png" "$KAM_TMP/panel24.png"
for picture in title panel; do
    kam_expect_eq "depth 15: red of the $picture as at depth 16" 0 "$(peak "$KAM_TMP/${picture}15.png" "$KAM_TMP/${picture}16.png" red)"
    kam_expect_eq "depth 15: blue of the $picture as at depth 16" 0 "$(peak "$KAM_TMP/${picture}15.png" "$KAM_TMP/${picture}16.png" blue)"
    green=$(peak "$KAM_TMP/${picture}15.png" "$KAM_TMP/${picture}16.png" green)
    ((green <= 5)) || kam_fail "depth 15: green of the $picture is $green steps from depth 16's, more than the one bit dropped"
done

# ---- depth 8: one line, exit code 1 -----------------------------------------------------------
kam_start_xvfb 8
kam_spawn game env SDL_AUDIODRIVER=dummy "$GAME"
kam_wait_exit "$game_pid" 20 || kam_fail "depth 8: the game did not end"
kam_expect_eq "depth 8: exit code" 1 "$KAM_EXIT"
kam_expect_eq "depth 8: what the game says" \
    "kamorin: the display shows 8-bit colour, which the game cannot draw in; it needs a display of depth 15, 16, 24 or 30" \
    "$(cat "$game_err")"

echo "PASS"
