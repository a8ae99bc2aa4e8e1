// Reading and writing PNG, 24-bit BMP and the game's picture files for the tools.
#include "tools/image_io.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "assets/descramble.h"
#include "assets/picture_file.h"

namespace {

constexpr int64_t kMaxSide = 32767;  // the picture file's sizes are signed 16-bit fields

uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
void PutLe32(std::vector<uint8_t>* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutLe16(std::vector<uint8_t>* out, uint16_t v) {
    out->push_back(static_cast<uint8_t>(v));
    out->push_back(static_cast<uint8_t>(v >> 8));
}

// ---- PNG reading through libpng's classic interface ------------------------------------------
// libpng reports errors by longjmp, so the reading itself works only on plain data: no object
// with a destructor lives in the frame that calls setjmp.

struct PngReader {
    const uint8_t* data;
    size_t size;
    size_t offset;
    char message[200];
};

void PngRead(png_structp png, png_bytep out, png_size_t count) {
    auto* reader = static_cast<PngReader*>(png_get_io_ptr(png));
    if (count > reader->size - reader->offset) png_error(png, "the file ends early");
    std::memcpy(out, reader->data + reader->offset, count);
    reader->offset += count;
}

void PngError(png_structp png, png_const_charp message) {
    auto* reader = static_cast<PngReader*>(png_get_error_ptr(png));
    std::snprintf(reader->message, sizeof reader->message, "%s", message);
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

enum class PngOutcome { kOk, kBroken, kTooLarge, kTransparent };

struct PngResult {
    uint32_t width, height;
    int colorType;  // the file's own colour type, before expansion
};

const char* ColourTypeName(int colorType) {
    switch (colorType) {
        case PNG_COLOR_TYPE_GRAY: return "grey";
        case PNG_COLOR_TYPE_GRAY_ALPHA: return "grey with alpha";
        case PNG_COLOR_TYPE_PALETTE: return "palette with transparency";
        case PNG_COLOR_TYPE_RGB: return "RGB with a transparent colour";
        case PNG_COLOR_TYPE_RGB_ALPHA: return "RGBA";
        default: return "unknown";
    }
}

// Reads the whole picture as 8-bit RGB into `pixels` (resized here). `sizeProblem` is filled
// when the picture is too large, before its rows are allocated.
PngOutcome ReadPngPixels(PngReader* reader, PngResult* result, std::vector<uint8_t>* pixels,
                         std::string* sizeProblem) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, reader, PngError, PngWarning);
    if (png == nullptr) return PngOutcome::kBroken;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return PngOutcome::kBroken;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return PngOutcome::kBroken;
    }
    png_set_read_fn(png, reader, PngRead);
    png_read_info(png, info);
    result->width = png_get_image_width(png, info);
    result->height = png_get_image_height(png, info);
    result->colorType = png_get_color_type(png, info);
    *sizeProblem = PictureSizeProblem(result->width, result->height);
    if (!sizeProblem->empty()) {
        png_destroy_read_struct(&png, &info, nullptr);
        return PngOutcome::kTooLarge;
    }
    png_set_expand(png);  // palettes to RGB, small grey depths to 8 bits, transparency to alpha
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const uint32_t channels = png_get_channels(png, info);  // 3, or 4 with alpha
    const uint32_t width = result->width, height = result->height;
    // The rows are read pass by pass into a buffer of the final layout (4 bytes per pixel so
    // that both channel counts fit), then packed to RGB.
    pixels->assign(static_cast<size_t>(width) * height * 4, 0);
    for (int pass = 0; pass < passes; ++pass)
        for (uint32_t y = 0; y < height; ++y)
            png_read_row(png, pixels->data() + static_cast<size_t>(y) * width * channels, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);

    uint8_t* data = pixels->data();
    const size_t count = static_cast<size_t>(width) * height;
    if (channels == 4) {
        for (size_t i = 0; i < count; ++i)
            if (data[i * 4 + 3] != 0xFF) return PngOutcome::kTransparent;
        for (size_t i = 0; i < count; ++i) {
            data[i * 3 + 0] = data[i * 4 + 0];
            data[i * 3 + 1] = data[i * 4 + 1];
            data[i * 3 + 2] = data[i * 4 + 2];
        }
    }
    pixels->resize(count * 3);
    return PngOutcome::kOk;
}

}  // namespace

std::string PictureSizeProblem(int64_t width, int64_t height) {
    char text[200];
    if (width <= 0 || height <= 0) {
        std::snprintf(text, sizeof text, "the picture is empty (%lld x %lld pixels)", static_cast<long long>(width),
                      static_cast<long long>(height));
        return text;
    }
    if (width > kMaxSide || height > kMaxSide || height * DDDibFileRowBytes(width, 24) > kDibMaxRowBytes) {
        std::snprintf(text, sizeof text,
                      "the picture is too large (%lld x %lld pixels): a picture file holds at most %lld pixels "
                      "a side and %lld MiB of rows",
                      static_cast<long long>(width), static_cast<long long>(height), static_cast<long long>(kMaxSide),
                      static_cast<long long>(kDibMaxRowBytes >> 20));
        return text;
    }
    return {};
}

