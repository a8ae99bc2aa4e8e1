// The game's geometry in one place: the client sizes, where each screen draws its parts and,
// beside every part a click can hit, its hit region in client coordinates.
#pragma once

#include <cstdint>

// A position in the client area (drawn positions add playAreaX to x).
struct LayoutPoint {
    int32_t x, y;
};

// A region of client coordinates whose four bounds all belong to it (unlike a DDRect, whose
// right and bottom are outside).
struct HitRegion {
    int32_t left, top, right, bottom;
};
constexpr bool Contains(const HitRegion& region, int32_t x, int32_t y) {
    return x >= region.left && x <= region.right && y >= region.top && y <= region.bottom;
}

// ---- the title screen -----------------------------------------------------------------------
constexpr int32_t kTitleClientWidth = 640;
constexpr int32_t kTitleClientHeight = 720;
constexpr LayoutPoint kTitleThumbnails[3] = {{100, 100}, {250, 100}, {350, 100}};
constexpr LayoutPoint kTitleInstructions{100, 300};
constexpr LayoutPoint kTitleQuitButton{150, 500};
constexpr HitRegion kTitleQuitRegion{150, 500, 198, 564};
// The second thumbnail starts a game; its region reaches one pixel past the thumbnail's own
// width and height on both axes.
constexpr LayoutPoint kStartThumbnail = kTitleThumbnails[1];
constexpr HitRegion StartRegion(int32_t thumbnailWidth, int32_t thumbnailHeight) {
    return HitRegion{kStartThumbnail.x, kStartThumbnail.y, kStartThumbnail.x + thumbnailWidth,
                     kStartThumbnail.y + thumbnailHeight};
}
// Each thumbnail's region, laid out as the second one's.
constexpr HitRegion ThumbnailRegion(int32_t thumbnail, int32_t thumbnailWidth, int32_t thumbnailHeight) {
    const LayoutPoint at = kTitleThumbnails[thumbnail];
    return HitRegion{at.x, at.y, at.x + thumbnailWidth, at.y + thumbnailHeight};
}

// ---- the board screen -----------------------------------------------------------------------
// The left panel; the board starts this far right of playAreaX, and the panel is this tall
// whatever the picture's height.
constexpr int32_t kPanelWidth = 64;
constexpr int32_t kPanelHeight = kTitleClientHeight;
// The board's width in the 640-wide frame: a narrower picture is centred on it by playAreaX.
constexpr int32_t kBoardWidth = kTitleClientWidth - kPanelWidth;
// Panel buttons and the congratulation are drawn at playAreaX + x; their hit regions stay at
// these fixed client coordinates.
constexpr LayoutPoint kPanelReturnButton{8, 128};
constexpr HitRegion kPanelReturnRegion{8, 128, 56, 320};
constexpr LayoutPoint kPanelQuitButton{8, 350};
constexpr HitRegion kPanelQuitRegion{8, 350, 56, 414};
constexpr LayoutPoint kCongratulation{16, 460};

// ---- pictures the board can be cut from -------------------------------------------------------
// The widest picture the 640-pixel frame shows whole beside the panel: 577 + 64 columns, the
// last of which the centred copy drops as it does for the title-sized window.
constexpr int32_t kWidestPicture = 577;
// The shortest picture whose window still holds the whole panel, down to the quit button's
// last row; a shorter window would leave the player no way out.
constexpr int32_t kShortestPicture = kPanelQuitRegion.bottom + 1;
