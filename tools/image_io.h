// Pictures in and out of the tools: PNG (libpng), JPEG (libjpeg) and 24-bit BMP files, and the
// game's scrambled ".mmm" picture files, all through one plain RGB image record. The readers
// refuse a picture larger than 16384 pixels a side before decoding it, and their memory grows
// with the rows that really arrive, not with the size a file declares.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Rows top first, unpadded, three bytes per pixel: red, green, blue.
struct RgbImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb;
};

// Empty when a picture of this size fits a picture file (positive sides of at most 32767 pixels,
// rows within what the game's loader accepts); otherwise why not.
std::string PictureSizeProblem(int64_t width, int64_t height);

// PictureSizeProblem, and also refuses pictures of more than 16384 pixels a side: the largest
// the packer reads.
std::string InputSizeProblem(int64_t width, int64_t height);

// PNG files of any colour type and depth are turned into 8-bit RGB (palettes and grey expanded,
// 16-bit channels scaled down). An alpha channel is accepted only when every pixel is opaque.
bool DecodePng(const std::vector<uint8_t>& bytes, RgbImage* image, std::string* error);
// Baseline and progressive JPEG files in grey or colour (not CMYK), turned upright by their
// EXIF orientation. A file whose data ends before its last row is refused.
bool DecodeJpeg(const std::vector<uint8_t>& bytes, RgbImage* image, std::string* error);
// Uncompressed 24-bit BMP files, bottom-up or top-down.
bool DecodeBmp(const std::vector<uint8_t>& bytes, RgbImage* image, std::string* error);
// "PNG", "JPEG" or "BMP" as the first bytes say, or null for none of them.
const char* PictureFormatName(const std::vector<uint8_t>& bytes);
// A PNG, a JPEG or a BMP, told apart by their first bytes.
bool DecodeImageFile(const std::vector<uint8_t>& bytes, RgbImage* image, std::string* error);

bool EncodePng(const RgbImage& image, std::vector<uint8_t>* bytes, std::string* error);
std::vector<uint8_t> EncodeBmp(const RgbImage& image);

// The game's picture file: 8-byte header, 4-byte-padded 24-bit rows bottom row first, scrambled
// the way the game's loader reads them back. False with `error` when the picture does not fit.
bool EncodePictureFile(const RgbImage& image, std::vector<uint8_t>* bytes, std::string* error);
// Why `image` cannot become a picture file (its size, or pixels that do not match it); empty when it can.
std::string PictureFileProblem(const RgbImage& image);
// The same picture file handed to `put` header first and then row by row, so that it never has
// to be held whole; false when the picture cannot become one or `put` fails.
bool PutPictureFile(const RgbImage& image, const std::function<bool(const uint8_t*, size_t)>& put);
// A 24-bit picture file back into RGB; refuses other bit counts and files shorter than announced.
bool DecodePictureFile(const std::vector<uint8_t>& bytes, RgbImage* image, std::string* error);
