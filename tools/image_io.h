// Pictures in and out of the tools: PNG (libpng), JPEG (libjpeg) and 24-bit BMP files, and the
// game's scrambled ".mmm" picture files, all through one plain RGB image record. The readers
// refuse a picture larger than 16384 pixels a side before decoding it, and their memory grows
// with the rows that really arrive, not with the size a file declares.
#pragma once

#include <cstdint>
#include <cstdio>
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

// Only the sides: empty when both are positive and at most 16384 pixels. For pictures that are
// reduced as they are read, whose own size never has to fit a picture file.
std::string InputSideProblem(int64_t width, int64_t height);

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

// ---- reading a picture file row by row, for pictures too large to be held whole ----------------

// What kind of problem stopped a picture being read, for the words the player is given.
enum class PictureFault {
    kNone,
    kNotAPicture,  // neither a PNG, a JPEG nor a BMP
    kDamaged,      // one of them, but broken or cut short
    kUnsupported,  // one of them, of a kind the readers do not take (CMYK, transparent, 8-bit BMP...)
    kTooLarge,     // more than 16384 pixels a side, or empty
    kTooCostly,    // would need more memory or time than a picture may take
    kCannotRead,   // the file itself could not be read (a folder, a failing disk)
    kStopped,      // the caller asked the reading to stop
};

// Where a streaming reader puts a picture: told its size before any pixel, then given every
// pixel once, row by row (an interlaced PNG gives each row in several passes).
class RowSink {
public:
    virtual ~RowSink() = default;
    // The picture's stored size and EXIF orientation (1 to 8; 1 for PNG and BMP). Returns the
    // eighths of each side (1 to 8) the pixels are wanted at; only a JPEG reader can deliver
    // fewer than 8, the others always deliver the stored size.
    virtual int Begin(int32_t width, int32_t height, int orientation) = 0;
    // The size the pixels come at: the stored size, or a JPEG's scaled one. False refuses it
    // (no memory); the reader then stops with kTooCostly.
    virtual bool Size(int32_t width, int32_t height) = 0;
    // `count` RGB pixels of row `y`, at columns first, first + step, first + 2 step...
    virtual void Pixels(int32_t y, int32_t first, int32_t step, int32_t count, const uint8_t* rgb) = 0;
    // Asked now and then while reading; false stops the reader with kTooCostly.
    virtual bool Continue() = 0;
};

// Reads the picture file at `path` into `sink`: its first bytes say which format it is, its
// header is checked before its body is read, and only a few rows' worth of it is held at once
// (a progressive JPEG holds its coefficients, within a fixed memory limit). False with `error`
// (a sentence without the file's name) and `fault` set.
bool StreamPictureFile(const std::string& path, RowSink* sink, std::string* error, PictureFault* fault);
// The readers of one format, from an open file of `size` bytes, positioned at its start.
bool StreamPng(std::FILE* in, uint64_t size, RowSink* sink, std::string* error, PictureFault* fault);
bool StreamJpeg(std::FILE* in, uint64_t size, RowSink* sink, std::string* error, PictureFault* fault);
bool StreamBmp(std::FILE* in, uint64_t size, RowSink* sink, std::string* error, PictureFault* fault);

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
