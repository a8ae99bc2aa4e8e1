#!/usr/bin/env bash
# The Japanese face of the game's texts: with a Japanese gothic face installed the game says
# nothing about fonts; with none (a font configuration that knows only DejaVu) it still starts,
# draws with the best face it has and says once on the error stream which package to install;
# with no configuration file at all the font library's own fallback is used, as it would be.
# shellcheck source=tests/e2e/lib.sh disable=SC2154  # NAME_pid and NAME_err come from kam_spawn
source "$(dirname "$0")/lib.sh"

BUILD=$(cd "${1:?usage: test_fonts.sh BUILD_DIR}" && pwd) || exit 1
kam_use_build "$BUILD"
GAME="$BUILD/kamorin"
DATA="$BUILD/data"
[[ -x "$GAME" ]] || kam_fail "$GAME is not built"
DEJAVU=/usr/share/fonts/truetype/dejavu
[[ -d "$DEJAVU" ]] || kam_fail "$DEJAVU is missing (fonts-dejavu-core)"

HINT='install the Debian package fonts-ipafont-gothic$'

# Starts the game, waits for its first box (the refresh-rate message at 0 Hz) and ends it.
run_game() {
    local name=$1
    shift
    pushd "$DATA" >/dev/null || kam_fail "no $DATA"
    kam_spawn "$name" env "$@" SDL_AUDIODRIVER=dummy "$GAME"
    popd >/dev/null || true
    kam_next_box "$name" 10 || kam_fail "$name: the game showed no refresh-rate box"
    local pid_var="${name}_pid"
    kill -TERM "${!pid_var}"
    kam_wait_exit "${!pid_var}" 10 || kam_fail "$name: the game did not end after SIGTERM"
    kam_expect_eq "$name: exit code" 0 "$KAM_EXIT"
}

kam_start_xvfb 24

run_game installed
grep -q "$HINT" "$installed_err" && kam_fail "a font hint although a Japanese face is installed"

cat >"$KAM_TMP/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig><dir>$DEJAVU</dir><cachedir>$KAM_TMP/fontcache</cachedir></fontconfig>
CONF
run_game nojapanese FONTCONFIG_FILE="$KAM_TMP/fonts.conf"
kam_expect_eq "font hints without a Japanese face" 1 "$(grep -c "^kamorin: no Japanese font is installed; .*$HINT" "$nojapanese_err")"

# A configuration file that is not there: the font library falls back on its own configuration,
# says so once, and the game starts as usual.
run_game noconfig FONTCONFIG_FILE="$KAM_TMP/missing-fonts.conf"
kam_expect_eq "complaints about the missing font configuration" 1 \
    "$(grep -c '^Fontconfig error: Cannot load default config file' "$noconfig_err")"

echo "PASS"
