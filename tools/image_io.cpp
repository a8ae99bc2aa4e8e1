// The size rules for pictures, 24-bit BMP files, the game's picture files, and telling the
// packer's picture formats apart.
#include "tools/image_io.h"

#include <cstdio>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>

#include "assets/bytes.h"
#include "assets/descramble.h"
#include "assets/picture_file.h"

namespace {

constexpr int64_t kMaxSide = 32767;  // the picture file's sizes are signed 16-bit fields
// Bounds the arithmetic of the BMP readers: 16384 pixels make a row of 49152 bytes, and 16384 such
// rows come to 805306368 bytes, which still fits in 31 bits.
constexpr int64_t kMaxInputSide = 16384;

}  // namespace

// Works in 64-bit numbers so that sides straight from a file header can be judged before they are
// narrowed to the 32-bit or 16-bit fields that hold them later.
std::string PictureSizeProblem(int64_t width, int64_t height) {
    char text[200];
    if (width <= 0 || height <= 0) {
        std::snprintf(text, sizeof text, "the picture is empty (%lld x %lld pixels)", static_cast<long long>(width),
                      static_cast<long long>(height));
        return text;
    }
    // The sides are tested first, so the product of rows is formed only from values of at most
    // 32767. It counts padded rows, as they lie in the file.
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

// The tighter side limit comes first, so a picture that breaks both limits is told the packer's
// one. Zero and negative sides pass this test and are caught by PictureSizeProblem.
std::string InputSizeProblem(int64_t width, int64_t height) {
    if (width > kMaxInputSide || height > kMaxInputSide) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "the picture is too large (%lld x %lld pixels): the packer reads pictures of at most %lld "
                      "pixels a side",
                      static_cast<long long>(width), static_cast<long long>(height),
                      static_cast<long long>(kMaxInputSide));
        return text;
    }
    return PictureSizeProblem(width, height);
}

// Borrows its wording from the other two checks but not their limit on the bytes of all rows: by
// the last line one side is known to exceed 16384, so InputSizeProblem returns its own message
// there and never goes on to PictureSizeProblem.
std::string InputSideProblem(int64_t width, int64_t height) {
    if (width <= 0 || height <= 0) return PictureSizeProblem(width, height);
    if (width <= kMaxInputSide && height <= kMaxInputSide) return {};
    return InputSizeProblem(width, height);
}

