// The pixel kernels: they find the pixels of their surfaces, walk the rectangle row by row from
// the top and hand each row to the row loops of kernel_rows.h.
#include "engine/render/kernels.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "assets/dib.h"
#include "engine/display/surface_changes.h"
#include "engine/display/surfaces.h"
#include "engine/render/clip.h"
#include "engine/render/kernel_rows.h"

namespace {

// Levels outside 0..256 are clamped, so that every blended byte stays a byte.
int32_t ClampLevel(int32_t level) { return std::clamp(level, 0, 256); }

// Rows of `width` pixels that fill their whole stride follow each other without a gap: the
// rectangle is then one run of width x rows pixels, walked in the same order as row by row.
// Returns how many rows the row loop must make, and widens `width` to the run when it can.
int32_t RowsAsRuns(int32_t& width, int32_t rows, bool wholeRows) {
    if (wholeRows && int64_t{width} * rows <= INT32_MAX) {
        width *= rows;
        return 1;
    }
    return rows;
}

// The first and last of `count` words that differ between two rows; false when none does.
template <typename Word>
bool DifferingWords(const Word* a, const Word* b, int32_t count, int32_t* first, int32_t* last) {
    if (std::memcmp(a, b, static_cast<size_t>(count) * sizeof(Word)) == 0) return false;
    int32_t i = 0;
    while (a[i] == b[i]) ++i;
    int32_t j = count - 1;
    while (a[j] == b[j]) --j;
    *first = i;
    *last = j;
    return true;
}

// A row of 16-bit words for the conversion, reused.
std::vector<uint16_t>& Line16() {
    thread_local std::vector<uint16_t> line;
    return line;
}

// The parts of a draw that still have to be written (see surface_changes.h): one list per thread,
// reused from draw to draw.
std::vector<DDRect>& Parts() {
    thread_local std::vector<DDRect> parts;
    return parts;
}

}  // namespace

int32_t DDBltPixels(DDSurface* source, int32_t level, DDSurface* dest, int32_t x, int32_t y,
                    const DDRect* sourceRect, int32_t /*colorKey: transparency follows the source's kind*/) {
    if (source == nullptr || dest == nullptr || dest->bitsPerPixel != 32) return 0;
    uint32_t orMask = 0;
    uint32_t key = 0;
    if (source->kind == DD_KIND_DIRECTDRAW) {
        if (source->bitsPerPixel != 32) return 0;
        orMask = 0xFF000000u;
        key = DDGetColorKey(source);
    } else if (source->kind != DD_KIND_ALPHA) {
        return 0;
    }
    const auto* sourcePixels = static_cast<const uint32_t*>(DDSurfacePixels(source));
    auto* destPixels = static_cast<uint32_t*>(DDSurfacePixels(dest));
    if (sourcePixels == nullptr || destPixels == nullptr) return 0;

    DDRect r = sourceRect != nullptr ? *sourceRect : DDWholeRect(source);
    int32_t width = r.right - r.left;
    int32_t height = r.bottom - r.top;
    level = ClampLevel(level);
    if (width <= 0 || height <= 0 || level == 0) return 1;  // level 0 leaves every pixel as it was

    const int32_t sourceStride = DDStride32(source->width);
    const int32_t destStride = DDStride32(dest->width);

    // A copy within one surface onto a spot a few pixels to the right of its source reads pixels
    // it has just written; the wide loops would read them before writing, so that case goes one
    // pixel at a time, in the order the walk defines.
    const DDRowKernels* rows = &DDActiveRowKernels();
    const int64_t shift = (static_cast<int64_t>(y) * destStride + x) - (static_cast<int64_t>(r.top) * sourceStride + r.left);
    if (sourcePixels == destPixels && shift > 0 && shift < 16) rows = &kDDRowKernelsScalar;

    const uint64_t label = level == 256 && orMask == 0 ? DDCopyLabel(source, dest, x, y, r) : 0;
    std::vector<DDRect>& parts = Parts();
    DDClaimDraw(dest, DDRect{x, y, x + width, y + height}, label, &parts);
    for (const DDRect& part : parts) {
        int32_t partWidth = part.right - part.left;
        const uint32_t* s = sourcePixels + static_cast<int64_t>(r.top + part.top - y) * sourceStride + r.left +
                            (part.left - x);
        uint32_t* d = destPixels + static_cast<int64_t>(part.top) * destStride + part.left;
        const bool wholeRows = partWidth == sourceStride && partWidth == destStride;
        const int32_t runs = RowsAsRuns(partWidth, part.bottom - part.top, wholeRows);
        for (int32_t j = 0; j < runs; ++j, s += sourceStride, d += destStride) {
            if (level == 256) {
                rows->copyKeyed(d, s, partWidth, orMask, key);
            } else {
                rows->blendKeyed(d, s, partWidth, orMask, key, level);
            }
        }
    }
    return 1;
}

