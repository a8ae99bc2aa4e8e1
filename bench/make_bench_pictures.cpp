// Makes the pictures the import benchmark reads, row by row so that none is ever held whole:
// photo-like JPEGs of 26.5, 48 and 108 megapixels, 8448 x 10560 pictures in PNG, JPEG and BMP,
// a progressive JPEG of 50,001 scans and a 2 GiB file that is no picture at all.
//   make_bench_pictures FOLDER
#include <cstdio>
// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A photo-like row: soft gradients, a few waves and a little grain, the same for every run.
void PhotoRow(int32_t width, int32_t height, int32_t y, uint8_t* rgb) {
    // Seeded from y alone, so a row's grain does not depend on which rows were made before it. The
    // writers may ask for rows in any order, top down or bottom up, and get the same picture.
    uint32_t seed = 2463534242u ^ static_cast<uint32_t>(y) * 2654435761u;
    const double v = static_cast<double>(y) / height;
    for (int32_t x = 0; x < width; ++x) {
        const double u = static_cast<double>(x) / width;
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        // Grain runs from -6 to 6 and is shared by the three channels of a pixel, so it shifts
        // brightness more than hue.
        const int grain = static_cast<int>(seed % 13) - 6;
        const double wave = std::sin(u * 40 + std::sin(v * 13) * 3) * std::cos(v * 27);
        const int base[3] = {static_cast<int>(90 + 120 * u + 30 * wave), static_cast<int>(70 + 100 * v + 40 * wave),
                             static_cast<int>(160 - 90 * u * v - 30 * wave)};
        for (int c = 0; c < 3; ++c) {
            // With the constants above, red stays within 54 to 246, green within 24 to 216 and
            // blue within 34 to 196, grain included. The clamp matters once those constants
            // change: without it an overshoot would wrap, 260 becoming 4.
            const int value = base[c] + grain;
            rgb[x * 3 + c] = static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
        }
    }
}

// A smooth row that compresses to almost nothing.
void FlatRow(int32_t width, int32_t, int32_t y, uint8_t* rgb) {
    for (int32_t x = 0; x < width; ++x) {
        // Red steps once every 32 columns and green once every 32 rows. The cast keeps the low
        // eight bits, so at column 8192 (8192 >> 5 = 256) the ramp starts again from 0.
        rgb[x * 3 + 0] = static_cast<uint8_t>(x >> 5);
        rgb[x * 3 + 1] = static_cast<uint8_t>(y >> 5);
        rgb[x * 3 + 2] = 128;
    }
}

using RowMaker = void (*)(int32_t, int32_t, int32_t, uint8_t*);

// Only one row is in memory at a time. False means that the file could not be opened or closed; a
// fatal error inside libjpeg ends the process through its standard handler instead.
bool WriteJpeg(const std::string& path, int32_t width, int32_t height, int quality, RowMaker make) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    // The error handler must be in place before the compressor is created, since creation can
    // already report errors.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set first. They also reset the
    // quantisation tables, so the quality has to follow.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    for (int32_t y = 0; y < height; ++y) {
        make(width, height, y, row.data());
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    // Finishing flushes what libjpeg still buffers into the stream, so it must come before fclose.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return std::fclose(out) == 0;
}

bool WritePng(const std::string& path, int32_t width, int32_t height, RowMaker make) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, out);
    png_set_compression_level(png, 9);
    // Without interlacing each row is handed over once, from top to bottom. Interlaced output
    // would need the whole picture again for every pass.
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    for (int32_t y = 0; y < height; ++y) {
        make(width, height, y, row.data());
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(out) == 0;
}

// Appends the low `bytes` bytes of value, least significant first, whatever the host's byte order:
// 54 in four bytes becomes 54, 0, 0, 0.
void PutLe(std::vector<uint8_t>* out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

bool WriteBmp(const std::string& path, int32_t width, int32_t height, RowMaker make) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    // BMP rows are padded to a multiple of four bytes: a width of 5 gives 15 bytes, rounded up to
    // 16. The padding stays zero because the pixel loop never writes past width * 3.
    const uint32_t stride = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    std::vector<uint8_t> header = {'B', 'M'};
    // 54 is the 14-byte file header plus the 40-byte info header, and so also the offset of the
    // pixels. At 8448 x 10560 the sum is 267,632,694, which fits the 32-bit field.
    PutLe(&header, 54 + stride * static_cast<uint32_t>(height), 4);
    PutLe(&header, 0, 4);
    PutLe(&header, 54, 4);
    PutLe(&header, 40, 4);
    PutLe(&header, static_cast<uint32_t>(width), 4);
    // A positive height declares the rows bottom up, which is why the loop below counts y down.
    PutLe(&header, static_cast<uint32_t>(height), 4);
    PutLe(&header, 1, 2);
    PutLe(&header, 24, 2);
    for (int i = 0; i < 6; ++i) PutLe(&header, 0, 4);
    std::fwrite(header.data(), 1, header.size(), out);
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * 3), row(stride, 0);
    for (int32_t y = height - 1; y >= 0; --y) {  // bottom row first
        make(width, height, y, rgb.data());
        for (int32_t x = 0; x < width; ++x) {
            // BMP stores blue, green, red, so the outer two channels swap places.
            row[x * 3 + 0] = rgb[x * 3 + 2];
            row[x * 3 + 1] = rgb[x * 3 + 1];
            row[x * 3 + 2] = rgb[x * 3 + 0];
        }
        std::fwrite(row.data(), 1, row.size(), out);
    }
    return std::fclose(out) == 0;
}

