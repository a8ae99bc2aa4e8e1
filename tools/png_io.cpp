// PNG files in and out of the tools, through libpng. Rows are read one at a time into a buffer
// that grows with the rows that arrive; interlaced files keep each pass's small picture until the
// last pass has arrived.
#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "tools/image_io.h"
#include "tools/row_buffer.h"

namespace {

// ---- reading through libpng's classic interface ---------------------------------------------
// libpng reports errors by longjmp, so the function that calls setjmp holds no object with a
// destructor: everything it fills is owned by its caller and reached through pointers.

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

enum class PngOutcome { kOk, kBroken, kTooLarge, kTransparent, kNoMemory };

constexpr int kPasses = 7;

// The chunks libpng knows that say nothing about the pixels this reader makes, as five-byte
// names; gamma, colour space and background are not applied, text is not kept.
constexpr png_byte kSkippedChunks[] = "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0"
                                      "sBIT\0sCAL\0sPLT\0sRGB\0tEXt\0tIME\0zTXt";

// What the reading fills, owned by the caller.
struct PngPixels {
    uint32_t width = 0, height = 0;
    int colorType = 0;  // the file's own colour type, before expansion
    int interlaced = 0;
    uint32_t channels = 0;          // 3, or 4 with alpha, after expansion
    std::string sizeProblem;        // set with kTooLarge
    std::vector<uint8_t> scratch;   // one decoded row of the whole width
    RowBuffer passes[kPasses];      // the rows of each pass (only [0] when not interlaced)
};

// The pass's picture size: the whole picture when not interlaced.
uint32_t PassColumns(const PngPixels& p, int pass) { return p.interlaced ? PNG_PASS_COLS(p.width, pass) : p.width; }
uint32_t PassRows(const PngPixels& p, int pass) { return p.interlaced ? PNG_PASS_ROWS(p.height, pass) : p.height; }

// Every pixel of the row opaque.
bool Opaque(const uint8_t* row, uint32_t pixels, uint32_t channels) {
    if (channels != 4) return true;
    for (uint32_t x = 0; x < pixels; ++x)
        if (row[x * 4 + 3] != 0xFF) return false;
    return true;
}

PngOutcome ReadPngRows(PngReader* reader, PngPixels* p) {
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
    // Only the picture's own chunks are read; every other chunk is skipped unread, so that a chunk
    // that claims gigabytes costs nothing (libpng would set aside the claimed size for a text,
    // colour profile or unknown chunk before finding the file too short).
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks,
                                static_cast<int>(sizeof kSkippedChunks / 5));
    png_read_info(png, info);
    p->width = png_get_image_width(png, info);
    p->height = png_get_image_height(png, info);
    p->colorType = png_get_color_type(png, info);
    p->interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    p->sizeProblem = InputSizeProblem(p->width, p->height);
    if (!p->sizeProblem.empty()) {
        png_destroy_read_struct(&png, &info, nullptr);
        return PngOutcome::kTooLarge;
    }
    png_set_expand(png);  // palettes to RGB, small grey depths to 8 bits, transparency to alpha
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    // No interlace handling: each pass comes as a small picture of its own, so that memory
    // follows the rows that arrive.
    png_read_update_info(png, info);
    p->channels = png_get_channels(png, info);
    p->scratch.resize(png_get_rowbytes(png, info));  // at most 16384 pixels of 8 bytes
    PngOutcome outcome = PngOutcome::kOk;
    for (int pass = 0; pass < (p->interlaced ? kPasses : 1) && outcome == PngOutcome::kOk; ++pass) {
        const uint32_t columns = PassColumns(*p, pass), count = PassRows(*p, pass);
        if (columns == 0 || count == 0) continue;  // libpng skips empty passes too
        RowBuffer* rows = &p->passes[pass];
        rows->Reset(columns * size_t{3}, count);
        for (uint32_t y = 0; y < count; ++y) {
            png_read_row(png, p->scratch.data(), nullptr);
            if (!Opaque(p->scratch.data(), columns, p->channels)) {
                outcome = PngOutcome::kTransparent;
                break;
            }
            uint8_t* row = rows->NextRow();
            if (row == nullptr) {
                outcome = PngOutcome::kNoMemory;
                break;
            }
            const uint8_t* in = p->scratch.data();
            for (uint32_t x = 0; x < columns; ++x, in += p->channels) {
                row[x * 3 + 0] = in[0];
                row[x * 3 + 1] = in[1];
                row[x * 3 + 2] = in[2];
            }
        }
    }
    if (outcome == PngOutcome::kOk) png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return outcome;
}

