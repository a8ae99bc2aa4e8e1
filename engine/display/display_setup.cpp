// Display setup: the display object, the windowed style of the main window, and building and
// releasing the primary, back and work surfaces with the clipper that binds them to the window.
#include "engine/display/display_setup.h"

#include "engine/display/surfaces.h"
#include "engine/texts.h"

namespace {

constexpr uint32_t kRetryMilliseconds = 50;

// Window calls are tried again every 50 ms, pumping in between, for as long as the window is
// there; a window that is gone (or was never given) can never accept them.
bool WindowUsable(platform::Window* window) { return window != nullptr && !platform::IsWindowDestroyed(window); }

void WaitBeforeRetry() {
    platform::Sleep(kRetryMilliseconds);
    DDPumpMessages();
}

}  // namespace

platform::Display* DDCreate(DDContext* context) {
    if (context->directDraw != nullptr) {  // a second call replaces the object instead of losing it
        platform::ReleaseDisplay(context->directDraw);
        context->directDraw = nullptr;
    }
    platform::Display* display = nullptr;
    if (platform::CreateDisplay(&display) != DD_OK || display == nullptr) {
        DDMessage(kTextDDCreateFailed);
        return nullptr;
    }
    context->directDraw = display;
    context->screenMode = 0;
    if (platform::SetCooperativeLevel(display, nullptr, DDSCL_NORMAL) != DD_OK) return nullptr;
    return context->directDraw;
}

void DDRelease(DDContext* context) {
    if (context->directDraw == nullptr) return;
    platform::ReleaseDisplay(context->directDraw);
    context->directDraw = nullptr;
}

int32_t DDSetWindowed(DDContext* context, platform::Window* window, int32_t, int32_t, int32_t) {
    if (context->screenMode == 8) return 1;
    while (platform::SetWindowStyle(context->window, DD_WINDOWED_STYLE) == 0) {
        if (!WindowUsable(context->window)) return 0;
        WaitBeforeRetry();
    }
    while (!platform::SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE)) {
        if (!WindowUsable(window)) return 0;
        WaitBeforeRetry();
    }
    while (!platform::SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE)) {
        if (!WindowUsable(window)) return 0;
        WaitBeforeRetry();
    }
    context->screenMode = 8;
    return 1;
}

int32_t DDChangeDisplay(DDContext* context, platform::Window* window, int32_t width, int32_t height, int32_t) {
    DDReleaseDisplay(context);
    context->window = window;
    if (context->directDraw == nullptr) {
        DDMessage(kTextNoDirectDraw);
        return 0;
    }
    platform::DisplayMode mode{};
    if (platform::GetDisplayMode(context->directDraw, &mode) != DD_OK) return 0;
    if (DDCreatePrimarySurface(context, &context->primary) != 1) return 0;
    if (DDCreateBackSurface(context, &context->back, width, height, 1, 0) != 1) return 0;
    if (DDSetupSurface(context, &context->work, width, height, 0, 0, 1) != 1) return 0;
    DDUnlinkSurface(&context->work);
    if (context->clipper != nullptr) {  // one made meanwhile by a rebuild nested in the pump above
        platform::SetSurfaceClipper(context->primary.ddSurface, nullptr);  // nothing may keep it
        platform::ReleaseClipper(context->clipper);
        context->clipper = nullptr;
    }
    platform::Clipper* clipper = nullptr;
    if (platform::CreateClipper(context->directDraw, 0, &clipper) != DD_OK || clipper == nullptr) return 0;
    context->clipper = clipper;
    if (platform::ClipperSetWindow(clipper, 0, context->window) != DD_OK) return 0;
    return platform::SetSurfaceClipper(context->primary.ddSurface, clipper) == DD_OK ? 1 : 0;
}

int32_t DDCreatePrimarySurface(DDContext* context, DDSurface* surface) {
    platform::Surface* created = nullptr;
    if (platform::CreateSurface(context->directDraw, DDSCAPS_PRIMARYSURFACE, 0, 0, &created) != DD_OK) {
        created = nullptr;
    }
    // The window's own surface: never locked by the engine, never in the surface list.
    if (DDTakeDisplaySurface(context, surface, created, false) == 0) return 0;
    surface->next = nullptr;
    return 1;
}

int32_t DDCreateBackSurface(DDContext* context, DDSurface* surface, int32_t width, int32_t height,
                            int32_t systemMemory, int32_t device3D) {
    if (context->directDraw == nullptr) {
        DDMessage(kTextNoDirectDraw);
        return 0;
    }
    return DDTakeDisplaySurface(context, surface,
                                DDCreateDisplaySurface(context, width, height, systemMemory, device3D), true);
}

void DDReleaseDisplay(DDContext* context) {
    DDReleaseSurface(&context->work);
    DDReleaseSurface(&context->back);
    DDReleaseSurface(&context->primary);
    if (context->clipper != nullptr) {
        platform::ReleaseClipper(context->clipper);
        context->clipper = nullptr;
    }
}
