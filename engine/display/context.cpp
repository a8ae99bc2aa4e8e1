// The engine context: construction with the counter frequency, destruction, the work-surface
// test, window sizes for client sizes, the engine's message boxes and the pump hook.
#include "engine/display/context.h"

#include <cstring>

#include "engine/display/display_setup.h"
#include "engine/display/surface_changes.h"
#include "engine/display/surfaces.h"
#include "engine/texts.h"

namespace {
void (*gPumpHook)() = nullptr;
void (*gMessageObserver)(const char*, const char*) = nullptr;
// Counter ticks spent with a box open: those of the boxes closed, and when the first open box came.
int64_t gBoxTicksClosed = 0;
int64_t gBoxOpenedAt = 0;
int32_t gBoxesOpen = 0;
}  // namespace

void DDConstructContext(DDContext* context) {
    std::memset(&context->primary, 0, sizeof context->primary);
    std::memset(&context->back, 0, sizeof context->back);
    std::memset(&context->work, 0, sizeof context->work);
    context->window = nullptr;
    context->directDraw = nullptr;
    context->clipper = nullptr;
    context->screenMode = 0;
    DDInitTimer(context);  // shows its message itself when there is no counter
    context->surfaceList = nullptr;
}

void DDDestroyContext(DDContext* context) {
    DDReleaseAllSurfaces(context);
    DDFreeSurfaceRecords(context);  // the records DDCreateSurface made, listed or not
    // What the context itself owns, if the program did not take the display down before exit.
    DDReleaseDisplay(context);
    DDRelease(context);
    DDForgetSurfaceChanges(context);
}

int32_t DDInitTimer(DDContext* context) {
    context->counterFrequency = 0;
    context->ticks60Hz = 0;
    context->ticksPerRefresh = 0;
    context->lastFrameTime = 0;
    std::memset(context->frameTimes, 0, sizeof context->frameTimes);
    context->commandCount = 0;
    std::memset(static_cast<void*>(context->commands), 0, sizeof context->commands);
    context->counterFrequency = platform::QueryPerformanceFrequency();
    if (context->counterFrequency == 0) {
        context->counterFrequency = 4294967295LL;
        DDMessage(kTextCounterUnavailable);
        return 0;
    }
    return 1;
}

int32_t DDHasWorkSurface(DDContext* context) {
    return (context->work.ddSurface != nullptr || context->work.alphaPixels != nullptr) ? 1 : 0;
}

int32_t DDAdjustWindowSize(DDContext*, int32_t* width, int32_t* height, uint32_t style, uint32_t extendedStyle,
                           int32_t menu) {
    platform::Rect rect{0, 0, *width, *height};
    platform::AdjustWindowRectEx(&rect, style, menu == 1, extendedStyle);
    *width = rect.right - rect.left;
    *height = rect.bottom - rect.top;
    return 1;
}

void DDMessage(const char* text) { DDMessageTitled(text, ""); }

void DDMessageTitled(const char* text, const char* title) {
    if (gMessageObserver) gMessageObserver(text, title);
    if (gBoxesOpen++ == 0) gBoxOpenedAt = platform::QueryPerformanceCounter();
    platform::MessageBox(text, title);
    if (--gBoxesOpen == 0) gBoxTicksClosed += platform::QueryPerformanceCounter() - gBoxOpenedAt;
}

int64_t DDMessageBoxTicks() {
    if (gBoxesOpen == 0) return gBoxTicksClosed;
    return gBoxTicksClosed + (platform::QueryPerformanceCounter() - gBoxOpenedAt);
}

void DDSetMessageObserver(void (*observer)(const char* text, const char* title)) { gMessageObserver = observer; }

void DDSetPumpHook(void (*pump)()) { gPumpHook = pump; }

void DDPumpMessages() {
    if (gPumpHook) gPumpHook();
}
