// What the engine knows of its surfaces' contents between frames: source stamps, and the tiles of
// each context's work surface with the draw that wrote them and whether they changed.
#include "engine/display/surface_changes.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr uint32_t kFillStamp = 0xFFFFFFFFu;  // the high half of a fill's label

// A source surface's contents as of the last write the engine heard of: the same record over the
// same pixel buffer keeps its stamp until something writes it.
struct SourceStamp {
    const DDSurface* surface;
    const DDContext* context;
    const void* pixels;
    int32_t width, height;
    uint32_t stamp;
    int8_t noTransparent;  // -1 not looked at yet, 0 some word is 0, 1 none is
};

// Never destroyed: surfaces are released by the teardown of static records at exit too.
std::vector<SourceStamp>& Stamps() {
    static auto* stamps = new std::vector<SourceStamp>;
    return *stamps;
}

uint32_t NextStamp() {
    static uint32_t last = 0;
    if (++last == kFillStamp) last = 1;
    return last;
}

// One context's work surface, tile by tile.
struct WorkTiles {
    const DDContext* context = nullptr;
    const uint32_t* pixels = nullptr;  // the buffer the tiles describe
    int32_t width = 0, height = 0;
    int32_t columns = 0, rows = 0;
    std::vector<uint64_t> labels;  // the draw that wrote each tile whole; 0 unknown
    std::vector<uint8_t> changed;  // written since the last conversion
    bool allChanged = true;
    bool backHoldsWork = false;  // the back surface holds the last conversion
    const platform::Surface* back = nullptr;

    void Reset(const DDSurface& work) {
        pixels = work.alphaPixels;
        width = work.width;
        height = work.height;
        columns = (width + kWorkTileWidth - 1) / kWorkTileWidth;
        rows = (height + kWorkTileRows - 1) / kWorkTileRows;
        labels.assign(static_cast<size_t>(columns) * rows, 0);
        changed.assign(labels.size(), 0);
        allChanged = true;
        backHoldsWork = false;
    }
};

std::vector<std::unique_ptr<WorkTiles>>& Works() {
    static auto* works = new std::vector<std::unique_ptr<WorkTiles>>;
    return *works;
}

bool IsWork(const DDSurface* surface) { return surface->context != nullptr && surface == &surface->context->work; }
bool IsBack(const DDSurface* surface) { return surface->context != nullptr && surface == &surface->context->back; }

WorkTiles* FindWork(const DDContext* context) {
    for (auto& work : Works())
        if (work->context == context) return work.get();
    return nullptr;
}

// The tiles of a work surface that can be tracked (a 32-bit alpha surface with pixels), made or
// started again when the surface's buffer or size is not the one they describe.
WorkTiles* TilesOf(const DDSurface* surface) {
    if (!IsWork(surface) || surface->kind != DD_KIND_ALPHA || surface->alphaPixels == nullptr ||
        surface->bitsPerPixel != 32 || surface->width <= 0 || surface->height <= 0) {
        return nullptr;
    }
    WorkTiles* tiles = FindWork(surface->context);
    if (tiles == nullptr) {
        Works().push_back(std::make_unique<WorkTiles>());
        tiles = Works().back().get();
        tiles->context = surface->context;
        tiles->Reset(*surface);
    }
    if (tiles->pixels != surface->alphaPixels || tiles->width != surface->width || tiles->height != surface->height)
        tiles->Reset(*surface);
    return tiles;
}

// The tiles that `rect` touches, in tile columns [c0, c1) and tile rows [r0, r1).
struct TileSpan {
    int32_t c0, c1, r0, r1;
};
TileSpan SpanOf(const WorkTiles& tiles, const DDRect& rect) {
    const DDRect r{std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, tiles.width),
                   std::min(rect.bottom, tiles.height)};
    if (r.left >= r.right || r.top >= r.bottom) return TileSpan{0, 0, 0, 0};
    return TileSpan{r.left / kWorkTileWidth, (r.right - 1) / kWorkTileWidth + 1, r.top / kWorkTileRows,
                    (r.bottom - 1) / kWorkTileRows + 1};
}

