// The puzzle maker: any picture file into the game's puzzle picture and its title thumbnail, for
// the packer's puzzle command and for the game's own picture choice.
#pragma once

#include <atomic>
#include <string>

#include "tools/image_io.h"

// The board's picture and the thumbnail the title screen shows for it.
inline constexpr char kPuzzlePictureName[] = "16_02_puzzle10.mmm";
inline constexpr char kPuzzleThumbnailName[] = "16_02_puzzle180.mmm";
inline constexpr int kPuzzleWidth = 576, kPuzzleHeight = 720;
inline constexpr int kThumbnailWidth = 96, kThumbnailHeight = 120;

// Reads the PNG, JPEG or BMP picture at `inputPath`, takes its largest centred part of the
// board's shape (4 : 5), resizes it by area averaging and writes the two
// picture files into `folder`, which is made when it does not exist. False with `error` set to a
// sentence naming the file at fault; then `inputRefused` (when given) tells whether the picture
// was the problem (true) or the folder or the writing (false). The two files are replaced as one
// step (tools/file_pair.h): whatever happens, the folder holds the old pair or the new one, and
// when this returns false the old pair is there as it was. The picture is read row by row and
// resized as it is read (ReadBoardPictures), within a bounded memory and two seconds of
// processor time; `fault` (when given) says what kind of problem a refused picture has.
bool MakePuzzleFiles(const std::string& inputPath, const std::string& folder, std::string* error,
                     bool* inputRefused = nullptr, const std::string& pictureName = kPuzzlePictureName,
                     const std::string& thumbnailName = kPuzzleThumbnailName, PictureFault* fault = nullptr,
                     const std::atomic<bool>* stop = nullptr);

// Undoes an import into `folder` that a kill or a power loss interrupted, so that the folder
// holds the old pair again, and removes what imports left there. Run before the pair is read.
// False with `error` set when the folder cannot be changed.
bool RecoverPuzzleFiles(const std::string& folder, std::string* error,
                        const std::string& pictureName = kPuzzlePictureName,
                        const std::string& thumbnailName = kPuzzleThumbnailName);