int32_t DDFillPixels(DDSurface* dest, uint32_t color, const DDRect* rect, int32_t level) {
    if (dest == nullptr || (dest->bitsPerPixel != 16 && dest->bitsPerPixel != 32)) return 0;
    // An alpha surface always holds 32-bit words, whatever its record says.
    if (dest->kind == DD_KIND_ALPHA && dest->bitsPerPixel != 32) return 0;
    void* pixels = DDSurfacePixels(dest);
    if (pixels == nullptr) return 0;
    DDRect r = rect != nullptr ? *rect : DDWholeRect(dest);
    int32_t width = r.right - r.left;
    if (width <= 0 || r.bottom <= r.top) return 1;
    const DDRowKernels& rows = DDActiveRowKernels();

    if (dest->bitsPerPixel == 16) {  // the colour is already 5-6-5; the level does not apply
        DDNoteSurfaceWritten(dest, &r);
        const int32_t stride = DDStride16(dest->width);
        uint16_t* d = static_cast<uint16_t*>(pixels) + static_cast<int64_t>(r.top) * stride + r.left;
        const int32_t runs = RowsAsRuns(width, r.bottom - r.top, width == stride);
        for (int32_t j = 0; j < runs; ++j, d += stride) rows.fill16(d, width, static_cast<uint16_t>(color));
        return 1;
    }
    level = ClampLevel(level);
    if (level == 0) return 1;
    const uint32_t word = color | 0xFF000000u;
    const int32_t stride = DDStride32(dest->width);
    std::vector<DDRect>& parts = Parts();
    DDClaimDraw(dest, r, level == 256 ? DDFillLabel(word) : 0, &parts);
    for (const DDRect& part : parts) {
        int32_t partWidth = part.right - part.left;
        uint32_t* d = static_cast<uint32_t*>(pixels) + static_cast<int64_t>(part.top) * stride + part.left;
        const int32_t runs = RowsAsRuns(partWidth, part.bottom - part.top, partWidth == stride);
        for (int32_t j = 0; j < runs; ++j, d += stride) {
            if (level == 256) {
                rows.fill32(d, partWidth, word);
            } else {
                rows.blendFill32(d, partWidth, word, level);
            }
        }
    }
    return 1;
}

int32_t DDClearPixels(DDSurface* dest, uint32_t color, const DDRect* rect) {
    if (dest == nullptr || dest->bitsPerPixel != 32) return 0;
    auto* pixels = static_cast<uint32_t*>(DDSurfacePixels(dest));
    if (pixels == nullptr) return 0;
    DDRect r = rect != nullptr ? *rect : DDWholeRect(dest);
    if (r.right <= r.left || r.bottom <= r.top) return 1;
    const int32_t stride = DDStride32(dest->width);
    const DDRowKernels& rows = DDActiveRowKernels();
    const uint32_t word = color & 0x00FFFFFFu;
    std::vector<DDRect>& parts = Parts();
    DDClaimDraw(dest, r, DDFillLabel(word), &parts);
    for (const DDRect& part : parts) {
        int32_t partWidth = part.right - part.left;
        uint32_t* d = pixels + static_cast<int64_t>(part.top) * stride + part.left;
        const int32_t runs = RowsAsRuns(partWidth, part.bottom - part.top, partWidth == stride);
        for (int32_t j = 0; j < runs; ++j, d += stride) rows.fill32(d, partWidth, word);
    }
    return 1;
}

int32_t DDBltDibPixels(DDSurface* dest, const Dib* dib, int32_t x, int32_t y, const DDRect* sourceRect,
                       int32_t half) {
    if (dest == nullptr || dest->bitsPerPixel != 32 || dib == nullptr || dib->bits == nullptr ||
        dib->bitCount != 24) {
        return 0;
    }
    auto* pixels = static_cast<uint32_t*>(DDSurfacePixels(dest));
    if (pixels == nullptr) return 0;
    DDRect r = sourceRect != nullptr ? *sourceRect : DDRect{0, 0, dib->width, dib->height};
    // Nothing in the engine clips a picture copy before it gets here, so it keeps itself inside
    // the picture and the destination.
    if (!DDClipCopy(&r, &x, &y, dib->width, dib->height, dest->width, dest->height)) return 1;

    const int64_t dibWidth = dib->width;
    const int64_t left = r.left;
    const int32_t width = r.right - r.left;
    const int32_t stride = DDStride32(dest->width);
    const DDRowKernels& rows = DDActiveRowKernels();
    const DDRect written{x, y, x + width, y + (r.bottom - r.top)};
    DDNoteSurfaceWritten(dest, &written);
    uint32_t* d = pixels + static_cast<int64_t>(y) * stride + x;
    for (int64_t row = r.top; row < r.bottom; ++row, d += stride) {
        rows.dibRow(d, dib->bits + row * dibWidth * 3 + left * 3, width, half);
    }
    return 1;
}

