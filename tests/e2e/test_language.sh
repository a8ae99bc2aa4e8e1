#!/usr/bin/env bash
# The player's language in the real game under Xvfb. With an English locale (made here, without
# root) the title's rules are in English and every pixel that differs from the title of no locale
# at all lies in the rules' own area; the no-sound warning and the refresh-rate message are in
# English, the first under the default title "Error", the second on the screen pixel for pixel what
# the text rasteriser draws for its English text. Under C, POSIX and a Japanese locale the title
# is pixel for pixel the one of no locale at all and the messages keep their Japanese. --help
# follows the locale too, and so does the window title while a game runs. With
# KAM_KEEP_SHOTS=FOLDER the English title and box are kept there.
# shellcheck source=tests/e2e/lib.sh disable=SC2154  # NAME_pid and NAME_err come from kam_spawn
source "$(dirname "$0")/lib.sh"

BUILD=$(cd "${1:?usage: test_language.sh BUILD_DIR}" && pwd) || exit 1
kam_use_build "$BUILD"
SRC=$(cd "$(dirname "$0")/../.." && pwd)
GAME="$BUILD/kamorin"
DATA="$BUILD/data"
PROBE="$BUILD/probe_box_text"
[[ -x "$GAME" && -x "$PROBE" ]] || kam_fail "$GAME or $PROBE is not built"
[[ -f "$DATA/rtitle.mmm" ]] || kam_fail "$DATA holds no pictures (the kamorin_data target makes them)"
[[ -f "$BUILD/locale/en/LC_MESSAGES/kamorin.mo" ]] || kam_fail "the build holds no English translation"
kam_require compare

# The rules on the title: the instruction text's surface at (100, 300) of the client area.
RULES_X=100
RULES_Y=300
RULES_W=422
RULES_H=172

LOCALES="$KAM_TMP/locale"
bash "$SRC/scripts/make-locales.sh" "$LOCALES" en_US ja_JP
if [[ ! -d "$LOCALES/en_US.UTF-8" ]]; then
    kam_note "SKIPPED: the en_US.UTF-8 locale cannot be made here (localedef and the package locales are needed)"
    echo "PASS"
    exit 0
fi
HAVE_JA=1
[[ -d "$LOCALES/ja_JP.UTF-8" ]] || {
    HAVE_JA=0
    kam_note "the ja_JP.UTF-8 locale cannot be made here: the Japanese run is left out"
}

# Starts the game in its data folder with no sound device, in the environment given after NAME
# (env's options first, then variables).
start_game() {
    local name=$1
    shift
    pushd "$DATA" >/dev/null || kam_fail "no $DATA"
    kam_spawn "$name" env -u LC_MESSAGES "$@" LOCPATH="$LOCALES" SDL_AUDIODRIVER=no-such-driver "$GAME"
    popd >/dev/null || true
}

# Screenshots the client area into FILE until two in a row agree (a box's damage repaired).
steady_client_shot() {
    local file=$1 deadline=$((SECONDS + 20)) previous="$KAM_TMP/previous.png"
    kam_screenshot "$KAM_TMP/screen.png"
    convert "$KAM_TMP/screen.png" -crop "640x720+$GX+$GY" +repage "$previous"
    while :; do
        sleep 0.2
        kam_screenshot "$KAM_TMP/screen.png"
        convert "$KAM_TMP/screen.png" -crop "640x720+$GX+$GY" +repage "$file"
        [[ "$(compare -metric AE "$file" "$previous" null: 2>&1)" == 0 ]] && return 0
        ((SECONDS >= deadline)) && return 1
        cp "$file" "$previous"
    done
}

# Waits until the title screen is on the screen: the quit button (x 150-198, y 500-564) is drawn.
wait_title_screen() {
    local deadline=$((SECONDS + 20)) shot="$KAM_TMP/wait.png"
    while :; do
        kam_screenshot "$shot"
        [[ "$(convert "$shot" -crop "49x65+$((GX + 150))+$((GY + 500))" +repage -format '%[fx:maxima]' info:-)" != 0 ]] &&
            return 0
        ((SECONDS >= deadline)) && return 1
        sleep 0.2
    done
}

# Expects the refresh-rate box's text area on the screen to be what the probe draws in the locale.
expect_box_text() {
    local what=$1 bx by bw bh w h top shot="$KAM_TMP/box.png" diff
    shift
    read -r bx by bw bh <<<"$(kam_window_geometry "$KAM_BOX_WID")"
    read -r _ w h top <<<"$(env -u LC_MESSAGES "$@" LOCPATH="$LOCALES" "$PROBE" "$KAM_TMP/expected.ppm")" ||
        kam_fail "$what: the text probe failed"
    kam_expect_eq "$what: the box's size" "$w $h" "$bw $bh"
    local deadline=$((SECONDS + 10))
    while :; do
        kam_screenshot "$shot"
        convert "$shot" -crop "${w}x${top}+${bx}+${by}" +repage "$KAM_TMP/seen.png"
        diff=$(compare -metric AE "$KAM_TMP/seen.png" "$KAM_TMP/expected.ppm" null: 2>&1)
        [[ "$diff" == 0 ]] && return 0
        ((SECONDS >= deadline)) && break
        sleep 0.2
    done
    kam_fail "$what: $diff pixels of the box's text differ from what the rasteriser draws for it"
}

