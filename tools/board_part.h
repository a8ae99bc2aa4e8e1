// The puzzle picture and its thumbnail made straight from a picture file as its rows arrive: the
// board-shaped part is worked out from the header, and each pixel of it is averaged into the
// pixels of the result it falls in, so that any file costs a bounded memory and time.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "tools/image_io.h"

// The largest centred part of a width x height picture with the proportions of
// shapeWidth : shapeHeight, as [left, right) x [top, bottom).
struct PartRect {
    int32_t left, top, right, bottom;
};
PartRect CentredPart(int64_t width, int64_t height, int64_t shapeWidth, int64_t shapeHeight);

// Reads the picture at `path` (PNG, JPEG or BMP), stands it upright by its EXIF orientation and
// makes its largest centred part of the proportions of width : height into `picture` (width x
// height) and `small` (width / reduction x height / reduction), each pixel the average of the
// area of the part it covers. A JPEG is decoded scaled down by its own decoder to no less than the
// size needed. At most `cpuSeconds` of processor time go into the reading, and it stops soon after
// `stop` (when given) turns true, with kStopped. False with `error` (without the file's name) and
// `fault` set.
bool ReadBoardPictures(const std::string& path, int32_t width, int32_t height, int32_t reduction, double cpuSeconds,
                       RgbImage* picture, RgbImage* small, std::string* error, PictureFault* fault,
                       const std::atomic<bool>* stop = nullptr);
