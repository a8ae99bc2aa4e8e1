// Helpers for the transformed-drawing tests: alpha surface records over buffers of their own,
// with a guard word after the last row so that a write past the surface shows.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/display/context.h"
#include "tests/support/test_support.h"

namespace transform_test {

constexpr uint32_t kGuard = 0xDEADBEEFu;

struct TestSurface {
    std::vector<uint32_t> pixels;
    DDSurface record{};

    TestSurface(DDContext* context, int32_t width, int32_t height, uint32_t fill = 0) {
        const size_t words = static_cast<size_t>(DDStride32(width)) * static_cast<size_t>(height);
        pixels.assign(words + 1, fill);
        pixels[words] = kGuard;
        record.context = context;
        record.width = width;
        record.height = height;
        record.bitsPerPixel = 32;
        record.kind = DD_KIND_ALPHA;
        record.alphaPixels = pixels.data();
    }
    TestSurface(const TestSurface&) = delete;
    TestSurface& operator=(const TestSurface&) = delete;

    DDSurface* get() { return &record; }
    uint32_t& at(int32_t x, int32_t y) { return pixels[static_cast<size_t>(y) * DDStride32(record.width) + x]; }
    // The word after the last row (never part of the surface).
    uint32_t guard() const { return pixels.back(); }
    // The padding word at the end of a row of odd width.
    uint32_t padding(int32_t y) const {
        return pixels[static_cast<size_t>(y) * DDStride32(record.width) + record.width];
    }
};

}  // namespace transform_test