# Saves the box now open, as the screen shows it, into FILE.
shoot_box() {
    local file=$1 bx by bw bh
    read -r bx by bw bh <<<"$(kam_window_geometry "$KAM_BOX_WID")"
    kam_screenshot "$KAM_TMP/screen.png"
    convert "$KAM_TMP/screen.png" -crop "${bw}x${bh}+${bx}+${by}" +repage "$file"
}

# Runs the game once in a locale: its two start-up messages (checked against EXPECTED_BOXES, as
# "[TITLE]: TEXT|" each), the refresh-rate box's pixels, then its settled title into TITLE_PNG.
run_locale() {
    local name=$1 expected_boxes=$2 title_png=$3 wid
    shift 3
    start_game "$name" "$@"
    local pid_var="${name}_pid" err_var="${name}_err"
    wid=$(kam_find_window Kamorin 20 "${!pid_var}") || kam_fail "$name: no game window"
    read -r GX GY _ _ <<<"$(kam_window_geometry "$wid")"
    kam_next_box "$name" || kam_fail "$name: no no-sound warning"
    kam_expect_eq "$name: the no-sound warning's window title" "${KAM_BOX_TITLE}" "$(kam_window_title "$KAM_BOX_WID")"
    [[ -n "${KAM_KEEP_SHOTS:-}" && "$name" == en ]] && shoot_box "$KAM_TMP/en-box.png"
    kam_close_box "$name" || kam_fail "$name: the no-sound warning would not go away"
    kam_next_box "$name" || kam_fail "$name: no refresh-rate message"
    expect_box_text "$name" "$@"
    kam_close_box "$name" || kam_fail "$name: the refresh-rate message would not go away"
    kam_expect_eq "$name: the start-up messages" "$expected_boxes" \
        "$(grep '^message box' "${!err_var}" | sed 's/^message box //' | tr '\n' '|')"
    wait_title_screen || kam_fail "$name: the title screen was not drawn"
    steady_client_shot "$title_png" || kam_fail "$name: the title screen did not settle"
    kill -TERM "${!pid_var}"
    kam_wait_exit "${!pid_var}" 20 || kam_fail "$name: the game did not end on SIGTERM"
    kam_expect_eq "$name: exit code after SIGTERM" 0 "$KAM_EXIT"
}

JAPANESE_BOXES='[エラー]: サウンドデバイスが\nインストールされていません！\n効果音なしで実行します！|[]: 画面のリフレッシュレートを60Hz以上に設定して下さい！|'
ENGLISH_BOXES='[Error]: No sound device is installed!\nRunning without sound effects!|[]: Please set the screen'"'"'s refresh rate to 60 Hz or higher!|'

kam_start_xvfb 24
run_locale none "$JAPANESE_BOXES" "$KAM_TMP/none.png" -u LANG -u LC_ALL
run_locale c "$JAPANESE_BOXES" "$KAM_TMP/c.png" -u LC_ALL LANG=C
run_locale posix "$JAPANESE_BOXES" "$KAM_TMP/posix.png" LC_ALL=POSIX
((HAVE_JA)) && run_locale ja "$JAPANESE_BOXES" "$KAM_TMP/ja.png" -u LC_ALL LANG=ja_JP.UTF-8
run_locale en "$ENGLISH_BOXES" "$KAM_TMP/en.png" -u LC_ALL LANG=en_US.UTF-8

# ---- the title: the program's own locales change no pixel; English changes only the rules --------
for name in c posix ja; do
    [[ -f "$KAM_TMP/$name.png" ]] || continue
    kam_expect_eq "pixels of the title under $name that differ from no locale" 0 \
        "$(compare -metric AE "$KAM_TMP/$name.png" "$KAM_TMP/none.png" null: 2>&1)"
done
changed=$(compare -metric AE "$KAM_TMP/en.png" "$KAM_TMP/none.png" null: 2>&1)
((changed > 0)) || kam_fail "the English title is the Japanese one"
# The smallest rectangle around every changed pixel: inside the rules' area.
read -r cw ch cx cy <<<"$(convert "$KAM_TMP/en.png" "$KAM_TMP/none.png" -compose difference -composite \
    -threshold 0 -trim -format '%w %h %X %Y' info:- | tr -d '+')"
