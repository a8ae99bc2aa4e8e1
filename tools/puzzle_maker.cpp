// The puzzle maker: a picture cut to the board's shape and resized by area averaging, as it is
// read, into the puzzle picture and its thumbnail, which replace the old pair as one step.
#include "tools/puzzle_maker.h"

#include <cstdint>
#include <filesystem>
#include <vector>

#include "tools/board_part.h"
#include "tools/file_pair.h"
#include "tools/image_io.h"
#include "tools/pack.h"

namespace {

// The processor time a picture may take to read, whatever its file declares.
constexpr double kMostReadingSeconds = 2.0;
// ReadBoardPictures takes a single reduction factor for both sides, so 576 / 96 and 720 / 120 must
// agree; here both give 6.
static_assert(kPuzzleWidth % kThumbnailWidth == 0 && kPuzzleWidth / kThumbnailWidth == kPuzzleHeight / kThumbnailHeight,
              "the thumbnail is the puzzle picture reduced by a whole factor");

// Making and recovering both build their pair here, so equal arguments name the same two files,
// picture first; an empty folder means the current one.
FilePair PuzzleFilePair(const std::string& folder, const std::string& pictureName, const std::string& thumbnailName) {
    return FilePair{folder.empty() ? std::string(".") : folder, {pictureName, thumbnailName}};
}

// Always returns false, so a caller can fail in one statement. `byInput` separates a picture that
// cannot be used from trouble on the output side; `inputRefused` may be null, `error` may not.
bool Refuse(bool* inputRefused, bool byInput, std::string* error, const std::string& why) {
    if (inputRefused != nullptr) *inputRefused = byInput;
    *error = why;
    return false;
}

}  // namespace

// `inputRefused` is written only on failure, so it means nothing after true. `fault` starts as
// kNone and changes only when reading fails; a failed encoding leaves it at kNone.
bool MakePuzzleFiles(const std::string& inputPath, const std::string& folder, std::string* error,
                     bool* inputRefused, const std::string& pictureName, const std::string& thumbnailName,
                     PictureFault* fault, const std::atomic<bool>* stop) {
    if (fault != nullptr) *fault = PictureFault::kNone;
    const std::filesystem::path base = folder.empty() ? std::filesystem::path(".") : std::filesystem::path(folder);
    std::string why;
    // Both names are checked before the costly reading, so a bad output path is refused early.
    for (const std::string* name : {&pictureName, &thumbnailName}) {
        if (!CheckOutputPath((base / *name).string(), inputPath, &why)) return Refuse(inputRefused, false, error, why);
    }
    RgbImage puzzle, thumbnail;
    PictureFault readFault = PictureFault::kNone;
    if (!ReadBoardPictures(inputPath, kPuzzleWidth, kPuzzleHeight, kPuzzleWidth / kThumbnailWidth, kMostReadingSeconds,
                           &puzzle, &thumbnail, &why, &readFault, stop)) {
        if (fault != nullptr) *fault = readFault;
        return Refuse(inputRefused, true, error, inputPath + ": " + why);
    }
    std::vector<uint8_t> puzzleFile, thumbnailFile;
    // Both files are complete in memory before the folder is touched, so a failure up to here
    // leaves the old pair alone.
    if (!EncodePictureFile(puzzle, &puzzleFile, &why) || !EncodePictureFile(thumbnail, &thumbnailFile, &why)) {
        return Refuse(inputRefused, true, error, inputPath + ": " + why);
    }

    std::error_code failure;
    // The error code is tested, not the result, which is also false when the folder already
    // exists.
    std::filesystem::create_directories(base, failure);
    if (failure) return Refuse(inputRefused, false, error, "cannot make the folder " + base.string() + ": " + failure.message());
    // Same order as the names in PuzzleFilePair; swapping them would put each picture under the
    // other's name.
    const std::vector<uint8_t> contents[2] = {std::move(puzzleFile), std::move(thumbnailFile)};
    if (!ReplaceFilePair(PuzzleFilePair(base.string(), pictureName, thumbnailName), contents, &why)) {
        return Refuse(inputRefused, false, error, why);
    }
    return true;
}

bool RecoverPuzzleFiles(const std::string& folder, std::string* error, const std::string& pictureName,
                        const std::string& thumbnailName) {
    return RecoverFilePair(PuzzleFilePair(folder, pictureName, thumbnailName), error);
}
