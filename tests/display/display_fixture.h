// A fixture for the display tests: a fresh headless platform and context, a test window, the
// display built on demand and taken down again at the end, and a count of message pumps.
#pragma once

#include <string>

#include "engine/display/display_setup.h"
#include "engine/display/surfaces.h"
#include "engine/texts.h"
#include "tests/support/test_support.h"

namespace display_test {

inline int gPumps = 0;
inline void CountPump() { ++gPumps; }

inline intptr_t TestWindowProc(platform::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return platform::DefWindowProc(window, message, wParam, lParam);
}

// A visible window whose client area is width x height at screen position (x, y).
inline platform::Window* MakeWindow(int32_t x, int32_t y, int32_t width, int32_t height) {
    platform::RegisterWindowClass("DisplayTest", 0, TestWindowProc);  // false after the first time
    return platform::CreateWindow(0, "DisplayTest", "display test", WS_VISIBLE, x, y, width, height);
}

struct DisplayFixture : public testing_support::EngineFixture {
    platform::Window* window = nullptr;

    void SetUp() override {
        EngineFixture::SetUp();
        gPumps = 0;
        DDSetPumpHook(CountPump);
    }
    void TearDown() override {
        DDReleaseDisplay(context.get());
        DDRelease(context.get());
        if (window) platform::DestroyWindow(window);
        EngineFixture::TearDown();
    }
    // The screen's depth, a display object, and (with a window) the display surfaces for 640 x 720.
    void CreateDisplayObject(uint32_t bits) {
        platform::headless::SetScreen(1280, 1024, bits);
        ASSERT_NE(DDCreate(context.get()), nullptr);
    }
    void BuildDisplay(uint32_t bits, int32_t clientWidth = 640, int32_t clientHeight = 720, int32_t x = 100,
                      int32_t y = 0) {
        CreateDisplayObject(bits);
        window = MakeWindow(x, y, clientWidth, clientHeight);
        ASSERT_NE(window, nullptr);
        context->window = window;
        ASSERT_EQ(DDChangeDisplay(context.get(), window, 640, 720, 0), 1);
    }
    bool Listed(const DDSurface* surface) const {
        for (DDSurface* s = context->surfaceList; s != nullptr; s = s->next)
            if (s == surface) return true;
        return false;
    }
    std::vector<DDSurface*> List() const {
        std::vector<DDSurface*> list;
        for (DDSurface* s = context->surfaceList; s != nullptr && list.size() < 1000; s = s->next) list.push_back(s);
        return list;
    }
};

inline auto& Boxes() { return platform::headless::MessageBoxes(); }
inline auto& Faults() { return platform::headless::DisplayFaultSwitches(); }

}  // namespace display_test