kam_note "English title: $changed pixels differ, all within ${cw}x$ch at ($cx, $cy)"
((cx >= RULES_X && cy >= RULES_Y && cx + cw <= RULES_X + RULES_W && cy + ch <= RULES_Y + RULES_H)) ||
    kam_fail "the English title differs outside the rules' area: ${cw}x$ch at ($cx, $cy)"
if [[ -n "${KAM_KEEP_SHOTS:-}" ]]; then
    mkdir -p "$KAM_KEEP_SHOTS"
    cp "$KAM_TMP/en.png" "$KAM_KEEP_SHOTS/english-title.png"
    cp "$KAM_TMP/en-box.png" "$KAM_KEEP_SHOTS/english-box.png"
    cp "$KAM_TMP/none.png" "$KAM_KEEP_SHOTS/japanese-title.png"
    kam_note "kept the English title and box in $KAM_KEEP_SHOTS"
fi

# ---- the window title's additions while a game runs -----------------------------------------------
# Return starts a game; the title then tells the moves and the time in the player's language.
game_title_in() {
    local name=$1 pattern=$2 wid title='' deadline
    shift 2
    start_game "$name" "$@"
    local pid_var="${name}_pid"
    wid=$(kam_find_window Kamorin 20 "${!pid_var}") || kam_fail "$name: no game window"
    kam_dismiss_boxes "$name" 2 || kam_fail "$name: the start-up messages would not go away"
    read -r GX GY _ _ <<<"$(kam_window_geometry "$wid")"
    wait_title_screen || kam_fail "$name: the title screen was not drawn"
    xdotool mousemove $((GX + 600)) $((GY + 700))
    xdotool windowfocus --sync "$wid" 2>/dev/null || true
    xdotool key Return
    deadline=$((SECONDS + 20))
    until title=$(LC_ALL=C.UTF-8 kam_window_title "$wid") && [[ "$title" =~ $pattern ]]; do
        ((SECONDS >= deadline)) && kam_fail "$name: the window title while playing is '$title'"
        sleep 0.05
    done
    # A title beyond Latin-1 is COMPOUND_TEXT in WM_NAME, readable by a window manager that reads
    # only that property; the UTF-8 one stays in _NET_WM_NAME.
    if [[ "$title" == *手数* ]]; then
        local wm_name='' deadline=$((SECONDS + 20))
        until wm_name=$(LC_ALL=C.UTF-8 xprop -id "$wid" WM_NAME) &&
            [[ "$wm_name" == 'WM_NAME(COMPOUND_TEXT) = "'*'"' ]] &&
            [[ "${wm_name#*= \"}" =~ ${pattern%\$}\"$ ]]; do
            ((SECONDS >= deadline)) && kam_fail "$name: WM_NAME is $wm_name"
            sleep 0.05
        done
    fi
    kill -TERM "${!pid_var}"
    kam_wait_exit "${!pid_var}" 20 || kam_fail "$name: the game did not end on SIGTERM"
}
# The hint's addition comes at once: its tables being read, then the shuffle's shortest length.
game_title_in title_c '^Kamorin - Moves: 0 - Time: [0-9]+:[0-5][0-9] - (Preparing the hints|Shortest: [0-9]+)$' -u LC_ALL LANG=C
game_title_in title_en '^Kamorin - Moves: 0 - Time: [0-9]+:[0-5][0-9] - (Preparing the hints|Shortest: [0-9]+)$' -u LC_ALL LANG=en_US.UTF-8
((HAVE_JA)) && game_title_in title_ja '^Kamorin - 手数: 0 - 時間: [0-9]+:[0-5][0-9] - (ヒントを準備中|最短: [0-9]+)$' -u LC_ALL LANG=ja_JP.UTF-8
kam_stop_server

# ---- --help in the player's language ------------------------------------------------------------
help_in() { env -u LC_MESSAGES "$@" LOCPATH="$LOCALES" "$GAME" --help; }
help_c=$(help_in -u LC_ALL LANG=C)
kam_expect_eq "--help under C is written in English" "Usage: kamorin [OPTION]... [FILE]" "${help_c%%$'\n'*}"
kam_expect_eq "--help under English" "$help_c" "$(help_in -u LC_ALL LANG=en_US.UTF-8)"
if ((HAVE_JA)); then
    help_ja=$(help_in -u LC_ALL LANG=ja_JP.UTF-8)
    kam_expect_eq "--help under Japanese" "使い方: kamorin [オプション]... [FILE]" "${help_ja%%$'\n'*}"
    grep -qx '  --mute          効果音を鳴らさない' <<<"$help_ja" || kam_fail "--help under Japanese: $help_ja"
fi

echo "PASS"
