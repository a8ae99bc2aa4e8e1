// The packer's commands and the default-asset generators, shared by kamorin-pack,
// kamorin-make-assets and the tests. Each command prints its own errors to stderr and, when it
// succeeds, one line on stdout saying what it wrote where; it returns the process exit code
// (0 success, kExitBadInput, kExitNotWritten: tools/cli.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

int PackPictureCommand(const std::string& input, const std::string& output);
int UnpackPictureCommand(const std::string& input, const std::string& output);
int PackSoundCommand(const std::string& input, const std::string& output);
int UnpackSoundCommand(const std::string& input, const std::string& output);
// Unpacks a picture file into a PNG or a sound file into a WAV, telling them apart by name and
// content; anything else is refused as not one of the game's files.
int UnpackCommand(const std::string& input, const std::string& output);
// Makes the puzzle picture (576 x 720) and its title thumbnail (96 x 120) in `folder` from any
// picture the packer reads (MakePuzzleFiles, tools/puzzle_maker.h).
int PackPuzzleCommand(const std::string& input, const std::string& folder);

// Make the game's default pictures (the ".mmm" files) and sounds ("PLY.WWW", "COM.WWW") in
// `folder`; false after printing what went wrong.
bool MakeDefaultPictures(const std::string& folder);
bool MakeDefaultSounds(const std::string& folder);

// False with `error` set when `output` may not be written: it is a link, a folder, a device or
// anything else but a regular file, or it is the file `input` (when `input` is not empty).
bool CheckOutputPath(const std::string& output, const std::string& input, std::string* error);
// Writes `bytes` to `path` through a temporary name in the same folder and a rename, so a
// failed write never leaves a half-written file; refuses what CheckOutputPath refuses. False with
// `error` set on failure, and then nothing at `path` has changed.
bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);
// The same for a file made piece by piece: `produce` hands each piece to the sink it is given, in
// order, and returns false when the sink did (a write failed) or it cannot go on.
using ByteSink = std::function<bool(const uint8_t* bytes, size_t size)>;
bool WriteFileAtomically(const std::string& path, const std::function<bool(const ByteSink&)>& produce,
                         std::string* error);
// The whole of a regular file (or of what a link names), or false with `error` set; folders,
// FIFOs and devices are refused without being opened.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* error);