bool DecodePng(const std::vector<uint8_t>& bytes, RgbImage* image, std::string* error) {
    PngReader reader{bytes.data(), bytes.size(), 0, {}};
    PngResult result{};
    std::string sizeProblem;
    std::vector<uint8_t> pixels;
    switch (ReadPngPixels(&reader, &result, &pixels, &sizeProblem)) {
        case PngOutcome::kOk:
            image->width = static_cast<int32_t>(result.width);
            image->height = static_cast<int32_t>(result.height);
            image->rgb = std::move(pixels);
            return true;
        case PngOutcome::kBroken:
            *error = std::string("not a readable PNG: ") + (reader.message[0] ? reader.message : "libpng failed");
            return false;
        case PngOutcome::kTooLarge:
            *error = sizeProblem;
            return false;
        case PngOutcome::kTransparent:
            *error = std::string("unsupported PNG: ") + ColourTypeName(result.colorType) +
                     " with transparent pixels; picture files are opaque, so put the picture on a background first";
            return false;
    }
    return false;
}

bool DecodeBmp(const std::vector<uint8_t>& bytes, RgbImage* image, std::string* error) {
    const uint8_t* b = bytes.data();
    if (bytes.size() < 26 || b[0] != 'B' || b[1] != 'M') {
        *error = "not a BMP file";
        return false;
    }
    uint32_t offset = Le32(b + 10);
    uint32_t headerSize = Le32(b + 14);
    int64_t width, height;
    uint32_t bitCount, compression = 0;
    if (headerSize == 12) {
        width = Le16(b + 18);
        height = Le16(b + 20);
        bitCount = Le16(b + 24);
    } else if (headerSize >= 40 && bytes.size() >= 14 + 40) {
        width = static_cast<int32_t>(Le32(b + 18));
        height = static_cast<int32_t>(Le32(b + 22));
        bitCount = Le16(b + 28);
        compression = Le32(b + 30);
    } else {
        *error = "unsupported BMP: header of " + std::to_string(headerSize) + " bytes";
        return false;
    }
    if (bitCount != 24) {
        *error = "unsupported BMP: " + std::to_string(bitCount) + " bits per pixel; only 24-bit BMPs can be packed";
        return false;
    }
    if (compression != 0) {
        *error = "unsupported BMP: compressed (method " + std::to_string(compression) + ")";
        return false;
    }
    bool topDown = height < 0;
    if (topDown) height = -height;
    std::string sizeProblem = PictureSizeProblem(width, height);
    if (!sizeProblem.empty()) {
        *error = sizeProblem;
        return false;
    }
    int64_t stride = DDDibFileRowBytes(width, 24);
    if (offset > bytes.size() || static_cast<int64_t>(bytes.size() - offset) < stride * height) {
        *error = "the BMP file ends before its pixel rows do";
        return false;
    }
    image->width = static_cast<int32_t>(width);
    image->height = static_cast<int32_t>(height);
    image->rgb.assign(static_cast<size_t>(width * height * 3), 0);
    for (int64_t y = 0; y < height; ++y) {
        int64_t fileRow = topDown ? y : height - 1 - y;
        const uint8_t* in = b + offset + fileRow * stride;
        uint8_t* out = image->rgb.data() + y * width * 3;
        for (int64_t x = 0; x < width; ++x) {
            out[x * 3 + 0] = in[x * 3 + 2];
            out[x * 3 + 1] = in[x * 3 + 1];
            out[x * 3 + 2] = in[x * 3 + 0];
        }
    }
    return true;
}

bool DecodeImageFile(const std::vector<uint8_t>& bytes, RgbImage* image, std::string* error) {
    static const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPngSignature, 8) == 0) return DecodePng(bytes, image, error);
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return DecodeBmp(bytes, image, error);
    *error = "neither a PNG nor a BMP file";
    return false;
}

bool EncodePng(const RgbImage& image, std::vector<uint8_t>* bytes, std::string* error) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<uint32_t>(image.width);
    png.height = static_cast<uint32_t>(image.height);
    png.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(png, size, 0, image.rgb.data(), 0, nullptr)) {
        *error = std::string("cannot encode the PNG: ") + png.message;
        return false;
    }
    bytes->resize(size);
    if (!png_image_write_to_memory(&png, bytes->data(), &size, 0, image.rgb.data(), 0, nullptr)) {
        *error = std::string("cannot encode the PNG: ") + png.message;
        return false;
    }
    bytes->resize(size);
    return true;
}