// Checks everything the header declares against the bytes at hand before it touches `image`, so a
// refused file leaves the caller's image as it was. Each size test guards the reads that follow
// it; keep that order when adding fields.
bool DecodeBmp(const std::vector<uint8_t>& bytes, RgbImage* image, std::string* error) {
    const uint8_t* b = bytes.data();
    if (bytes.size() < 2 || b[0] != 'B' || b[1] != 'M') {
        *error = "not a BMP file";
        return false;
    }
    // 14 bytes of file header plus the 4-byte length that opens the picture header: the least
    // needed to learn which header layout follows.
    if (bytes.size() < 18) {
        *error = "the BMP file ends inside its file header (" + std::to_string(bytes.size()) + " bytes in all)";
        return false;
    }
    uint32_t offset = ReadLe32(b + 10);
    uint32_t headerSize = ReadLe32(b + 14);
    // Two layouts are read: the 12-byte one with 16-bit sides, and the one of 40 bytes or more
    // with 32-bit sides. Longer headers begin with the same 40 bytes, and what follows those is
    // ignored.
    if (headerSize != 12 && headerSize < 40) {
        *error = "unsupported BMP: a picture header of " + std::to_string(headerSize) + " bytes";
        return false;
    }
    // The end is 26 for the short header and 54 for all others, even when the header calls itself
    // 124 bytes long, because no later field is used.
    const size_t fieldsEnd = 14 + (headerSize == 12 ? 12 : 40);  // the fields read below
    if (bytes.size() < fieldsEnd) {
        *error = "the BMP file ends inside its " + std::to_string(headerSize) + "-byte picture header (" +
                 std::to_string(bytes.size()) + " bytes in all)";
        return false;
    }
    int64_t width, height;
    uint32_t bitCount, compression = 0;
    if (headerSize == 12) {
        width = ReadLe16(b + 18);
        height = ReadLe16(b + 20);
        bitCount = ReadLe16(b + 24);
    } else {
        // The 32-bit sides are signed, and the cast keeps the sign: a negative height marks rows
        // stored top first. The short header's sides are unsigned and so never top-down.
        width = static_cast<int32_t>(ReadLe32(b + 18));
        height = static_cast<int32_t>(ReadLe32(b + 22));
        bitCount = ReadLe16(b + 28);
        compression = ReadLe32(b + 30);
    }
    if (bitCount != 24) {
        *error = "unsupported BMP: " + std::to_string(bitCount) + " bits per pixel; only 24-bit BMPs can be packed";
        return false;
    }
    if (compression != 0) {
        *error = "unsupported BMP: compressed (method " + std::to_string(compression) + ")";
        return false;
    }
    // The height is made positive before the size check, which would otherwise call each top-down
    // picture empty. Being 64-bit, it can also negate the lowest 32-bit value without overflow.
    bool topDown = height < 0;
    if (topDown) height = -height;
    std::string sizeProblem = InputSizeProblem(width, height);
    if (!sizeProblem.empty()) {
        *error = sizeProblem;
        return false;
    }
    int64_t stride = DDDibFileRowBytes(width, 24);
    // The offset is compared first because the subtraction is unsigned and would wrap if the
    // offset lay past the end. Bytes after the last row are allowed.
    if (offset > bytes.size() || static_cast<int64_t>(bytes.size() - offset) < stride * height) {
        *error = "the BMP file ends before its pixel rows do";
        return false;
    }
    image->width = static_cast<int32_t>(width);
    image->height = static_cast<int32_t>(height);
    image->rgb.assign(static_cast<size_t>(width * height * 3), 0);
    for (int64_t y = 0; y < height; ++y) {
        // In a bottom-up file of 4 rows, image row 0 is read from file row 3 and image row 3 from
        // file row 0.
        int64_t fileRow = topDown ? y : height - 1 - y;
        const uint8_t* in = b + offset + fileRow * stride;
        uint8_t* out = image->rgb.data() + y * width * 3;
        for (int64_t x = 0; x < width; ++x) {
            // BMP stores blue, green, red, so the outer two bytes change places. The padding at
            // the end of a file row is never copied, since x stops at the width.
            out[x * 3 + 0] = in[x * 3 + 2];
            out[x * 3 + 1] = in[x * 3 + 1];
            out[x * 3 + 2] = in[x * 3 + 0];
        }
    }
    return true;
}

// Tests the length before each comparison, so an empty or very short buffer gives null.
// StreamPictureFile passes in only the first 8 bytes of a file, so a signature longer than that
// would need a larger read there.
const char* PictureFormatName(const std::vector<uint8_t>& bytes) {
    static const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPngSignature, 8) == 0) return "PNG";
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return "JPEG";
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return "BMP";
    return nullptr;
}

bool DecodeImageFile(const std::vector<uint8_t>& bytes, RgbImage* image, std::string* error) {
    const char* format = PictureFormatName(bytes);
    if (format == nullptr) {
        *error = "not a PNG, JPEG or BMP picture";
        return false;
    }
    // The first letter is enough while the names returned by PictureFormatName start with
    // different letters; StreamPictureFile relies on the same thing.
    if (format[0] == 'P') return DecodePng(bytes, image, error);
    if (format[0] == 'J') return DecodeJpeg(bytes, image, error);
    return DecodeBmp(bytes, image, error);
}

// Does no checking: `image.rgb` must already hold width x height x 3 bytes. The height is written
// as a positive number, which is why the rows must go out bottom row first.
std::vector<uint8_t> EncodeBmp(const RgbImage& image) {
    uint32_t stride = static_cast<uint32_t>(DDDibFileRowBytes(image.width, 24));
    uint32_t pixelBytes = stride * static_cast<uint32_t>(image.height);
    std::vector<uint8_t> out = {'B', 'M'};
    // The whole file's length: 14 bytes of file header, 40 of picture header, then the padded
    // rows. The 54 written two fields later is where those rows start.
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
        // Fills the row up to its padded length: a row of 3 pixels has 9 bytes and gets 3 zeros to
        // reach 12.
        for (uint32_t pad = static_cast<uint32_t>(image.width) * 3; pad < stride; ++pad) out.push_back(0);
    }
    return out;
}

std::string PictureFileProblem(const RgbImage& image) {
    std::string problem = PictureSizeProblem(image.width, image.height);
    // Runs only once the sides are known to be positive and at most 32767, so the casts cannot
    // turn a negative side into a huge count. PutPictureFile indexes the pixels without further
    // tests and depends on this match.
    if (problem.empty() && image.rgb.size() != static_cast<size_t>(image.width) * image.height * 3) {
        problem = "the picture's pixels do not match its size";
    }
    return problem;
}

