#!/usr/bin/env bash
# Sound effects through the real SDL sound device: SDL's disk driver writes the mixed output to a
# file, and the probe checks the effects' samples in it. Also: no usable driver is no device.
set -euo pipefail
build=${1:?usage: test_sound.sh BUILD_FOLDER}
probe="$build/probe_sound"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The disk driver writes in real time: the timeline takes about five seconds.
if ! SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/out.raw" "$probe" play "$work" 2>"$work/play.log"; then
  cat "$work/play.log" >&2
  echo "test_sound: the effects did not play through the disk driver" >&2
  exit 1
fi
"$probe" check "$work/out.raw"

# A driver that cannot open is the game's no-sound path: no device, nothing played.
status=0
SDL_AUDIODRIVER=no-such-driver "$probe" play "$work" 2>/dev/null || status=$?
if [[ $status -ne 3 ]]; then
  echo "test_sound: with no usable driver the probe should find no device (3), it gave $status" >&2
  exit 1
fi
echo "test_sound: disk output as expected; no driver means no device"
