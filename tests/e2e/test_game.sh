#!/usr/bin/env bash
# The game itself under real X servers (depth 24 and 16, with and without a window manager, 0 Hz
# and 60 Hz): it opens the "Kamorin" window with a 640 x 720 client area,
# shows the messages its display and sound device call for, draws the title screen, and ends with
# exit code 0 on a click on the quit button, on SIGTERM (even while a message box is up) and on a
# window manager's close request.
# shellcheck source=tests/e2e/lib.sh disable=SC2154  # NAME_pid and NAME_out come from kam_spawn
source "$(dirname "$0")/lib.sh"

BUILD=$(cd "${1:?usage: test_game.sh BUILD_DIR}" && pwd) || exit 1
kam_use_build "$BUILD"
GAME="$BUILD/kamorin"
DATA="$BUILD/data"
[[ -x "$GAME" ]] || kam_fail "$GAME is not built"
[[ -f "$DATA/rtitle.mmm" ]] || kam_fail "$DATA holds no pictures (the kamorin_data target makes them)"

# The quit button of the title screen: x 150-198, y 500-564 of the client area.
QUIT_X=174
QUIT_Y=532

# Starts the game in its data folder; NAME_pid and NAME_out as kam_spawn gives them.
start_game() {
    local name=$1
    shift
    pushd "$DATA" >/dev/null || kam_fail "no $DATA"
    kam_spawn "$name" env "$@" "$GAME"
    popd >/dev/null || true
}

# Waits until the title screen is on the screen: the quit button's area is no longer black.
wait_title_screen() {
    local x=$1 y=$2 timeout=${3:-20}
    local deadline=$((SECONDS + timeout)) shot="$KAM_TMP/title.png"
    while :; do
        kam_screenshot "$shot"
        [[ "$(convert "$shot" -crop "49x65+$((x + 150))+$((y + 500))" +repage -format '%[fx:maxima]' info:-)" != 0 ]] && return 0
        ((SECONDS >= deadline)) && return 1
        sleep 0.2
    done
}

expect_game_window() {
    local name=$1 pid_var="${1}_pid" wid
    wid=$(kam_find_window Kamorin 20 "${!pid_var}") || kam_fail "no window titled Kamorin of $name"
    read -r GX GY GW GH <<<"$(kam_window_geometry "$wid")"
    kam_expect_eq "client size" "640 720" "$GW $GH"
    GAME_WID=$wid
}

# ---- Xvfb (0 Hz), a silent sound device: the refresh-rate message, then a click on quit ----------
kam_start_xvfb 24
start_game game SDL_AUDIODRIVER=dummy
expect_game_window game
kam_expect_eq "the window's place at start" "0 0" "$GX $GY"
# One box, the engine's refresh-rate message, which has an empty title.
kam_dismiss_boxes game 1 || kam_fail "the refresh-rate message did not come or would not go away"
kam_expect_eq "message boxes at 0 Hz with a sound device (their titles)" "[]" "$KAM_BOX_TITLES"
wait_title_screen "$GX" "$GY" || kam_fail "the title screen was not drawn"
kam_click $((GX + QUIT_X)) $((GY + QUIT_Y))
kam_wait_exit "$game_pid" 20 || kam_fail "the game did not end within 20 s of a click on quit"
kam_expect_eq "exit code after quit" 0 "$KAM_EXIT"
kam_expect_boxes game 1

# ---- SIGTERM while the first message box is still up: it ends cleanly once the box is closed ------
start_game gameterm SDL_AUDIODRIVER=dummy
kam_next_box gameterm || kam_fail "no refresh-rate message at 0 Hz"
kill -TERM "$gameterm_pid"
kam_close_box gameterm || kam_fail "the refresh-rate message would not go away after SIGTERM"
kam_wait_exit "$gameterm_pid" 20 || kam_fail "the game did not end within 20 s of SIGTERM"
kam_expect_eq "exit code after SIGTERM" 0 "$KAM_EXIT"
kam_expect_boxes gameterm 1

# ---- no sound device at all: the no-sound warning too, with the platform's default title ---------
start_game gamesilent SDL_AUDIODRIVER=no-such-driver
expect_game_window gamesilent
kam_dismiss_boxes gamesilent 2 || kam_fail "the two start-up messages did not come or would not go away"
kam_expect_eq "message boxes at 0 Hz with no sound device (their titles, in order)" "[エラー][]" "$KAM_BOX_TITLES"
kam_expect_eq "the two start-up messages, as the game says them" \
    "message box [エラー]: サウンドデバイスが\\nインストールされていません！\\n効果音なしで実行します！|message box []: 画面のリフレッシュレートを60Hz以上に設定して下さい！|" \
    "$(grep '^message box' "$gamesilent_err" | tr '\n' '|')"
wait_title_screen "$GX" "$GY" || kam_fail "the title screen was not drawn without sound"
kill -TERM "$gamesilent_pid"
kam_wait_exit "$gamesilent_pid" 20 || kam_fail "the silent game did not end within 20 s of SIGTERM"
kam_expect_eq "exit code of the silent game after SIGTERM" 0 "$KAM_EXIT"
kam_expect_boxes gamesilent 2
kam_stop_server

# ---- a 16-bit display: the same start and the same quit ------------------------------------------
kam_start_xvfb 16
start_game game16 SDL_AUDIODRIVER=dummy
expect_game_window game16
kam_dismiss_boxes game16 1 || kam_fail "the refresh-rate message did not come or would not go away at depth 16"
wait_title_screen "$GX" "$GY" || kam_fail "the title screen was not drawn at depth 16"
kam_click $((GX + QUIT_X)) $((GY + QUIT_Y))
kam_wait_exit "$game16_pid" 20 || kam_fail "the game did not end within 20 s of a click on quit at depth 16"
kam_expect_eq "exit code after quit at depth 16" 0 "$KAM_EXIT"
kam_expect_boxes game16 1
kam_stop_server

# ---- a window manager's close button ----------------------------------------------------------------
kam_start_xvfb 24
kam_start_wm
start_game gamewm SDL_AUDIODRIVER=dummy
expect_game_window gamewm
kam_dismiss_boxes gamewm 1 || kam_fail "the refresh-rate message did not come or would not go away under openbox"
wait_title_screen "$GX" "$GY" || kam_fail "the title screen was not drawn under openbox"
kam_wm_close "$GAME_WID"
kam_wait_exit "$gamewm_pid" 20 || kam_fail "the game did not end within 20 s of the close request"
kam_expect_eq "exit code after the window manager's close" 0 "$KAM_EXIT"
kam_expect_boxes gamewm 1
kam_stop_server

# ---- Xorg with the dummy driver (60 Hz): no refresh-rate message; quit still ends it with 0 --------
if kam_start_xorg_dummy; then
    start_game gamexorg SDL_AUDIODRIVER=dummy
    expect_game_window gamexorg
    wait_title_screen "$GX" "$GY" || kam_fail "the title screen was not drawn at 60 Hz"
    kam_expect_boxes gamexorg 0
    kam_click $((GX + QUIT_X)) $((GY + QUIT_Y))
    kam_wait_exit "$gamexorg_pid" 20 || kam_fail "the game did not end within 20 s of a click on quit at 60 Hz"
    kam_expect_eq "exit code after quit at 60 Hz" 0 "$KAM_EXIT"
    kam_expect_boxes gamexorg 0
    kam_stop_server
else
    kam_note "skipped the Xorg dummy server part"
fi

echo "PASS"