void Forget(WorkTiles& tiles, const DDRect* rect) {
    if (rect == nullptr) {
        std::fill(tiles.labels.begin(), tiles.labels.end(), 0);
        tiles.allChanged = true;
        return;
    }
    const TileSpan span = SpanOf(tiles, *rect);
    for (int32_t row = span.r0; row < span.r1; ++row) {
        const size_t at = static_cast<size_t>(row) * tiles.columns;
        std::fill(tiles.labels.begin() + at + span.c0, tiles.labels.begin() + at + span.c1, 0);
        std::fill(tiles.changed.begin() + at + span.c0, tiles.changed.begin() + at + span.c1, 1);
    }
}

// Adds the rectangle to `parts`, joined to one that ends just above it with the same columns.
void AddPart(std::vector<DDRect>* parts, const DDRect& part) {
    for (auto it = parts->rbegin(); it != parts->rend(); ++it) {
        if (it->bottom < part.top) break;
        if (it->bottom == part.top && it->left == part.left && it->right == part.right) {
            it->bottom = part.bottom;
            return;
        }
    }
    parts->push_back(part);
}

SourceStamp* StampOf(const DDSurface* surface) {
    std::vector<SourceStamp>& stamps = Stamps();
    for (SourceStamp& entry : stamps) {
        if (entry.surface != surface) continue;
        if (entry.pixels == surface->alphaPixels && entry.width == surface->width && entry.height == surface->height)
            return &entry;
        entry = SourceStamp{surface, surface->context, surface->alphaPixels, surface->width, surface->height, NextStamp(), -1};
        return &entry;
    }
    if (stamps.size() >= 256) stamps.erase(stamps.begin(), stamps.begin() + 128);  // forgetting is always safe
    stamps.push_back(SourceStamp{surface, surface->context, surface->alphaPixels, surface->width, surface->height, NextStamp(), -1});
    return &stamps.back();
}

bool NoTransparentWord(const DDSurface* surface) {
    const int32_t stride = DDStride32(surface->width);
    for (int32_t y = 0; y < surface->height; ++y) {
        const uint32_t* row = surface->alphaPixels + static_cast<ptrdiff_t>(y) * stride;
        uint32_t all = ~0u;
        for (int32_t x = 0; x < surface->width; ++x) all = row[x] == 0 ? 0 : all;
        if (all == 0) return false;
    }
    return true;
}

}  // namespace

void DDNoteSurfaceWritten(DDSurface* surface, const DDRect* rect) {
    if (surface == nullptr) return;
    if (IsWork(surface)) {
        if (WorkTiles* tiles = TilesOf(surface)) {
            Forget(*tiles, rect);
        } else if (WorkTiles* known = FindWork(surface->context)) {
            known->pixels = nullptr;  // whatever buffer comes next starts again
        }
        return;
    }
    if (IsBack(surface)) {
        if (WorkTiles* tiles = FindWork(surface->context)) tiles->backHoldsWork = false;
        return;
    }
    std::vector<SourceStamp>& stamps = Stamps();
    stamps.erase(std::remove_if(stamps.begin(), stamps.end(), [&](const SourceStamp& s) { return s.surface == surface; }),
                 stamps.end());
}

uint64_t DDCopyLabel(DDSurface* source, DDSurface* dest, int32_t x, int32_t y, const DDRect& sourceRect) {
    // Only an alpha surface's buffer is the engine's own; a display surface's pixels may be written
    // through a lock that is still held.
    if (source == nullptr || dest == nullptr || source == dest || source->kind != DD_KIND_ALPHA ||
        source->alphaPixels == nullptr || IsWork(source) || IsBack(source) || TilesOf(dest) == nullptr) {
        return 0;
    }
    const int32_t dx = x - sourceRect.left, dy = y - sourceRect.top;
    if (dx < INT16_MIN || dx > INT16_MAX || dy < INT16_MIN || dy > INT16_MAX) return 0;
    SourceStamp* stamp = StampOf(source);
    if (stamp->noTransparent < 0) stamp->noTransparent = NoTransparentWord(source) ? 1 : 0;
    if (stamp->noTransparent == 0) return 0;  // what shows through its transparent words is not its own
    return (static_cast<uint64_t>(stamp->stamp) << 32) | (static_cast<uint64_t>(static_cast<uint16_t>(dx)) << 16) |
           static_cast<uint16_t>(dy);
}

