// JPEG pictures into the tools, through libjpeg(-turbo): decoded row by row into a buffer that
// grows with the rows that arrive, then stood upright by the photo's EXIF orientation.
#include <cstdio>
// jpeglib.h needs FILE and size_t declared before it.
#include <jerror.h>
#include <jpeglib.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>

#include "tools/image_io.h"
#include "tools/orientation.h"
#include "tools/row_buffer.h"

namespace {

// A complete JPEG codes every 8 x 8 block of every component with at least one bit, so no real
// picture holds more than 512 pixels per byte of file; twice that is refused before decoding,
// because the library sets aside memory for the whole declared picture.
constexpr uint64_t kMostPixelsPerByte = 1024;

// libjpeg reports errors through error_exit, which must not return: it longjmps back. The
// function that calls setjmp holds no object with a destructor.
struct JpegErrors {
    jpeg_error_mgr manager;
    jmp_buf jump;
    bool rowsDone;  // every row is out; a missing end marker no longer matters
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void JpegFail(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->message);
    std::longjmp(errors->jump, 1);
}

// Warnings that mean the data stopped before the rows did are errors here: the library would
// make up the missing rows, and a file that declares a large picture would cost the whole of it.
void JpegMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;  // trace messages
    auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    const int code = cinfo->err->msg_code;
    if ((code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER) && !errors->rowsDone) {
        std::snprintf(errors->message, sizeof errors->message, "the file ends early");
        std::longjmp(errors->jump, 1);
    }
    cinfo->err->num_warnings++;
}

enum class JpegOutcome { kOk, kBroken, kRefused, kNoMemory };

// What the reading fills, owned by the caller.
struct JpegPixels {
    uint32_t width = 0, height = 0;
    int orientation = 1;
    std::string problem;  // set with kRefused
    RowBuffer rows;
};

JpegOutcome ReadJpegRows(const uint8_t* data, size_t size, JpegErrors* errors, JpegPixels* p) {
    jpeg_decompress_struct cinfo;
    cinfo.err = jpeg_std_error(&errors->manager);
    errors->manager.error_exit = JpegFail;
    errors->manager.emit_message = JpegMessage;
    errors->rowsDone = false;
    errors->message[0] = 0;
    if (setjmp(errors->jump)) {
        jpeg_destroy_decompress(&cinfo);
        return JpegOutcome::kBroken;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);
    p->width = cinfo.image_width;
    p->height = cinfo.image_height;
    p->problem = InputSizeProblem(p->width, p->height);
    if (p->problem.empty() && uint64_t{p->width} * p->height > kMostPixelsPerByte * size) {
        p->problem = "the JPEG file is far too short for the " + std::to_string(p->width) + " x " +
                     std::to_string(p->height) + " pixels it declares (" + std::to_string(size) + " bytes)";
    }
    if (p->problem.empty() && (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK)) {
        p->problem = "unsupported JPEG: CMYK colours; save it with RGB colours first";
    }
    if (!p->problem.empty()) {
        jpeg_destroy_decompress(&cinfo);
        return JpegOutcome::kRefused;
    }
    for (jpeg_saved_marker_ptr marker = cinfo.marker_list; marker != nullptr; marker = marker->next) {
        const int orientation = ExifOrientation(marker->data, marker->data_length);
        if (marker->marker == JPEG_APP0 + 1 && orientation != 0) {
            p->orientation = orientation;
            break;
        }
    }
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    p->rows.Reset(size_t{cinfo.output_width} * 3, cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = p->rows.NextRow();
        if (row == nullptr) {
            jpeg_destroy_decompress(&cinfo);
            return JpegOutcome::kNoMemory;
        }
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    errors->rowsDone = true;
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return JpegOutcome::kOk;
}

}  // namespace

bool DecodeJpeg(const std::vector<uint8_t>& bytes, RgbImage* image, std::string* error) {
    JpegErrors errors;
    JpegPixels pixels;
    switch (ReadJpegRows(bytes.data(), bytes.size(), &errors, &pixels)) {
        case JpegOutcome::kOk: break;
        case JpegOutcome::kBroken: *error = std::string("not a readable JPEG: ") + errors.message; return false;
        case JpegOutcome::kRefused: *error = pixels.problem; return false;
        case JpegOutcome::kNoMemory: *error = "not enough memory for a picture this large"; return false;
    }
    image->width = static_cast<int32_t>(pixels.width);
    image->height = static_cast<int32_t>(pixels.height);
    image->rgb = pixels.rows.Take();
    if (!ApplyOrientation(image, pixels.orientation)) {
        *error = "not enough memory to turn a picture this large";
        return false;
    }
    return true;
}

// ---- reading row by row, scaled by the decoder -------------------------------------------------

