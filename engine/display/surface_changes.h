// What the engine knows of its surfaces' contents between frames: a stamp for what each source
// surface holds, and for a context's work surface which draw last wrote each tile whole and which
// tiles changed since the work surface was last converted into the back surface. A draw that
// would write a tile with exactly what that tile already holds from the same draw leaves it
// alone, and the conversion copies only the tiles that changed.
//
// The engine hears of every write it makes itself. A caller that writes a surface's pixels
// through their address (`alphaPixels`, a held lock) tells it with DDNoteSurfaceWritten.
#pragma once

#include <vector>

#include "engine/display/context.h"

// The work surface is tracked in tiles of this many pixels by this many rows.
constexpr int32_t kWorkTileWidth = 16;
constexpr int32_t kWorkTileRows = 4;

// The pixels of `rect` of `surface` (null: all of them) may have changed.
void DDNoteSurfaceWritten(DDSurface* surface, const DDRect* rect);

// What a draw writes, as one number: 0 when what it writes depends on what is under it (a blend,
// a source with transparent pixels, a source the engine cannot vouch for), else a value that two
// draws share only when they write the same word into every pixel they both cover.
// A copy at level 256 of `sourceRect` of `source` to (x, y) of `dest`:
uint64_t DDCopyLabel(DDSurface* source, DDSurface* dest, int32_t x, int32_t y, const DDRect& sourceRect);
// A fill (or clear) writing `word` into every pixel:
uint64_t DDFillLabel(uint32_t word);

// A draw labelled `label` is about to write `rect` of `dest` (clipped, non-empty). Sets `parts`
// to the rectangles it must still write: all of `rect` unless `dest` is a tracked work surface,
// whose tiles that already hold this very draw are left out. The tiles it writes count as changed.
void DDClaimDraw(DDSurface* dest, const DDRect& rect, uint64_t label, std::vector<DDRect>* parts);

// For the conversion into the back surface: true, with `changed` set to the rectangles of the work
// surface written since its last conversion into this same back surface, when the back surface
// still holds that conversion; false when it must be converted whole. Either way the changes are
// taken; once the caller has converted them it says so with DDNoteBackHoldsWork.
bool DDTakeWorkChanges(DDContext* context, std::vector<DDRect>* changed);
void DDNoteBackHoldsWork(DDContext* context);

// The context is going away: its records are forgotten.
void DDForgetSurfaceChanges(const DDContext* context);