uint64_t DDFillLabel(uint32_t word) { return (static_cast<uint64_t>(kFillStamp) << 32) | word; }

void DDClaimDraw(DDSurface* dest, const DDRect& rect, uint64_t label, std::vector<DDRect>* parts) {
    parts->clear();
    WorkTiles* tiles = dest != nullptr ? TilesOf(dest) : nullptr;
    if (tiles == nullptr || label == 0) {
        DDNoteSurfaceWritten(dest, &rect);
        parts->push_back(rect);
        return;
    }
    const TileSpan span = SpanOf(*tiles, rect);
    for (int32_t row = span.r0; row < span.r1; ++row) {
        const int32_t tileTop = row * kWorkTileRows, tileBottom = std::min(tileTop + kWorkTileRows, tiles->height);
        const int32_t top = std::max(rect.top, tileTop), bottom = std::min(rect.bottom, tileBottom);
        const bool wholeRows = top == tileTop && bottom == tileBottom;
        uint64_t* labels = tiles->labels.data() + static_cast<size_t>(row) * tiles->columns;
        uint8_t* changed = tiles->changed.data() + static_cast<size_t>(row) * tiles->columns;
        int32_t column = span.c0;
        while (column < span.c1) {
            while (column < span.c1 && labels[column] == label) ++column;  // already holds this draw
            if (column == span.c1) break;
            const int32_t runStart = column;
            for (; column < span.c1 && labels[column] != label; ++column) {
                const int32_t tileLeft = column * kWorkTileWidth;
                const int32_t tileRight = std::min(tileLeft + kWorkTileWidth, tiles->width);
                labels[column] = wholeRows && rect.left <= tileLeft && rect.right >= tileRight ? label : 0;
                changed[column] = 1;
            }
            AddPart(parts, DDRect{std::max(rect.left, runStart * kWorkTileWidth), top,
                                  std::min(rect.right, column * kWorkTileWidth), bottom});
        }
    }
}

bool DDTakeWorkChanges(DDContext* context, std::vector<DDRect>* changed) {
    changed->clear();
    WorkTiles* tiles = context != nullptr ? TilesOf(&context->work) : nullptr;
    if (tiles == nullptr) return false;
    const bool known = tiles->backHoldsWork && !tiles->allChanged && tiles->back == context->back.ddSurface;
    if (known) {
        for (int32_t row = 0; row < tiles->rows; ++row) {
            uint8_t* marks = tiles->changed.data() + static_cast<size_t>(row) * tiles->columns;
            if (std::memchr(marks, 1, static_cast<size_t>(tiles->columns)) == nullptr) continue;
            const int32_t top = row * kWorkTileRows, bottom = std::min(top + kWorkTileRows, tiles->height);
            int32_t runStart = -1;
            for (int32_t column = 0; column <= tiles->columns; ++column) {
                if (column < tiles->columns && marks[column] != 0) {
                    if (runStart < 0) runStart = column;
                    continue;
                }
                if (runStart < 0) continue;
                AddPart(changed, DDRect{runStart * kWorkTileWidth, top,
                                        std::min(column * kWorkTileWidth, tiles->width), bottom});
                runStart = -1;
            }
        }
    }
    std::fill(tiles->changed.begin(), tiles->changed.end(), 0);
    tiles->allChanged = false;
    tiles->backHoldsWork = false;  // until the caller has converted
    tiles->back = context->back.ddSurface;
    return known;
}

void DDNoteBackHoldsWork(DDContext* context) {
    if (context == nullptr) return;
    if (WorkTiles* tiles = FindWork(context)) {
        tiles->backHoldsWork = tiles->back == context->back.ddSurface;
    }
}

void DDForgetSurfaceChanges(const DDContext* context) {
    auto& works = Works();
    works.erase(std::remove_if(works.begin(), works.end(), [&](const auto& w) { return w->context == context; }),
                works.end());
    std::vector<SourceStamp>& stamps = Stamps();
    stamps.erase(std::remove_if(stamps.begin(), stamps.end(),
                                [&](const SourceStamp& s) { return s.context == context; }),
                 stamps.end());
}