std::vector<uint8_t> EncodeBmp(const RgbImage& image) {
    uint32_t stride = static_cast<uint32_t>(DDDibFileRowBytes(image.width, 24));
    uint32_t pixelBytes = stride * static_cast<uint32_t>(image.height);
    std::vector<uint8_t> out = {'B', 'M'};
    PutLe32(&out, 54 + pixelBytes);
    PutLe32(&out, 0);
    PutLe32(&out, 54);
    PutLe32(&out, 40);
    PutLe32(&out, static_cast<uint32_t>(image.width));
    PutLe32(&out, static_cast<uint32_t>(image.height));
    PutLe16(&out, 1);
    PutLe16(&out, 24);
    for (int i = 0; i < 6; ++i) PutLe32(&out, 0);  // no compression; sizes and colours left open
    for (int32_t y = image.height - 1; y >= 0; --y) {
        const uint8_t* in = image.rgb.data() + static_cast<size_t>(y) * image.width * 3;
        for (int32_t x = 0; x < image.width; ++x) {
            out.push_back(in[x * 3 + 2]);
            out.push_back(in[x * 3 + 1]);
            out.push_back(in[x * 3 + 0]);
        }
        for (uint32_t pad = static_cast<uint32_t>(image.width) * 3; pad < stride; ++pad) out.push_back(0);
    }
    return out;
}

bool EncodePictureFile(const RgbImage& image, std::vector<uint8_t>* bytes, std::string* error) {
    std::string problem = PictureSizeProblem(image.width, image.height);
    if (!problem.empty()) {
        *error = problem;
        return false;
    }
    if (image.rgb.size() != static_cast<size_t>(image.width) * image.height * 3) {
        *error = "the picture's pixels do not match its size";
        return false;
    }
    const int64_t fileRow = DDDibFileRowBytes(image.width, 24);
    const int64_t row = DDDibRowBytes(image.width, 24);
    bytes->assign(8, 0);
    // Bytes 0-1 are not read by the game; they mark the file as ours.
    (*bytes)[0] = 'K';
    (*bytes)[1] = 'M';
    (*bytes)[2] = static_cast<uint8_t>(image.width);
    (*bytes)[3] = static_cast<uint8_t>(image.width >> 8);
    (*bytes)[4] = static_cast<uint8_t>(image.height);
    (*bytes)[5] = static_cast<uint8_t>(image.height >> 8);
    (*bytes)[6] = 24;
    bytes->resize(static_cast<size_t>(8 + fileRow * image.height));
    // The loader places stored row r at r * row bytes of its buffer and descrambles by that
    // position, so each byte is scrambled for where it lands, not for its offset in the file.
    for (int64_t stored = 0; stored < image.height; ++stored) {
        const uint8_t* in = image.rgb.data() + (image.height - 1 - stored) * row;
        uint8_t* out = bytes->data() + 8 + stored * fileRow;
        for (int64_t c = 0; c < fileRow; ++c) {
            uint8_t plain = 0;
            if (c < row) plain = in[c - c % 3 + 2 - c % 3];  // RGB in, blue-green-red out
            out[c] = ScrambleByte(plain, static_cast<uint32_t>(stored * row + c));
        }
    }
    return true;
}

bool DecodePictureFile(const std::vector<uint8_t>& bytes, RgbImage* image, std::string* error) {
    if (bytes.size() < 8) {
        *error = "not a picture file: shorter than its 8-byte header";
        return false;
    }
    int16_t width = static_cast<int16_t>(Le16(bytes.data() + 2));
    int16_t height = static_cast<int16_t>(Le16(bytes.data() + 4));
    int16_t bitCount = static_cast<int16_t>(Le16(bytes.data() + 6));
    if (bitCount != 24) {
        *error = "a " + std::to_string(bitCount) + "-bit picture file; only 24-bit pictures can be unpacked";
        return false;
    }
    std::string problem = PictureSizeProblem(width, height);
    if (!problem.empty()) {
        *error = problem;
        return false;
    }
    const int64_t fileRow = DDDibFileRowBytes(width, 24);
    const int64_t row = DDDibRowBytes(width, 24);
    if (static_cast<int64_t>(bytes.size()) < 8 + fileRow * height) {
        *error = "the picture file ends before its pixel rows do";
        return false;
    }
    image->width = width;
    image->height = height;
    image->rgb.assign(static_cast<size_t>(row * height), 0);
    for (int64_t stored = 0; stored < height; ++stored) {
        const uint8_t* in = bytes.data() + 8 + stored * fileRow;
        uint8_t* out = image->rgb.data() + (height - 1 - stored) * row;
        for (int64_t c = 0; c < row; ++c) {
            uint8_t plain = DescrambleByte(in[c], static_cast<uint32_t>(stored * row + c));
            out[c - c % 3 + 2 - c % 3] = plain;
        }
    }
    return true;
}
