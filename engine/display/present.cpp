// Presenting a frame: the frame step, then the back surface copied into the window's client
// area on the primary surface (centred between black bars, or stretched), and the repair of a
// display that was lost or could not be copied onto.
#include "engine/display/present.h"

#include "engine/display/display_setup.h"
#include "engine/display/pacing.h"
#include "engine/display/surfaces.h"

namespace {

constexpr int32_t kPictureWidth = 640;
constexpr int32_t kPictureHeight = 720;

// Pump, pause, rebuild the display for the picture area; the frame is dropped.
void RebuildDisplay(DDContext* context, uint32_t pauseMilliseconds, bool pumpAfter) {
    DDPumpMessages();
    platform::Sleep(pauseMilliseconds);
    DDChangeDisplay(context, context->window, kPictureWidth, kPictureHeight, 0);
    if (pumpAfter) DDPumpMessages();
}

// The display a frame needs: the primary and back surfaces and the work surface.
bool DisplayComplete(const DDContext* context) {
    return context->primary.ddSurface != nullptr && context->back.ddSurface != nullptr &&
           context->work.alphaPixels != nullptr;
}

void FillBlack(platform::Surface* primary, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    platform::Rect rect{left, top, right, bottom};
    platform::Blt(primary, &rect, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, 0);
}

}  // namespace

DDCentredCopy DDCentredCopyRects(int32_t clientWidth, int32_t clientHeight, int32_t frameWidth, int32_t frameHeight) {
    const int32_t CW = clientWidth, CH = clientHeight, W = frameWidth, H = frameHeight;
    const int32_t dx = CW > W ? (CW - W) / 2 : 0;
    const int32_t dw = CW < W ? CW : W;
    const int32_t dy = CH > H ? (CH - H) / 2 : 0;
    const int32_t dh = CH < H ? CH : H;
    const int32_t sx = dw < W ? (W - dw) / 2 : 0;
    const int32_t sy = dh < H ? (H - dh) / 2 : 0;
    return DDCentredCopy{DDRect{dx, dy, dx + dw, dy + dh}, DDRect{sx, sy, sx + dw, sy + dh}};
}

DDRect DDGetClientScreenRect(DDContext*, platform::Window* window) {
    platform::Rect client{0, 0, 0, 0};
    platform::GetClientRect(window, &client);
    platform::Point topLeft{client.left, client.top};
    platform::Point bottomRight{client.right, client.bottom};
    platform::ClientToScreen(window, &topLeft);
    platform::ClientToScreen(window, &bottomRight);
    return DDRect{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

int32_t DDPresent(DDContext* context, int32_t stretch, int32_t periods) {
    if (platform::IsIconic(context->window)) return 0;

    if (context->primary.ddSurface == nullptr || platform::IsSurfaceLost(context->primary.ddSurface) != DD_OK) {
        RebuildDisplay(context, 20, true);
        return 1;
    }
    // A display left half-built by a failed rebuild has a primary surface but lacks the back or
    // the work surface: the frame cannot be made, so it is dropped and the build tried again.
    if (!DisplayComplete(context)) {
        RebuildDisplay(context, 20, true);
        return 1;
    }

    DDRenderFrame(context, periods);
    if (DDCheckSurface(&context->back) == 1) DDReleaseSurfaceDC(&context->back);
    DDPumpMessages();
    // The pumps of the frame step may have run the window's teardown: nothing is left to show on.
    if (context->primary.ddSurface == nullptr || context->back.ddSurface == nullptr) return 1;

    platform::Surface* primary = context->primary.ddSurface;
    const DDRect client = DDGetClientScreenRect(context, context->window);
    if (stretch == 1) {
        platform::Rect dest{client.left, client.top, client.right, client.bottom};
        platform::Blt(primary, &dest, context->back.ddSurface, nullptr, DDBLT_WAIT, 0);
        return 1;
    }

    const int32_t L = client.left, T = client.top;
    const int32_t CW = client.right - client.left, CH = client.bottom - client.top;
    int32_t W = 0, H = 0;
    DDGetSurfaceInfo(&context->work, &W, &H, nullptr, nullptr);

    if (CW > W || CH > H) {
        FillBlack(primary, L, T, L + (CW - W) / 2, T + CH);
        FillBlack(primary, L + CW - (CW - W) / 2, T, L + CW, T + CH);
        FillBlack(primary, L, T, L + CW, T + (CH - H) / 2);
        FillBlack(primary, L, T + CH - (CH - H) / 2, L + CW, T + CH);
    }
    const DDCentredCopy copy = DDCentredCopyRects(CW, CH, W, H);
    platform::Rect dest{L + copy.dest.left, T + copy.dest.top, L + copy.dest.right, T + copy.dest.bottom};
    platform::Rect source{copy.source.left, copy.source.top, copy.source.right, copy.source.bottom};
    if (platform::Blt(primary, &dest, context->back.ddSurface, &source, DDBLT_WAIT, 0) != DD_OK) {
        RebuildDisplay(context, 50, false);
    }
    return 1;
}