// Calls `put` once for the header and once for each row, and stops at the first false. Pieces
// already handed over are not taken back, so the receiver must discard them on failure. The row
// buffer is reused, so `put` must not keep its pointer.
bool PutPictureFile(const RgbImage& image, const std::function<bool(const uint8_t*, size_t)>& put) {
    if (!PictureFileProblem(image).empty()) return false;
    // Two row lengths are in play: fileRow, with padding, sets how many bytes are written, while
    // row, without it, steps through the pixels and sets the scrambling position.
    const int64_t fileRow = DDDibFileRowBytes(image.width, 24);
    const int64_t row = DDDibRowBytes(image.width, 24);
    // Bytes 0-1 are not read by the game; they mark the file as ours.
    const uint8_t header[8] = {'K', 'M', static_cast<uint8_t>(image.width), static_cast<uint8_t>(image.width >> 8),
                               static_cast<uint8_t>(image.height), static_cast<uint8_t>(image.height >> 8), 24, 0};
    // The sides went in low byte first: a width of 300 is stored as 44, then 1. DecodePictureFile
    // reads them back in that order.
    if (!put(header, sizeof header)) return false;
    // The loader places stored row r at r * row bytes of its buffer and descrambles by that
    // position, so each byte is scrambled for where it lands, not for its offset in the file.
    std::vector<uint8_t> out(static_cast<size_t>(fileRow));
    for (int64_t stored = 0; stored < image.height; ++stored) {
        // Stored row 0 is the picture's bottom row, so with 4 rows it is taken from image row 3.
        const uint8_t* in = image.rgb.data() + (image.height - 1 - stored) * row;
        for (int64_t c = 0; c < fileRow; ++c) {
            uint8_t plain = 0;
            // Mirrors the byte within its pixel: for c = 3, 4, 5 the source is 5, 4, 3. Padding
            // bytes stay 0 but are scrambled like the rest.
            if (c < row) plain = in[c - c % 3 + 2 - c % 3];  // RGB in, blue-green-red out
            out[static_cast<size_t>(c)] = ScrambleByte(plain, static_cast<uint32_t>(stored * row + c));
        }
        if (!put(out.data(), out.size())) return false;
    }
    return true;
}

// Runs the check itself because PutPictureFile reports only false, without a reason. With the
// check passed, and a receiver that always returns true, the call below has nothing left to
// refuse. A refused image leaves `bytes` unchanged.
bool EncodePictureFile(const RgbImage& image, std::vector<uint8_t>* bytes, std::string* error) {
    const std::string problem = PictureFileProblem(image);
    if (!problem.empty()) {
        *error = problem;
        return false;
    }
    bytes->clear();
    // The exact final size, header included, so that appending row by row does not reallocate.
    bytes->reserve(static_cast<size_t>(8 + DDDibFileRowBytes(image.width, 24) * image.height));
    return PutPictureFile(image, [bytes](const uint8_t* piece, size_t size) {
        bytes->insert(bytes->end(), piece, piece + size);
        return true;
    });
}

// The reverse of PutPictureFile. The first two bytes are not examined, and bytes after the last
// row are ignored. `image` is written only after every check has passed.
bool DecodePictureFile(const std::vector<uint8_t>& bytes, RgbImage* image, std::string* error) {
    if (bytes.size() < 8) {
        *error = "not a picture file: shorter than its 8-byte header";
        return false;
    }
    // Read as signed 16-bit values, so a stored 0x8000 becomes -32768 and is refused as an empty
    // picture instead of being taken for 32768.
    int16_t width = static_cast<int16_t>(ReadLe16(bytes.data() + 2));
    int16_t height = static_cast<int16_t>(ReadLe16(bytes.data() + 4));
    int16_t bitCount = static_cast<int16_t>(ReadLe16(bytes.data() + 6));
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
            // The position must be computed just as PutPictureFile does, from the unpadded row
            // length, though the bytes are fetched at padded steps; otherwise every row after the
            // first could come out wrong. Padding is skipped, as c stops at row.
            uint8_t plain = DescrambleByte(in[c], static_cast<uint32_t>(stored * row + c));
            // The same mirroring as when writing; applied twice it gives back the original order.
            out[c - c % 3 + 2 - c % 3] = plain;
        }
    }
    return true;
}