// The file's own name for its colour type, for the transparency message.
const char* ColourTypeName(int colorType) {
    switch (colorType) {
        case PNG_COLOR_TYPE_GRAY: return "a grey picture";
        case PNG_COLOR_TYPE_GRAY_ALPHA: return "a grey-and-alpha picture";
        case PNG_COLOR_TYPE_PALETTE: return "a palette picture";
        case PNG_COLOR_TYPE_RGB: return "an RGB picture";
        case PNG_COLOR_TYPE_RGB_ALPHA: return "an RGBA picture";
        default: return "a picture";
    }
}

}  // namespace

bool DecodePng(const std::vector<uint8_t>& bytes, RgbImage* image, std::string* error) {
    PngReader reader{bytes.data(), bytes.size(), 0, {}};
    PngPixels pixels;
    switch (ReadPngRows(&reader, &pixels)) {
        case PngOutcome::kOk: break;
        case PngOutcome::kBroken:
            *error = std::string("not a readable PNG: ") + (reader.message[0] ? reader.message : "libpng failed");
            return false;
        case PngOutcome::kTooLarge: *error = pixels.sizeProblem; return false;
        case PngOutcome::kNoMemory: *error = "not enough memory for a picture this large"; return false;
        case PngOutcome::kTransparent:
            *error = std::string("unsupported PNG: ") + ColourTypeName(pixels.colorType) +
                     " with transparent pixels; picture files are opaque, so put the picture on a background first";
            return false;
    }
    image->width = static_cast<int32_t>(pixels.width);
    image->height = static_cast<int32_t>(pixels.height);
    if (!pixels.interlaced) {
        image->rgb = pixels.passes[0].Take();
        return true;
    }
    // Every pass has arrived: put each pass's pixels where they belong.
    try {
        image->rgb.assign(static_cast<size_t>(pixels.width) * pixels.height * 3, 0);
    } catch (const std::bad_alloc&) {
        *error = "not enough memory for a picture this large";
        return false;
    }
    for (int pass = 0; pass < kPasses; ++pass) {
        const uint32_t columns = PassColumns(pixels, pass), count = PassRows(pixels, pass);
        if (columns == 0 || count == 0) continue;
        std::vector<uint8_t> small = pixels.passes[pass].Take();
        for (uint32_t y = 0; y < count; ++y) {
            const size_t row = PNG_ROW_FROM_PASS_ROW(y, pass);
            for (uint32_t x = 0; x < columns; ++x) {
                const size_t column = PNG_COL_FROM_PASS_COL(x, pass);
                std::memcpy(&image->rgb[(row * pixels.width + column) * 3], &small[(size_t{y} * columns + x) * 3], 3);
            }
        }
    }
    return true;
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

// ---- reading row by row from a file ------------------------------------------------------------

namespace {

struct PngStream {
    std::FILE* in;
    RowSink* sink;
    bool readFailed;  // the file could not be read, rather than ending early
    bool stopped;     // the sink asked to stop
    char message[200];
    PngPixels p;
};

void PngStreamRead(png_structp png, png_bytep out, png_size_t count) {
    auto* stream = static_cast<PngStream*>(png_get_io_ptr(png));
    if (std::fread(out, 1, count, stream->in) != count) {
        stream->readFailed = std::ferror(stream->in) != 0;
        png_error(png, "the file ends early");
    }
}

void PngStreamError(png_structp png, png_const_charp message) {
    auto* stream = static_cast<PngStream*>(png_get_error_ptr(png));
    std::snprintf(stream->message, sizeof stream->message, "%s", message);
    png_longjmp(png, 1);
}

// Everything the reading fills lives in `stream`, owned by the caller.
PngOutcome StreamPngRows(PngStream* stream) {
    PngPixels* p = &stream->p;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, stream, PngStreamError, PngWarning);
    if (png == nullptr) return PngOutcome::kNoMemory;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return PngOutcome::kNoMemory;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return stream->stopped ? PngOutcome::kNoMemory : PngOutcome::kBroken;
    }
    png_set_read_fn(png, stream, PngStreamRead);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks,
                                static_cast<int>(sizeof kSkippedChunks / 5));
    png_read_info(png, info);
    p->width = png_get_image_width(png, info);
    p->height = png_get_image_height(png, info);
    p->colorType = png_get_color_type(png, info);
    p->interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    p->sizeProblem = InputSideProblem(p->width, p->height);
    if (!p->sizeProblem.empty()) {
        png_destroy_read_struct(&png, &info, nullptr);
        return PngOutcome::kTooLarge;
    }
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_read_update_info(png, info);
    p->channels = png_get_channels(png, info);
    p->scratch.resize(png_get_rowbytes(png, info));
    std::vector<uint8_t>& rgb = p->scratch;  // the row, turned into RGB in place
    stream->sink->Begin(static_cast<int32_t>(p->width), static_cast<int32_t>(p->height), 1);
    if (!stream->sink->Size(static_cast<int32_t>(p->width), static_cast<int32_t>(p->height))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return PngOutcome::kNoMemory;
    }
    for (int pass = 0; pass < (p->interlaced ? kPasses : 1); ++pass) {
        const uint32_t columns = PassColumns(*p, pass), count = PassRows(*p, pass);
        if (columns == 0 || count == 0) continue;
        const int32_t first = p->interlaced ? PNG_PASS_START_COL(pass) : 0;
        const int32_t step = p->interlaced ? 1 << PNG_PASS_COL_SHIFT(pass) : 1;
        for (uint32_t y = 0; y < count; ++y) {
            png_read_row(png, rgb.data(), nullptr);
            if (!Opaque(rgb.data(), columns, p->channels)) {
                png_destroy_read_struct(&png, &info, nullptr);
                return PngOutcome::kTransparent;
            }
            if (p->channels == 4) {
                for (uint32_t x = 0; x < columns; ++x) std::memmove(&rgb[x * 3], &rgb[x * 4], 3);
            }
            const uint32_t row = p->interlaced ? PNG_ROW_FROM_PASS_ROW(y, pass) : y;
            stream->sink->Pixels(static_cast<int32_t>(row), first, step, static_cast<int32_t>(columns), rgb.data());
            if ((y & 15) == 0 && !stream->sink->Continue()) {
                stream->stopped = true;
                png_destroy_read_struct(&png, &info, nullptr);
                return PngOutcome::kNoMemory;
            }
        }
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return PngOutcome::kOk;
}

}  // namespace

