#!/usr/bin/env bash
# Makes a small seed corpus for each fuzz target from the game's own tools and ImageMagick:
#   fuzz/make_seeds.sh BUILD OUT   (BUILD holds kamorin-make-assets and kamorin-pack)
# OUT/<target>/ then holds a few files of every kind the target reads, each a few KB at most.
set -euo pipefail
build=$(realpath "$1")
out=$(realpath -m "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$out"/{fuzz_pack_picture,fuzz_pack_sound,fuzz_unpack,fuzz_picture,fuzz_sound}
"$build/kamorin-make-assets" "$work/data" > /dev/null
"$build/kamorin-pack" unpack "$work/data/16_02_puzzle180.mmm" "$work/thumb.png" > /dev/null
small="$work/small.png"
convert "$work/thumb.png" -resize 12x15! "$small"

pictures="$out/fuzz_pack_picture"
cp "$small" "$pictures/rgb.png"
convert "$small" -interlace PNG "$pictures/interlaced.png"
convert "$small" -colors 8 PNG8:"$pictures/palette.png"
convert "$small" -colorspace Gray "$pictures/grey.png"
convert "$small" -depth 16 PNG48:"$pictures/deep.png"
convert "$small" -alpha opaque PNG32:"$pictures/rgba.png"
convert "$small" -quality 90 "$pictures/baseline.jpg"
convert "$small" -quality 90 -interlace JPEG "$pictures/progressive.jpg"
convert "$small" -colorspace Gray "$pictures/grey.jpg"
# A photo stored sideways: an Exif block with orientation 6 right after the start marker.
python3 - "$pictures/baseline.jpg" "$pictures/turned.jpg" <<'PY'
import struct, sys
jpeg = open(sys.argv[1], "rb").read()
tiff = b"II*\0" + struct.pack("<IH", 8, 1) + struct.pack("<HHIHH", 0x0112, 3, 1, 6, 0) + struct.pack("<I", 0)
exif = b"Exif\0\0" + tiff
open(sys.argv[2], "wb").write(jpeg[:2] + b"\xff\xe1" + struct.pack(">H", len(exif) + 2) + exif + jpeg[2:])
PY
convert "$small" -type TrueColor BMP3:"$pictures/rgb.bmp"

# Two short WAV files: 8-bit mono and 16-bit stereo.
python3 - "$out/fuzz_pack_sound" <<'PY'
import math, struct, sys, wave
for name, channels, width in (("mono8.wav", 1, 1), ("stereo16.wav", 2, 2)):
    with wave.open(f"{sys.argv[1]}/{name}", "wb") as w:
        w.setnchannels(channels); w.setsampwidth(width); w.setframerate(11025)
        frames = bytearray()
        for i in range(200):
            v = math.sin(i / 5)
            sample = bytes([int(128 + 100 * v)]) if width == 1 else struct.pack("<h", int(20000 * v))
            frames += sample * channels
        w.writeframes(bytes(frames))
PY

for wav in "$out"/fuzz_pack_sound/*.wav; do
  "$build/kamorin-pack" sound "$wav" "$out/fuzz_unpack/$(basename "$wav" .wav).WWW" > /dev/null
done
"$build/kamorin-pack" picture "$small" "$out/fuzz_unpack/small.mmm" > /dev/null
cp "$out"/fuzz_unpack/*.WWW "$out/fuzz_sound/"
# The picture target takes 12 bytes of write parameters before the file.
for mmm in "$out"/fuzz_unpack/*.mmm; do
  { printf '\x20\x20\x00\x00\x00\x00\x00\x0c\x0f\xff\x01\x01'; cat "$mmm"; } > "$out/fuzz_picture/$(basename "$mmm")"
done
du -b "$out"/*/* | sort -n | tail -3