// Applies DecodeBmp's header rules to a file it reads in pieces. `fault` is set ahead of each
// group of checks, so a plain return carries the kind set last. The signature is not tested here;
// StreamPictureFile has done that. Once rows are flowing, a false return can leave the sink with
// part of a picture.
bool StreamBmp(std::FILE* in, uint64_t size, RowSink* sink, std::string* error, PictureFault* fault) {
    *fault = PictureFault::kDamaged;
    uint8_t b[54] = {};
    // A short read is not yet an error: a 1 x 1 picture with the 12-byte header takes only 14 + 12
    // + 4 = 30 bytes. The tests below compare what arrived with what the chosen header needs.
    const size_t got = std::fread(b, 1, sizeof b, in);
    if (got < 18) {
        *error = "the BMP file is damaged or cut short: it ends inside its file header (" + std::to_string(size) +
                 " bytes in all)";
        return false;
    }
    const uint32_t offset = ReadLe32(b + 10), headerSize = ReadLe32(b + 14);
    if (headerSize != 12 && headerSize < 40) {
        *error = "unsupported BMP: a picture header of " + std::to_string(headerSize) + " bytes";
        *fault = PictureFault::kUnsupported;
        return false;
    }
    if (got < 14 + size_t{headerSize == 12 ? 12u : 40u}) {
        *error = "the BMP file is damaged or cut short: it ends inside its picture header (" + std::to_string(size) +
                 " bytes in all)";
        return false;
    }
    int64_t width, height;
    uint32_t bitCount, compression = 0;
    if (headerSize == 12) {
        width = ReadLe16(b + 18);
        height = ReadLe16(b + 20);
        bitCount = ReadLe16(b + 24);
    } else {
        width = static_cast<int32_t>(ReadLe32(b + 18));
        height = static_cast<int32_t>(ReadLe32(b + 22));
        bitCount = ReadLe16(b + 28);
        compression = ReadLe32(b + 30);
    }
    *fault = PictureFault::kUnsupported;
    if (bitCount != 24) {
        *error = "unsupported BMP: " + std::to_string(bitCount) + " bits per pixel; only 24-bit BMPs can be packed";
        return false;
    }
    if (compression != 0) {
        *error = "unsupported BMP: compressed (method " + std::to_string(compression) + ")";
        return false;
    }
    const bool topDown = height < 0;
    if (topDown) height = -height;
    *error = InputSideProblem(width, height);
    *fault = PictureFault::kTooLarge;
    // On success InputSideProblem has left `error` empty, so reading goes on. Only the sides are
    // limited here, not the total of rows that a picture file may hold.
    if (!error->empty()) return false;
    const int64_t stride = DDDibFileRowBytes(width, 24);
    *fault = PictureFault::kDamaged;
    // Judged from the file's length alone, so a file that declares more rows than it has is
    // refused before the sink hears of it or any row buffer is set aside.
    if (offset > size || static_cast<int64_t>(size - offset) < stride * height) {
        *error = "the BMP file is damaged or cut short: it ends before its pixel rows do";
        return false;
    }
    // The share of the size that the sink asks for is ignored, since this reader always delivers
    // full size. The orientation is 1, upright.
    sink->Begin(static_cast<int32_t>(width), static_cast<int32_t>(height), 1);
    std::vector<uint8_t> row, rgb;
    try {
        row.resize(static_cast<size_t>(stride));
        rgb.resize(static_cast<size_t>(width) * 3);
    } catch (const std::bad_alloc&) {
        // The second resize may fail after the first succeeded. Clearing `row` makes its emptiness
        // the one sign of failure for both; it cannot be empty otherwise, as the width is at least
        // 1.
        row.clear();
    }
    if (row.empty() || !sink->Size(static_cast<int32_t>(width), static_cast<int32_t>(height))) {
        *error = "not enough memory for a picture this large";
        *fault = PictureFault::kTooCostly;
        return false;
    }
    // The header read has moved the file position, and the rows need not follow the header
    // directly, so the declared offset is sought explicitly.
    if (std::fseek(in, static_cast<long>(offset), SEEK_SET) != 0) {
        *error = std::string("cannot read the file: ") + std::strerror(errno);
        *fault = PictureFault::kCannotRead;
        return false;
    }
    for (int64_t fileRow = 0; fileRow < height; ++fileRow) {
        // The length was checked earlier, but the read can still come up short if the disk fails
        // or the file shrinks meanwhile; ferror tells the two apart.
        if (std::fread(row.data(), 1, row.size(), in) != row.size()) {
            const bool failed = std::ferror(in) != 0;
            *error = failed ? std::string("cannot read the file: ") + std::strerror(errno)
                            : "the BMP file is damaged or cut short: it ends before its pixel rows do";
            *fault = failed ? PictureFault::kCannotRead : PictureFault::kDamaged;
            return false;
        }
        for (int64_t x = 0; x < width; ++x) {
            rgb[x * 3 + 0] = row[x * 3 + 2];
            rgb[x * 3 + 1] = row[x * 3 + 1];
            rgb[x * 3 + 2] = row[x * 3 + 0];
        }
        // Rows are passed on in file order to avoid seeking, so a bottom-up picture of 100 rows
        // reaches the sink as row 99 first and row 0 last.
        const int64_t y = topDown ? fileRow : height - 1 - fileRow;
        sink->Pixels(static_cast<int32_t>(y), 0, 1, static_cast<int32_t>(width), rgb.data());
        // Asks at rows 0, 16, 32 and so on, which keeps the cost of asking small while still
        // letting the sink end a long read.
        if ((fileRow & 15) == 0 && !sink->Continue()) {
            *error = "the BMP would take longer to read than a picture may";
            *fault = PictureFault::kTooCostly;
            return false;
        }
    }
    *fault = PictureFault::kNone;
    error->clear();
    return true;
}

