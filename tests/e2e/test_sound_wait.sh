#!/usr/bin/env bash
# Sound effects converted in the event wait, or only when first played, sound exactly as effects
# converted at once: SDL's disk driver writes the mixed output, probe_sound checks its samples.
# shellcheck source=tests/e2e/lib.sh disable=SC2154  # NAME_pid and NAME_out come from kam_spawn
set -euo pipefail
build=${1:?usage: test_sound_wait.sh BUILD_FOLDER}
source "$(dirname "$0")/lib.sh"
kam_use_build "$build"
work="$KAM_TMP/sound_wait"
mkdir -p "$work"

kam_spawn play env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/out.raw" "$build/probe_sound_wait" play "$work"
kam_wait_exit "$play_pid" 120 || kam_fail "the effects did not finish playing through the disk driver"
kam_expect_eq "the probe's exit code after playing" 0 "$KAM_EXIT"
kam_spawn check "$build/probe_sound" check "$work/out.raw"
kam_wait_exit "$check_pid" 60 || kam_fail "the check of the disk output did not finish"
kam_expect_eq "the check of the disk output (exit code)" 0 "$KAM_EXIT"
cat "$check_out"
echo "test_sound_wait: effects converted in the wait or at their first play sound as expected"
