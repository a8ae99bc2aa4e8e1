// A fixture for the renderer tests: a headless context with a display object, alpha surfaces and
// display surfaces of either depth filled with a word, and access to their raw pixels.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "engine/display/display_setup.h"
#include "engine/display/surfaces.h"
#include "engine/render/kernel_rows.h"
#include "tests/support/test_support.h"

namespace render_test {

struct RenderFixture : public testing_support::EngineFixture {
    std::vector<DDSurface*> made;
    platform::Window* window = nullptr;

    void SetUp() override {
        EngineFixture::SetUp();
        platform::headless::SetScreen(1280, 1024, 32);
        ASSERT_NE(DDCreate(context.get()), nullptr);
    }
    void TearDown() override {
        DDSelectKernelPath(best);
        for (DDSurface* surface : made) DDDeleteSurface(surface);
        DDReleaseDisplay(context.get());
        DDRelease(context.get());
        if (window != nullptr) platform::DestroyWindow(window);
        EngineFixture::TearDown();
    }

    // An alpha surface whose every word, padding included, is `word`.
    DDSurface* Alpha(int32_t width, int32_t height, uint32_t word) {
        DDSurface* surface = DDCreateSurface(context.get(), width, height, 0, 0, 1);
        EXPECT_NE(surface, nullptr);
        if (surface == nullptr) return nullptr;
        made.push_back(surface);
        for (int64_t i = 0; i < int64_t{DDStride32(width)} * height; ++i) surface->alphaPixels[i] = word;
        return surface;
    }

    // A display surface of the given depth (16 or 32), locked, every pixel (padding included) `word`.
    DDSurface* Display(int32_t width, int32_t height, uint32_t bits, uint32_t word) {
        platform::headless::SetScreen(1280, 1024, bits);
        EXPECT_NE(DDCreate(context.get()), nullptr);
        DDSurface* surface = DDCreateSurface(context.get(), width, height, 1, 0, 0);
        EXPECT_NE(surface, nullptr);
        if (surface == nullptr) return nullptr;
        made.push_back(surface);
        EXPECT_EQ(static_cast<uint32_t>(surface->bitsPerPixel), bits);
        void* pixels = DDGetSurfaceDC(surface, nullptr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_NE(pixels, nullptr);
        if (bits == 32) {
            auto* words = static_cast<uint32_t*>(pixels);
            for (int64_t i = 0; i < int64_t{DDStride32(width)} * height; ++i) words[i] = word;
        } else {
            auto* words = static_cast<uint16_t*>(pixels);
            for (int64_t i = 0; i < int64_t{DDStride16(width)} * height; ++i) words[i] = static_cast<uint16_t>(word);
        }
        return surface;
    }

    // Pixel (x, y) as the raw word of its surface's depth (locks a display surface if need be).
    static uint32_t Pixel(DDSurface* surface, int32_t x, int32_t y) {
        if (surface->kind == DD_KIND_ALPHA) return surface->alphaPixels[y * DDStride32(surface->width) + x];
        void* pixels = DDGetSurfaceDC(surface, nullptr, nullptr, nullptr, nullptr, nullptr);
        if (surface->bitsPerPixel == 16) return static_cast<uint16_t*>(pixels)[y * DDStride16(surface->width) + x];
        return static_cast<uint32_t*>(pixels)[y * DDStride32(surface->width) + x];
    }
    static void SetPixel(DDSurface* surface, int32_t x, int32_t y, uint32_t word) {
        if (surface->kind == DD_KIND_ALPHA) {
            surface->alphaPixels[y * DDStride32(surface->width) + x] = word;
            return;
        }
        void* pixels = DDGetSurfaceDC(surface, nullptr, nullptr, nullptr, nullptr, nullptr);
        if (surface->bitsPerPixel == 16) {
            static_cast<uint16_t*>(pixels)[y * DDStride16(surface->width) + x] = static_cast<uint16_t>(word);
        } else {
            static_cast<uint32_t*>(pixels)[y * DDStride32(surface->width) + x] = word;
        }
    }

    // A visible window of 640 x 720 and the display built for it; the context presents into it.
    platform::Window* BuildDisplay(uint32_t bits) {
        platform::headless::SetScreen(1280, 1024, bits);
        EXPECT_NE(DDCreate(context.get()), nullptr);
        platform::RegisterWindowClass("RenderTest", 0, WindowProc);  // false after the first time
        window = platform::CreateWindow(0, "RenderTest", "render test", WS_VISIBLE, 0, 0, 640, 720);
        EXPECT_NE(window, nullptr);
        context->window = window;
        EXPECT_EQ(DDChangeDisplay(context.get(), window, 640, 720, 0), 1);
        return window;
    }
    static intptr_t WindowProc(platform::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
        return platform::DefWindowProc(window, message, wParam, lParam);
    }

    const DDKernelPath best = DDActiveKernelPath();
};

// Every path this processor can run, for tests that must hold on each of them.
inline std::vector<DDKernelPath> AvailablePaths() {
    std::vector<DDKernelPath> paths;
    for (DDKernelPath path : {DDKernelPath::Scalar, DDKernelPath::Sse2, DDKernelPath::Avx2}) {
        if (DDKernelPathAvailable(path)) paths.push_back(path);
    }
    return paths;
}

inline std::string PathName(DDKernelPath path) {
    switch (path) {
        case DDKernelPath::Scalar:
            return "scalar";
        case DDKernelPath::Sse2:
            return "sse2";
        case DDKernelPath::Avx2:
            return "avx2";
    }
    return "?";
}

}  // namespace render_test