// A flat grey progressive JPEG (a DC scan and one AC scan), whose AC scan is then repeated until
// the file holds `scans` scans: every repeat is a valid scan the decoder must work through.
bool WriteManyScans(const std::string& path, int32_t side, int scans) {
    // Starting from null and zero makes libjpeg allocate the buffer itself. Both variables are
    // final only after jpeg_finish_compress, and the caller then frees the memory.
    unsigned char* memory = nullptr;
    unsigned long size = 0;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &memory, &size);
    cinfo.image_width = cinfo.image_height = static_cast<JDIMENSION>(side);
    cinfo.input_components = 1;
    cinfo.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    // libjpeg keeps a pointer to this script, so it must outlive the compression. Coefficient 0
    // goes in the first scan and 1 to 63 in the second, as progressive JPEG keeps DC and AC apart.
    static jpeg_scan_info script[2];
    script[0] = {1, {0, 0, 0, 0}, 0, 0, 0, 0};
    script[1] = {1, {0, 0, 0, 0}, 1, 63, 0, 0};
    cinfo.scan_info = script;
    cinfo.num_scans = 2;
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(side), 128);
    for (int32_t y = 0; y < side; ++y) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    const std::vector<uint8_t> file(memory, memory + size);
    std::free(memory);
    // The second scan runs from the marker after the first scan's data to the end marker.
    size_t firstScan = 0;
    for (size_t i = 2; i + 1 < file.size(); ++i) {
        if (file[i] == 0xFF && file[i + 1] == 0xDA) {
            firstScan = i;
            break;
        }
    }
    size_t afterFirst = 0;
    // The scan header's length is big-endian and counts its own two bytes but not the marker. For
    // one component it is 8, so the data starts at firstScan + 10.
    const size_t dataStart = firstScan + 2 + (file[firstScan + 2] << 8 | file[firstScan + 3]);
    for (size_t i = dataStart; i + 1 < file.size(); ++i) {
        // Inside scan data, FF 00 is an escaped FF byte and FF D0 to FF D7 are restart markers.
        // Any other FF pair ends the scan, so tables written ahead of the second scan are repeated
        // with it.
        if (file[i] == 0xFF && file[i + 1] != 0x00 && (file[i + 1] < 0xD0 || file[i + 1] > 0xD7)) {
            afterFirst = i;
            break;
        }
    }
    const size_t end = file.size() - 2;  // the end marker
    // Checked before the output is opened, so a failed search leaves no file behind.
    if (firstScan == 0 || afterFirst == 0 || afterFirst >= end) return false;
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    std::fwrite(file.data(), 1, end, out);
    // Two scans are already written, hence the start at 2: for 50,001 scans this adds 49,999
    // copies.
    for (int i = 2; i < scans; ++i) std::fwrite(file.data() + afterFirst, 1, end - afterFirst, out);
    std::fwrite(file.data() + end, 1, 2, out);
    return std::fclose(out) == 0;
}

// Not a picture: a few bytes of text and then nothing (a sparse file of the given size).
bool WriteJunk(const std::string& path, uint64_t size) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    std::fputs("this is no picture at all\n", out);
    // Closed before resizing, so that the buffered text is in the file when it grows; the added
    // part reads as zeros.
    std::fclose(out);
    std::error_code failure;
    std::filesystem::resize_file(path, size, failure);
    return !failure;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: make_bench_pictures FOLDER\n", stderr);
        return 2;
    }
    const std::string folder = argv[1];
    std::filesystem::create_directories(folder);
    struct Job {
        const char* name;
        bool (*make)(const std::string&);
    };
    // The lambdas capture nothing, so they convert to plain function pointers. The junk size is
    // shifted in 64 bits because 2 << 30 does not fit a 32-bit int.
    const Job jobs[] = {
        {"photo-26mp.jpg", [](const std::string& p) { return WriteJpeg(p, 6304, 4204, 92, PhotoRow); }},
        {"photo-48mp.jpg", [](const std::string& p) { return WriteJpeg(p, 8000, 6000, 92, PhotoRow); }},
        {"photo-108mp.jpg", [](const std::string& p) { return WriteJpeg(p, 9000, 12000, 92, PhotoRow); }},
        {"large-8448x10560.png", [](const std::string& p) { return WritePng(p, 8448, 10560, FlatRow); }},
        {"large-8448x10560.jpg", [](const std::string& p) { return WriteJpeg(p, 8448, 10560, 75, FlatRow); }},
        {"large-8448x10560.bmp", [](const std::string& p) { return WriteBmp(p, 8448, 10560, FlatRow); }},
        {"scans-50001.jpg", [](const std::string& p) { return WriteManyScans(p, 4096, 50001); }},
        {"junk-2g.bin", [](const std::string& p) { return WriteJunk(p, uint64_t{2} << 30); }},
    };
    for (const Job& job : jobs) {
        const std::string path = folder + "/" + job.name;
        // Only the name is checked. After changing a size or a row maker, delete the old picture
        // to have it made again.
        if (std::filesystem::exists(path)) continue;
        if (!job.make(path)) {
            std::fprintf(stderr, "make_bench_pictures: cannot make %s\n", path.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    return 0;
}
