// JPEG pictures into the tools, through libjpeg(-turbo): decoded row by row into a buffer that
// grows with the rows that arrive, then stood upright by the photo's EXIF orientation.
#include <cstdio>
// jpeglib.h needs FILE and size_t declared before it.
#include <jerror.h>
#include <jpeglib.h>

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
