// Pictures read row by row for the puzzle: what each kind of file is taken or refused as, from
// the largest pictures taken to files that are damaged, cut short, no picture at all or that
// would cost more than a picture may.
#include <cstdio>
// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tools/board_part.h"
#include "tools/image_io.h"
#include "tools/puzzle_maker.h"

namespace {

using testing_support::TempDir;

// A flat grey JPEG of any size, made row by row; progressive when asked.
std::vector<uint8_t> FlatJpeg(int32_t width, int32_t height, bool progressive) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    // The error manager has to be in place before jpeg_create_compress, which may already report
    // errors through it.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    // A null buffer with size 0 makes jpeg_mem_dest allocate and grow the memory itself; the
    // caller then owns it and must free it.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 1;
    cinfo.in_color_space = JCS_GRAYSCALE;
    // The defaults depend on the input colour space, so that is set first. The progressive scan
    // script comes afterwards, because setting the defaults would clear it.
    jpeg_set_defaults(&cinfo);
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    // One row serves for the whole picture, so even 16384 x 16384 pixels never exist uncompressed
    // here. The value 90 is what the test below expects back.
    std::vector<uint8_t> row(static_cast<size_t>(width), 90);
    // jpeg_write_scanlines advances next_scanline, which is what ends the loop.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&cinfo, &pointer, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // The buffer pointer and size are final only after jpeg_finish_compress, and destroying the
    // compressor does not free the buffer, so it is copied and then freed here.
    std::vector<uint8_t> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

// The progressive JPEG with its last scan repeated until it holds `scans` scans.
std::vector<uint8_t> WithScans(const std::vector<uint8_t>& jpeg, int scans) {
    // Finds the last start-of-scan marker, 0xFF 0xDA. Compressed data cannot imitate it, because a
    // 0xFF byte there is followed by a stuffed zero. The input must hold a scan and finish with
    // the two-byte end marker.
    size_t last = 0;
    for (size_t i = 2; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) last = i;
    // Leaves off the end marker, so the copies can follow the scans already there, and one end
    // marker closes the whole file.
    std::vector<uint8_t> out(jpeg.begin(), jpeg.end() - 2);
    const std::vector<uint8_t> scan(jpeg.begin() + static_cast<ptrdiff_t>(last), jpeg.end() - 2);
    for (int i = 0; i < scans; ++i) out.insert(out.end(), scan.begin(), scan.end());
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

// A single grey level for the PNG and BMP rows, which are all damaged or unsupported variants; its
// value is never checked.
RgbImage Flat(int32_t width, int32_t height) {
    RgbImage image;
    image.width = width;
    image.height = height;
    image.rgb.assign(static_cast<size_t>(width) * height * 3, 120);
    return image;
}

TEST(PictureStream, EachFileIsTakenOrRefusedForWhatItIs) {
    TempDir dir;
    std::string error;
    std::vector<uint8_t> png;
    ASSERT_TRUE(EncodePng(Flat(300, 200), &png, &error)) << error;
    // Removes the 12-byte end chunk and the 18 bytes before it.
    std::vector<uint8_t> cutPng(png.begin(), png.end() - 30);
    std::vector<uint8_t> badCrc = png;
    // The checksum follows the 8-byte signature, 4 bytes of length, 4 of type and 13 of header
    // data: 8 + 4 + 4 + 13 = 29.
    badCrc[29] ^= 0xFF;  // the header chunk's checksum
    const std::vector<uint8_t> jpeg = FlatJpeg(800, 1000, false);
    std::vector<uint8_t> cutJpeg(jpeg.begin(), jpeg.begin() + static_cast<ptrdiff_t>(jpeg.size() / 2));
    std::vector<uint8_t> bmp = EncodeBmp(Flat(300, 200));
    std::vector<uint8_t> cutBmp(bmp.begin(), bmp.begin() + static_cast<ptrdiff_t>(bmp.size() - 100));
    std::vector<uint8_t> bmp8 = bmp;
    // The depth field lies 14 bytes into the info header, which itself follows the 14-byte file
    // header.
    bmp8[28] = 8;  // 8 bits per pixel
    // Several rows come in pairs around a limit. A side of 16384 is taken and 16385 refused. The
    // baseline file of 16384 x 16384 passes while a progressive one of 6000 x 6000 does not, since
    // a progressive decoder must hold the coefficients of the whole picture. The file with a
    // thousand extra scans is only 64 x 64, so its scans and not its size make it costly.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        PictureFault fault;
        const char* says;
    } cases[] = {
        {"a 108-megapixel photo's size", FlatJpeg(9000, 12000, false), PictureFault::kNone, ""},
        {"the largest side", FlatJpeg(16384, 16384, false), PictureFault::kNone, ""},
        {"a progressive JPEG", FlatJpeg(2000, 2500, true), PictureFault::kNone, ""},
        {"no picture", {'j', 'u', 'n', 'k', 0, 1, 2, 3, 4, 5}, PictureFault::kNotAPicture, "not a PNG, JPEG or BMP"},
        {"an empty file", {}, PictureFault::kNotAPicture, "not a PNG, JPEG or BMP"},
        {"a PNG cut short", cutPng, PictureFault::kDamaged, "the PNG file is damaged or cut short"},
        {"a PNG with a broken checksum", badCrc, PictureFault::kDamaged, "the PNG file is damaged or cut short"},
        {"a JPEG cut short", cutJpeg, PictureFault::kDamaged, "the JPEG file is damaged or cut short"},
        {"just a JPEG's start", {0xFF, 0xD8, 0xFF}, PictureFault::kDamaged, "the JPEG file is damaged or cut short"},
        {"a BMP cut short", cutBmp, PictureFault::kDamaged, "the BMP file is damaged or cut short"},
        {"a BMP's first bytes", {'B', 'M', 0, 0}, PictureFault::kDamaged, "the BMP file is damaged or cut short"},
        {"an 8-bit BMP", bmp8, PictureFault::kUnsupported, "8 bits per pixel"},
        {"a JPEG too wide", FlatJpeg(16385, 16, false), PictureFault::kTooLarge, "too large (16385 x 16 pixels)"},
        {"thousands of scans", WithScans(FlatJpeg(64, 64, true), 1000), PictureFault::kTooCostly, "more scans"},
        {"a progressive JPEG too large to hold", FlatJpeg(6000, 6000, true), PictureFault::kTooCostly, "memory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The name has no extension, so the kind of file can only be told from its contents. Each
        // case overwrites the one before.
        dir.Write("picture", c.bytes);
        RgbImage puzzle, thumbnail;
        PictureFault fault = PictureFault::kNone;
        // The string is shared by all cases, and a message left from the previous one could
        // satisfy the search below.
        error.clear();
        const bool read = ReadBoardPictures(dir.File("picture"), kPuzzleWidth, kPuzzleHeight, 6, 2.0, &puzzle,
                                            &thumbnail, &error, &fault);
        EXPECT_EQ(read, c.fault == PictureFault::kNone) << error;
        EXPECT_EQ(static_cast<int>(fault), static_cast<int>(c.fault)) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // Whatever the shape of the input, the results have the fixed board sizes: the square
        // 16384 x 16384 picture is taken as well as the 4 to 5 one of 2000 x 2500.
        if (read) {
            EXPECT_EQ(puzzle.width, kPuzzleWidth);
            EXPECT_EQ(puzzle.height, kPuzzleHeight);
            EXPECT_EQ(thumbnail.width, kThumbnailWidth);
            EXPECT_EQ(puzzle.rgb[0], 90);  // the flat grey through the decoder's scaling
        }
    }
}

// Reading stops when asked to, and says so.
TEST(PictureStream, AReadAskedToStopStops) {
    TempDir dir;
    dir.Write("large.jpg", FlatJpeg(4000, 5000, false));
    // Set before the read begins, so the outcome does not depend on timing or a second thread. The
    // file is intact and of an accepted size, which leaves the flag as the reason for the refusal.
    std::atomic<bool> stop{true};
    RgbImage puzzle, thumbnail;
    PictureFault fault = PictureFault::kNone;
    std::string error;
    EXPECT_FALSE(ReadBoardPictures(dir.File("large.jpg"), kPuzzleWidth, kPuzzleHeight, 6, 2.0, &puzzle, &thumbnail,
                                   &error, &fault, &stop));
    EXPECT_EQ(static_cast<int>(fault), static_cast<int>(PictureFault::kStopped)) << error;
}

}  // namespace