// Starts from kCannotRead, which holds for every failure up to the format test; after that the
// chosen reader sets `fault` itself.
bool StreamPictureFile(const std::string& path, RowSink* sink, std::string* error, PictureFault* fault) {
    *fault = PictureFault::kCannotRead;
    std::error_code failure;
    const std::filesystem::file_status status = std::filesystem::status(path, failure);
    if (failure) {
        *error = "cannot read the file: " + failure.message();
        return false;
    }
    // Tested before opening, because opening a FIFO for reading can block until something writes
    // to it.
    if (status.type() != std::filesystem::file_type::regular) {
        switch (status.type()) {
            case std::filesystem::file_type::not_found: *error = "cannot read the file: it does not exist"; break;
            case std::filesystem::file_type::directory: *error = "it is a folder, not a file"; break;
            case std::filesystem::file_type::fifo: *error = "it is a FIFO, not a file"; break;
            case std::filesystem::file_type::character:
            case std::filesystem::file_type::block: *error = "it is a device, not a file"; break;
            case std::filesystem::file_type::socket: *error = "it is a socket, not a file"; break;
            default: *error = "it is not a regular file"; break;
        }
        return false;
    }
    const uint64_t size = std::filesystem::file_size(path, failure);
    std::FILE* in = failure ? nullptr : std::fopen(path.c_str(), "rb");
    if (in == nullptr) {
        *error = "cannot read the file: " + (failure ? failure.message() : std::string(std::strerror(errno)));
        return false;
    }
    // The stream uses this array until it is closed, so both must last equally long: fclose has to
    // run before the function returns. setvbuf must also come before the first read.
    char buffer[1 << 16];
    std::setvbuf(in, buffer, _IOFBF, sizeof buffer);
    std::vector<uint8_t> first(8, 0);
    // Shrinks to the bytes that arrived, so that a file shorter than 8 bytes is judged by its real
    // length and not by the zeros behind it.
    first.resize(std::fread(first.data(), 1, first.size(), in));
    const char* format = PictureFormatName(first);
    bool read = false;
    // Comes before the format test, since a failed read leaves too few bytes to recognise and
    // would be reported as not a picture.
    if (std::ferror(in)) {
        *error = std::string("cannot read the file: ") + std::strerror(errno);
    } else if (format == nullptr) {
        *error = "not a PNG, JPEG or BMP picture";
        *fault = PictureFault::kNotAPicture;
    } else if (std::fseek(in, 0, SEEK_SET) != 0) {
        *error = std::string("cannot read the file: ") + std::strerror(errno);
    } else if (format[0] == 'P') {
        // The seek above has put the file back at its start, as each reader expects to parse the
        // signature or header itself.
        read = StreamPng(in, size, sink, error, fault);
    } else if (format[0] == 'J') {
        read = StreamJpeg(in, size, sink, error, fault);
    } else {
        read = StreamBmp(in, size, sink, error, fault);
    }
    // Every branch above falls through to this one close; a return added among them would leave
    // the file open.
    std::fclose(in);
    return read;
}