namespace {

// What a progressive JPEG may set aside for its coefficients, and the scans it may hold: real
// encoders write a few dozen at most, and each scan of a large picture costs a pass over it.
constexpr long kMostDecoderMemory = 64L << 20;
constexpr int kMostScans = 200;

struct JpegStream {
    JpegErrors errors;
    jpeg_progress_mgr progress;
    RowSink* sink;
    std::FILE* in;
    uint64_t size;
    PictureFault fault;
    std::string problem;  // set with fault
    std::vector<uint8_t> row;
};

void JpegProgress(j_common_ptr cinfo) {
    auto* stream = static_cast<JpegStream*>(cinfo->client_data);
    auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
    const bool tooManyScans = decompress->input_scan_number > kMostScans;
    if (tooManyScans || !stream->sink->Continue()) {
        stream->fault = PictureFault::kTooCostly;
        std::snprintf(stream->errors.message, sizeof stream->errors.message, "%s",
                      tooManyScans ? "the JPEG file holds more scans than any real picture" : "");
        std::longjmp(stream->errors.jump, 1);
    }
}

// Everything the reading needs lives in `stream` and `cinfo`, owned by the caller.
bool StreamJpegRows(JpegStream* stream, jpeg_decompress_struct* cinfo) {
    JpegErrors* errors = &stream->errors;
    cinfo->err = jpeg_std_error(&errors->manager);
    errors->manager.error_exit = JpegFail;
    errors->manager.emit_message = JpegMessage;
    errors->rowsDone = false;
    errors->message[0] = 0;
    if (setjmp(errors->jump)) {
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    jpeg_create_decompress(cinfo);
    cinfo->client_data = stream;
    cinfo->mem->max_memory_to_use = kMostDecoderMemory;
    stream->progress.progress_monitor = JpegProgress;
    cinfo->progress = &stream->progress;
    jpeg_stdio_src(cinfo, stream->in);
    jpeg_save_markers(cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(cinfo, TRUE);
    const uint32_t width = cinfo->image_width, height = cinfo->image_height;
    stream->problem = InputSideProblem(width, height);
    stream->fault = PictureFault::kTooLarge;
    if (stream->problem.empty() && uint64_t{width} * height > kMostPixelsPerByte * stream->size) {
        stream->problem = "the JPEG file is far too short for the " + std::to_string(width) + " x " +
                          std::to_string(height) + " pixels it declares (" + std::to_string(stream->size) + " bytes)";
        stream->fault = PictureFault::kDamaged;
    }
    if (stream->problem.empty() && (cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK)) {
        stream->problem = "unsupported JPEG: CMYK colours; save it with RGB colours first";
        stream->fault = PictureFault::kUnsupported;
    }
    if (!stream->problem.empty()) {
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    int orientation = 1;
    for (jpeg_saved_marker_ptr marker = cinfo->marker_list; marker != nullptr; marker = marker->next) {
        const int found = ExifOrientation(marker->data, marker->data_length);
        if (marker->marker == JPEG_APP0 + 1 && found != 0) {
            orientation = found;
            break;
        }
    }
    stream->fault = PictureFault::kNone;
    const int eighths = stream->sink->Begin(static_cast<int32_t>(width), static_cast<int32_t>(height), orientation);
    cinfo->scale_num = static_cast<unsigned>(eighths < 1 ? 1 : eighths > 8 ? 8 : eighths);
    cinfo->scale_denom = 8;
    cinfo->out_color_space = JCS_RGB;
    jpeg_calc_output_dimensions(cinfo);
    if (!stream->sink->Size(static_cast<int32_t>(cinfo->output_width), static_cast<int32_t>(cinfo->output_height))) {
        stream->fault = PictureFault::kTooCostly;
        stream->problem = "not enough memory for a picture this large";
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    stream->row.resize(size_t{cinfo->output_width} * 3);
    jpeg_start_decompress(cinfo);
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW row = stream->row.data();
        const int32_t y = static_cast<int32_t>(cinfo->output_scanline);
        if (jpeg_read_scanlines(cinfo, &row, 1) != 1) break;
        stream->sink->Pixels(y, 0, 1, static_cast<int32_t>(cinfo->output_width), row);
    }
    errors->rowsDone = true;
    jpeg_finish_decompress(cinfo);
    jpeg_destroy_decompress(cinfo);
    return true;
}

}  // namespace

bool StreamJpeg(std::FILE* in, uint64_t size, RowSink* sink, std::string* error, PictureFault* fault) {
    JpegStream stream{};
    stream.sink = sink;
    stream.in = in;
    stream.size = size;
    jpeg_decompress_struct cinfo;
    if (StreamJpegRows(&stream, &cinfo)) {
        *fault = PictureFault::kNone;
        return true;
    }
    if (!stream.problem.empty()) {
        *error = stream.problem;
        *fault = stream.fault;
        return false;
    }
    if (std::ferror(in)) {
        *error = std::string("cannot read the file: ") + std::strerror(errno);
        *fault = PictureFault::kCannotRead;
    } else if (stream.fault == PictureFault::kTooCostly) {
        *error = stream.errors.message[0] != 0 ? stream.errors.message
                                              : "the JPEG would take longer to read than a picture may";
        *fault = PictureFault::kTooCostly;
    } else if (stream.errors.manager.msg_code == JERR_NO_BACKING_STORE ||
               stream.errors.manager.msg_code == JERR_OUT_OF_MEMORY) {
        *error = "the JPEG is too large to read within the memory a picture may take (progressive "
                 "JPEGs are held whole while they are read)";
        *fault = PictureFault::kTooCostly;
    } else {
        *error = std::string("the JPEG file is damaged or cut short: ") + stream.errors.message;
        *fault = PictureFault::kDamaged;
    }
    return false;
}