bool StreamPng(std::FILE* in, uint64_t, RowSink* sink, std::string* error, PictureFault* fault) {
    PngStream stream{};
    stream.in = in;
    stream.sink = sink;
    switch (StreamPngRows(&stream)) {
        case PngOutcome::kOk: *fault = PictureFault::kNone; return true;
        case PngOutcome::kBroken:
            if (stream.readFailed) {
                *error = std::string("cannot read the file: ") + std::strerror(errno);
                *fault = PictureFault::kCannotRead;
            } else {
                *error = std::string("the PNG file is damaged or cut short: ") +
                         (stream.message[0] ? stream.message : "libpng failed");
                *fault = PictureFault::kDamaged;
            }
            return false;
        case PngOutcome::kTooLarge: *error = stream.p.sizeProblem; *fault = PictureFault::kTooLarge; return false;
        case PngOutcome::kNoMemory:
            *error = stream.stopped ? "the PNG would take longer to read than a picture may"
                                    : "not enough memory for a picture this large";
            *fault = PictureFault::kTooCostly;
            return false;
        case PngOutcome::kTransparent:
            *error = std::string("unsupported PNG: ") + ColourTypeName(stream.p.colorType) +
                     " with transparent pixels; picture files are opaque, so put the picture on a background first";
            *fault = PictureFault::kUnsupported;
            return false;
    }
    return false;
}