int32_t DDWorkToBack(DDContext* context) {
    if (context == nullptr) return 0;
    DDSurface* work = &context->work;
    DDSurface* back = &context->back;
    if (work->bitsPerPixel != 32) return 0;
    if (back->bitsPerPixel != 16 && back->bitsPerPixel != 32) return 1;
    // Asked before the back surface is locked, which counts as a write of its own.
    std::vector<DDRect>& changed = Parts();
    const bool onlyChanged = DDTakeWorkChanges(context, &changed);
    const auto* source = static_cast<const uint32_t*>(DDSurfacePixels(work));
    void* destPixels = DDSurfacePixels(back);
    if (source == nullptr || destPixels == nullptr) return 0;

    // S32(W) x H pixels of the work surface; a back surface smaller than that takes what fits.
    const int32_t sourceStride = DDStride32(work->width);
    const int32_t height = std::min(work->height, back->height);
    if (height <= 0 || sourceStride <= 0) return 1;
    const int32_t destStride = back->bitsPerPixel == 32 ? DDStride32(back->width) : DDStride16(back->width);
    const int32_t width = std::min(sourceStride, destStride);
    const DDRowKernels& rows = DDActiveRowKernels();

    if (onlyChanged) {
        // The back surface holds the last conversion: only the tiles written since can differ
        // from it. Of those, each row is written from its first to its last word that does, and
        // the platform is told the rectangle around them, which it then shows without looking.
        int32_t boxLeft = INT32_MAX, boxTop = INT32_MAX, boxRight = -1, boxBottom = -1;
        std::vector<uint16_t>& line = Line16();
        for (const DDRect& part : changed) {
            const int32_t left = part.left, right = std::min(part.right, width);
            const int32_t bottom = std::min(part.bottom, height);
            const int32_t count = right - left;
            if (count <= 0 || part.top >= bottom) continue;
            if (back->bitsPerPixel == 16 && line.size() < static_cast<size_t>(count)) line.resize(static_cast<size_t>(count));
            for (int32_t y = part.top; y < bottom; ++y) {
                const uint32_t* from = source + static_cast<int64_t>(y) * sourceStride + left;
                int32_t first = 0, last = 0;
                if (back->bitsPerPixel == 32) {
                    uint32_t* to = static_cast<uint32_t*>(destPixels) + static_cast<int64_t>(y) * destStride + left;
                    if (!DifferingWords(to, from, count, &first, &last)) continue;
                    std::memcpy(to + first, from + first, static_cast<size_t>(last - first + 1) * 4);
                } else {
                    uint16_t* to = static_cast<uint16_t*>(destPixels) + static_cast<int64_t>(y) * destStride + left;
                    rows.to565(line.data(), from, count);
                    if (!DifferingWords(to, line.data(), count, &first, &last)) continue;
                    std::memcpy(to + first, line.data() + first, static_cast<size_t>(last - first + 1) * 2);
                }
                boxLeft = std::min(boxLeft, left + first);
                boxRight = std::max(boxRight, left + last + 1);
                boxTop = std::min(boxTop, y);
                boxBottom = y + 1;
            }
        }
        if (boxRight >= 0) platform::NoteRectChanged(back->ddSurface, platform::Rect{boxLeft, boxTop, boxRight, boxBottom});
        DDNoteBackHoldsWork(context);
        return 1;
    }

    if (back->bitsPerPixel == 32) {
        // Row by row, and only the rows that differ: reading both rows costs less than writing one.
        // The platform is told which rows changed, so that the copy onto the screen looks only
        // at those.
        auto* dest = static_cast<uint32_t*>(destPixels);
        const size_t rowBytes = static_cast<size_t>(width) * 4;
        int32_t top = height, bottom = 0;
        for (int32_t y = 0; y < height; ++y) {
            const uint32_t* from = source + static_cast<int64_t>(y) * sourceStride;
            uint32_t* to = dest + static_cast<int64_t>(y) * destStride;
            if (std::memcmp(to, from, rowBytes) == 0) continue;
            std::memcpy(to, from, rowBytes);
            top = std::min(top, y);
            bottom = y + 1;
        }
        platform::NoteRowsWritten(back->ddSurface, top, bottom);
        DDNoteBackHoldsWork(context);
        return 1;
    }
    auto* dest = static_cast<uint16_t*>(destPixels);
    int32_t runWidth = width;
    const int32_t runs = RowsAsRuns(runWidth, height, width == sourceStride && width == destStride);
    for (int32_t j = 0; j < runs; ++j, source += sourceStride, dest += destStride) rows.to565(dest, source, runWidth);
    platform::NoteRowsWritten(back->ddSurface, 0, height);
    DDNoteBackHoldsWork(context);
    return 1;
}

void DDColorTo565(int32_t red, int32_t green, int32_t blue, uint8_t* lowOut, uint8_t* highOut) {
    const uint32_t r = static_cast<uint32_t>(red) & 0xFF;
    const uint32_t g = static_cast<uint32_t>(green) & 0xFF;
    const uint32_t b = static_cast<uint32_t>(blue) & 0xFF;
    if (lowOut != nullptr) *lowOut = static_cast<uint8_t>((((g >> 2) & 7) << 5) | (b >> 3));
    if (highOut != nullptr) *highOut = static_cast<uint8_t>((r & 0xF8) | (g >> 5));
}
