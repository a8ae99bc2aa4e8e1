// The packer's commands and the default-asset generators, shared by kamorin-pack,
// kamorin-make-assets and the tests. Each command prints its own errors to stderr and returns
// the process exit code (0 success, 1 bad input, 2 output not written).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

int PackPictureCommand(const std::string& input, const std::string& output);
int UnpackPictureCommand(const std::string& input, const std::string& output);
int PackSoundCommand(const std::string& input, const std::string& output);
int UnpackSoundCommand(const std::string& input, const std::string& output);
// Makes the puzzle picture (576 x 720) and its title thumbnail (96 x 120) in `folder` from any
// picture: its largest centred part of the board's shape, resized with area averaging.
int PackPuzzleCommand(const std::string& input, const std::string& folder);

// Make the game's default pictures (the ".mmm" files) and sounds ("PLY.WWW", "COM.WWW") in
// `folder`; false after printing what went wrong.
bool MakeDefaultPictures(const std::string& folder);
bool MakeDefaultSounds(const std::string& folder);

// Writes `bytes` to `path` through a temporary name in the same folder and a rename, so a
// failed write never leaves a half-written file. False with `error` set on failure.
bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);
// The whole file, or false with `error` set.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* error);
