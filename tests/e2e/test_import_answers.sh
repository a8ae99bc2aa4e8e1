#!/usr/bin/env bash
# The game keeps answering while it makes a player's picture: a large picture named with
# --picture is being read when SIGTERM comes, and the game ends cleanly at once, leaving the
# player's folder with no pair or a whole one and nothing beside it.
# shellcheck source=tests/e2e/lib.sh disable=SC2154  # NAME_pid and NAME_out come from kam_spawn
source "$(dirname "$0")/lib.sh"

BUILD=$(cd "${1:?usage: test_import_answers.sh BUILD_DIR}" && pwd) || exit 1
kam_use_build "$BUILD"
GAME="$BUILD/kamorin"
[[ -x "$GAME" ]] || kam_fail "the game is not built"

# A 24-bit BMP of 16384 x 12000 black pixels: a header and then a hole, so it is made at once
# and costs no disk, yet reading it takes the game a second or more.
le32() {
    local bytes
    printf -v bytes '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)) $((($1 >> 16) & 255)) $((($1 >> 24) & 255))
    printf '%b' "$bytes"
}
width=16384 height=12000
rows=$((width * 3 * height))
big="$KAM_TMP/large.bmp"
{
    printf 'BM'; le32 $((54 + rows)); le32 0; le32 54
    le32 40; le32 $width; le32 $height; printf '\x01\x00\x18\x00'
    le32 0; le32 "$rows"; le32 0; le32 0; le32 0; le32 0
} >"$big"
truncate -s $((54 + rows)) "$big"

export XDG_DATA_HOME="$KAM_TMP/xdg"
OWN="$XDG_DATA_HOME/kamorin"
kam_start_xorg_dummy || kam_start_xvfb 24
cd "$BUILD/data" || kam_fail "no $BUILD/data"
kam_spawn game env SDL_AUDIODRIVER=dummy "$GAME" --picture "$big"
kam_find_window Kamorin 20 "$game_pid" >/dev/null || kam_fail "no window titled Kamorin"
sent=$(date +%s%N)
kill -TERM "$game_pid"
kam_wait_exit "$game_pid" 20 || kam_fail "the game did not end within 20 s of SIGTERM during the import"
kam_note "SIGTERM answered after $((($(date +%s%N) - sent) / 1000000)) ms (to the end of the process, seen by polling)"
kam_expect_eq "exit code after SIGTERM" 0 "$KAM_EXIT"
pair=0
for name in 16_02_puzzle10.mmm 16_02_puzzle180.mmm; do [[ -f "$OWN/$name" ]] && pair=$((pair + 1)); done
[[ $pair == 0 || $pair == 2 ]] || kam_fail "the player's folder holds one file of the pair"
kam_expect_eq "files beside the pair" "" "$(cd "$OWN" 2>/dev/null && ls -A | grep -v '^16_02_puzzle1[08]0\?\.mmm$' | paste -sd ' ')"

echo "PASS"
