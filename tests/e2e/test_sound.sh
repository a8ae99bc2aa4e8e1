#!/usr/bin/env bash
# Sound effects through the real SDL sound device: SDL's disk driver writes the mixed output to a
# file, and the probe checks the effects' samples in it. Also: no usable driver is no device.
# shellcheck source=tests/e2e/lib.sh disable=SC2154  # NAME_pid and NAME_err come from kam_spawn
set -euo pipefail
build=${1:?usage: test_sound.sh BUILD_FOLDER}
probe="$build/probe_sound"
source "$(dirname "$0")/lib.sh"
kam_use_build "$build"
work="$KAM_TMP/sound"
mkdir -p "$work"

# The disk driver writes in real time: the timeline takes about five seconds.
kam_spawn play env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/out.raw" "$probe" play "$work"
kam_wait_exit "$play_pid" 120 || kam_fail "the effects did not finish playing through the disk driver"
kam_expect_eq "the probe's exit code after playing" 0 "$KAM_EXIT"
kam_spawn check "$probe" check "$work/out.raw"
kam_wait_exit "$check_pid" 60 || kam_fail "the check of the disk output did not finish"
kam_expect_eq "the check of the disk output (exit code)" 0 "$KAM_EXIT"
cat "$check_out"

# A driver that cannot open is the game's no-sound path: no device, nothing played.
kam_spawn nodriver env SDL_AUDIODRIVER=no-such-driver "$probe" play "$work"
kam_wait_exit "$nodriver_pid" 60 || kam_fail "the probe did not end with no usable driver"
kam_expect_eq "with no usable driver the probe finds no device (exit code)" 3 "$KAM_EXIT"
echo "test_sound: disk output as expected; no driver means no device"
