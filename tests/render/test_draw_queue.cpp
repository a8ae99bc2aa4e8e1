// Draw requests and the deferred queue: the level rule, clipping, fills and their colours, the
// refusals, immediate versus queued requests, a full queue, the executor's dispatch and order.
#include <climits>
#include <cstdint>
#include <vector>

#include "assets/dib.h"
#include "engine/display/present.h"
#include "engine/render/draw_queue.h"
#include "engine/render/kernels.h"
#include "engine/texts.h"
#include "tests/render/render_fixture.h"

namespace {

using render_test::RenderFixture;

// Marks untouched pixels. Its top byte is 0x0B, whereas the numbered sources and full-strength
// fills leave 0xFF there, so the two cannot be confused.
constexpr uint32_t kBackground = 0x0BADBEEF;

// The level is percent * 256 / 100, cut towards zero: 30 gives 76.8 and so 76, -1 gives -2.56 and
// so -2. Values outside 0 to 100 pass through, so 200 becomes 512.
TEST(PercentToLevel, TruncatesAndDoesNotClamp) {
    const std::pair<int32_t, int32_t> cases[] = {{100, 256}, {50, 128}, {30, 76}, {1, 2},      {0, 0},
                                                 {99, 253},  {200, 512}, {-1, -2}, {-50, -128}};
    for (auto [percent, level] : cases) EXPECT_EQ(DDPercentToLevel(percent), level) << percent;
    EXPECT_EQ(DDPercentToLevel(INT32_MAX), INT32_MAX);  // saturates instead of overflowing
}

// Adds surfaces whose pixels tell where they came from, and a way to run the queue without
// presenting a frame.
class DrawQueueTest : public RenderFixture {
protected:
    // A source whose pixel (x, y) is 0xFF000000 | y << 8 | x.
    DDSurface* Numbered(int32_t width, int32_t height) {
        // x has eight bits to itself, so widths up to 256 keep each pixel distinct; beyond that x
        // would run into y.
        DDSurface* surface = Alpha(width, height, 0);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) SetPixel(surface, x, y, 0xFF000000u | uint32_t(y) << 8 | uint32_t(x));
        return surface;
    }
    // Checks that dest shows source pixel (x - dx, y - dy) inside `drawn` and the background elsewhere.
    void ExpectDrawn(DDSurface* dest, DDRect drawn, int32_t dx, int32_t dy) {
        // Walks the whole destination, so stray writes outside the rectangle are caught as well as
        // wrong pixels inside it. A failed ASSERT leaves this helper, not the test that called it.
        for (int32_t y = 0; y < dest->height; ++y)
            for (int32_t x = 0; x < dest->width; ++x) {
                // Right and bottom are exclusive, so a rectangle of zeros means that nothing was
                // drawn.
                bool inside = x >= drawn.left && x < drawn.right && y >= drawn.top && y < drawn.bottom;
                // With dx = -10, destination column 0 must show source column 0 - (-10) = 10.
                uint32_t expected = inside ? 0xFF000000u | uint32_t(y - dy) << 8 | uint32_t(x - dx) : kBackground;
                ASSERT_EQ(Pixel(dest, x, y), expected) << "pixel (" << x << ", " << y << ")";
            }
    }
    // The index is not checked against commandCount, so a test can also reach slots that are not
    // queued yet.
    DDDrawCommand& Slot(int32_t i) { return context->commands[i]; }
    // Runs the entries in slot order and then empties the queue. The count must go back to zero,
    // or the next request would be added behind entries that have already run.
    void RunQueue() {
        for (int32_t i = 0; i < context->commandCount; ++i) DDExecuteCommand(&context->commands[i]);
        context->commandCount = 0;
    }
};

TEST_F(DrawQueueTest, BlitIsClippedFromTheUnclippedPositionAndRectangle) {
    struct Case {
        int32_t x, y;
        const DDRect* sourceRect;
        DDRect drawn;    // where source pixels land
        int32_t dx, dy;  // destination minus source coordinates
    };
    // 25 wide and 10 high. Placed at (-10, -3), its left column 5 belongs at -10, so dx = -15 and
    // dy = -3 - 2 = -5; its right end is at -10 + 25 = 15 and its bottom at -3 + 10 = 7.
    const DDRect part{5, 2, 30, 12};
    const Case cases[] = {
        {-10, 0, nullptr, {0, 0, 40, 20}, -10, 0},    // columns 10..49 at 0
        {600, 0, nullptr, {600, 0, 640, 20}, 600, 0},  // columns 0..39
        {640, 0, nullptr, {0, 0, 0, 0}, 0, 0},         // wholly right of the destination
        {-50, 0, nullptr, {0, 0, 0, 0}, 0, 0},         // wholly left of it
        {0, -5, nullptr, {0, 0, 50, 15}, 0, -5},
        {0, 35, nullptr, {0, 35, 50, 40}, 0, 35},
        {0, 40, nullptr, {0, 0, 0, 0}, 0, 0},
        {0, -20, nullptr, {0, 0, 0, 0}, 0, 0},
        {-10, -3, &part, {0, 0, 15, 7}, -15, -5},  // source columns 15..29, rows 5..11
        {620, 30, &part, {620, 30, 640, 40}, 615, 28},
        {INT32_MAX, 0, nullptr, {0, 0, 0, 0}, 0, 0},  // no position overflows the clipping
        {INT32_MIN, 0, nullptr, {0, 0, 0, 0}, 0, 0},
        {0, INT32_MAX - 5, nullptr, {0, 0, 0, 0}, 0, 0},
    };
    DDSurface* source = Numbered(50, 20);
    for (const Case& c : cases) {
        // A fresh destination for each case keeps pixels of an earlier blit out of the check.
        DDSurface* dest = Alpha(640, 40, kBackground);
        SCOPED_TRACE(::testing::Message() << "at (" << c.x << ", " << c.y << ")");
        // The result is 1 even where clipping leaves nothing to draw: that is a success, not a
        // refusal.
        ASSERT_EQ(DDBltSurface(source, dest, c.x, c.y, 100, c.sourceRect, 0, 1), 1);
        ExpectDrawn(dest, c.drawn, c.dx, c.dy);
        // An immediate request does not pass through the queue.
        EXPECT_EQ(context->commandCount, 0);
    }
}

// A source rectangle reaching outside its surface is cut to the surface; what remains lands where
// it would have landed, and nothing outside the source is ever read.
TEST_F(DrawQueueTest, SourceRectangleOutsideTheSourceIsCutToIt) {
    DDSurface* source = Numbered(50, 20);
    struct Case {
        DDRect sourceRect;
        DDRect drawn;
        int32_t dx;
    };
    // The position moves with the cut: asked for at x 20, a rectangle starting at -5 loses five
    // columns and so begins at 25. Cutting its right end moves nothing, as with columns 40 to 60,
    // which stop at 50 and cover 20 to 29.
    const Case cases[] = {
        {{-5, 0, 10, 20}, {25, 0, 35, 20}, 25},   // at x 20: source column 0 lands at 25
        {{40, 0, 60, 20}, {20, 0, 30, 20}, -20},  // columns 40..49 only
        {{0, 0, 10, 900}, {20, 0, 30, 20}, 20},
        {{60, 0, 70, 20}, {0, 0, 0, 0}, 0},       // nothing of it inside the source
        {{10, 0, 5, 20}, {0, 0, 0, 0}, 0},        // given right to left: empty
    };
    for (const Case& c : cases) {
        DDSurface* dest = Alpha(100, 20, kBackground);
        SCOPED_TRACE(::testing::Message() << "source left " << c.sourceRect.left << " right " << c.sourceRect.right);
        ASSERT_EQ(DDBltSurface(source, dest, 20, 0, 100, &c.sourceRect, 0, 1), 1);
        ExpectDrawn(dest, c.drawn, c.dx, 0);
    }
}

TEST_F(DrawQueueTest, FillRectangleIsClampedOrRejected) {
    struct Case {
        const char* name;
        DDRect rect;
        DDRect filled;
    };
    // Edges are cut to the 64 x 32 surface first; a rectangle left empty or reversed fills nothing
    // and still reports success.
    const Case cases[] = {
        {"reaching over the top left", {-5, -5, 10, 10}, {0, 0, 10, 10}},
        {"left edge at the width", {64, 0, 70, 10}, {0, 0, 0, 0}},
        {"bottom edge above the surface", {0, -10, 10, -1}, {0, 0, 0, 0}},
        {"larger than the surface", {-100, -100, 10000, 10000}, {0, 0, 64, 32}},
        {"right to left", {10, 0, 5, 10}, {0, 0, 0, 0}},
        {"bottom to top", {0, 10, 10, 5}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        DDSurface* dest = Alpha(64, 32, kBackground);
        ASSERT_EQ(DDFillSurfaceRect(dest, 0x00FFFFFF, &c.rect, 100, 1), 1) << c.name;
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 64; ++x) {
                bool inside = x >= c.filled.left && x < c.filled.right && y >= c.filled.top && y < c.filled.bottom;
                // White reads the same in either channel order, so this table tests the geometry
                // alone.
                ASSERT_EQ(Pixel(dest, x, y), inside ? 0xFFFFFFFFu : kBackground) << c.name << " (" << x << ", " << y << ")";
            }
    }
    // A null rectangle means the whole surface. The colour also shows the channel order: the
    // lowest byte of the request is red, which lands in bits 16 to 23 of the word, below an opaque
    // top byte.
    DDSurface* whole = Alpha(7, 3, kBackground);
    ASSERT_EQ(DDFillSurfaceRect(whole, 0x000000FF, nullptr, 100, 1), 1);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 7; ++x) ASSERT_EQ(Pixel(whole, x, y), 0xFFFF0000u);
}

TEST_F(DrawQueueTest, FillColourIsConvertedToTheDestinationFormat) {
    DDSurface* dest32 = Alpha(9, 2, 0);
    // The request holds red 0x33 in its lowest byte, then green 0x22 and blue 0x11; the 32-bit
    // word has red and blue the other way round.
    ASSERT_EQ(DDFillSurfaceRect(dest32, 0x00112233, nullptr, 100, 1), 1);
    EXPECT_EQ(Pixel(dest32, 8, 1), 0xFF332211u);
    DDSurface* dest16 = Display(9, 2, 16, 0);
    ASSERT_EQ(DDFillSurfaceRect(dest16, 0x00112233, nullptr, 100, 1), 1);
    // Packed as 5-6-5: red 0x33 >> 3 = 6, green 0x22 >> 2 = 8, blue 0x11 >> 3 = 2, and 6 << 11 | 8
    // << 5 | 2 is 0x3102.
    EXPECT_EQ(Pixel(dest16, 8, 1), 0x3102u);
    ASSERT_EQ(DDFillSurfaceRect(dest16, 0x000000FF, nullptr, 10, 1), 1);  // 16 bits: the level does not apply
    EXPECT_EQ(Pixel(dest16, 0, 0), 0xF800u);
    DDSurface* display32 = Display(9, 2, 32, 0);
    ASSERT_EQ(DDFillSurfaceRect(display32, 0x00112233, nullptr, 50, 1), 1);
    // 50 percent is level 128, applied to each byte and truncated: 0xFF becomes 0x7F, 0x33 becomes
    // 0x19, 0x22 becomes 0x11 and 0x11 becomes 0x08. The top byte is scaled like the colours.
    EXPECT_EQ(Pixel(display32, 0, 0), 0x7F191108u);  // half of 0xFF332211 over 0
}

TEST_F(DrawQueueTest, EightBitFillIsRefusedWithItsMessage) {
    std::vector<uint32_t> pixels(8, kBackground);
    // Built by hand to get a depth the fixture does not offer. It is not added to made, so the
    // fixture will not delete it, and its pixels belong to the vector above.
    DDSurface eight{};
    eight.context = context.get();
    eight.kind = DD_KIND_ALPHA;
    eight.width = 4;
    eight.height = 2;
    eight.bitsPerPixel = 8;
    eight.alphaPixels = pixels.data();
    // Asked for at once and then queued: each call is refused before anything is drawn or stored,
    // and each shows its own message box.
    EXPECT_EQ(DDFillSurfaceRect(&eight, 0x00FFFFFF, nullptr, 100, 1), 0);
    EXPECT_EQ(DDFillSurfaceRect(&eight, 0x00FFFFFF, nullptr, 100, 0), 0);
    auto& boxes = platform::headless::MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, kText256Colors);
    EXPECT_TRUE(boxes[0].hasTitle);
    EXPECT_EQ(boxes[0].title, "!");
    EXPECT_EQ(context->commandCount, 0);
    for (uint32_t word : pixels) EXPECT_EQ(word, kBackground);
}

TEST_F(DrawQueueTest, MinimisedWindowOrLostSurfaceRefusesTheRequest) {
    BuildDisplay(32);
    DDSurface* source = Alpha(10, 10, 0xFFFFFFFF);
    DDSurface* dest = Alpha(10, 10, kBackground);
    // Both surfaces are plain memory and could be drawn to, yet the request is refused because the
    // context's window is minimised. The 0 tells this apart from a blit clipped to nothing, which
    // returns 1.
    platform::headless::SetIconic(window, true);
    EXPECT_EQ(DDBltSurface(source, dest, 0, 0, 100, nullptr, 0, 1), 0);
    EXPECT_EQ(DDBltSurface(source, dest, 0, 0, 100, nullptr, 0, 0), 0);
    EXPECT_EQ(DDDrawSurface(source, 0, 0, 100, nullptr, 0, 0), 0);
    EXPECT_EQ(context->commandCount, 0);
    platform::headless::SetIconic(window, false);

    DDSurface* lostSource = Display(10, 10, 32, 0x00FFFFFF);
    DDSurface* lostDest = Display(10, 10, 32, 0);
    // Once the window is restored, either end of a blit being lost is enough for a refusal; the
    // calls below pair each lost surface with a usable one.
    platform::headless::SetSurfaceLost(lostSource->ddSurface, true);
    platform::headless::SetSurfaceLost(lostDest->ddSurface, true);
    EXPECT_EQ(DDBltSurface(lostSource, dest, 0, 0, 100, nullptr, 0, 1), 0);
    EXPECT_EQ(DDBltSurface(source, lostDest, 0, 0, 100, nullptr, 0, 1), 0);
    EXPECT_EQ(DDFillSurfaceRect(lostDest, 0, nullptr, 100, 1), 0);
    EXPECT_EQ(Pixel(dest, 5, 5), kBackground);
    EXPECT_EQ(context->commandCount, 0);
}

TEST_F(DrawQueueTest, ShortFormsNeedAWorkSurfaceAndASource) {
    DDSurface* source = Alpha(4, 4, 0xFFFFFFFF);
    // The short forms draw into the context's work surface, which does not exist until
    // BuildDisplay has run.
    EXPECT_EQ(DDDrawSurface(source, 0, 0, 100, nullptr, 0, 1), 0);
    EXPECT_EQ(DDFillRect(context.get(), 0, nullptr, 100, 1), 0);
    EXPECT_EQ(DDDrawSurface(nullptr, 0, 0, 100, nullptr, 0, 1), 0);
    BuildDisplay(32);
    ASSERT_EQ(DDHasWorkSurface(context.get()), 1);
    EXPECT_EQ(DDFillRect(context.get(), 0x00000000, nullptr, 100, 1), 1);
    // The work surface is 640 x 720, so a 4 x 4 source at (636, 716) ends exactly in its last
    // corner, (639, 719). Column 635 beside it still shows the black fill.
    EXPECT_EQ(DDDrawSurface(source, 636, 716, 100, nullptr, 0, 1), 1);
    EXPECT_EQ(Pixel(&context->work, 639, 719), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(&context->work, 635, 719), 0xFF000000u);
}

TEST_F(DrawQueueTest, ColourKeyFlagIsDroppedForASourceWithoutKey) {
    DDSurface* dest = Alpha(8, 8, 0);
    DDSurface* alpha = Alpha(4, 4, 0xFFFFFFFF);
    DDSurface* plain = Display(4, 4, 32, 0x00FFFFFF);
    DDSurface* keyed = Display(4, 4, 32, 0x00FFFFFF);
    // Gives this surface a colour key, taken from its own first pixel; plain is identical except
    // that it has none.
    DDSetColorKeyFromPixel(keyed, 0, 0);
    // Queued instead of drawn, so the flag can be read from the stored entries.
    ASSERT_EQ(DDBltSurface(alpha, dest, 0, 0, 100, nullptr, 1, 0), 1);
    ASSERT_EQ(DDBltSurface(plain, dest, 0, 0, 100, nullptr, 1, 0), 1);
    ASSERT_EQ(DDBltSurface(keyed, dest, 0, 0, 100, nullptr, 1, 0), 1);
    ASSERT_EQ(context->commandCount, 3);
    // An alpha surface keeps the flag although no key was set on it; of the two display surfaces,
    // just the one with a key does.
    EXPECT_EQ(Slot(0).colorKey, 1);
    EXPECT_EQ(Slot(1).colorKey, 0);
    EXPECT_EQ(Slot(2).colorKey, 1);
}

TEST_F(DrawQueueTest, OnlyImmediateOneDrawsAtOnce) {
    // The argument is compared with 1 itself, not tested for being non-zero: 2, -1 and 256 queue
    // just as 0 does.
    for (int32_t immediate : {0, 2, -1, 256}) {
        DDSurface* source = Alpha(4, 4, 0xFFFFFFFF);
        DDSurface* dest = Alpha(8, 8, kBackground);
        // At x -1 one column is lost, so the stored entry starts at destination column 0 and
        // source column 1.
        ASSERT_EQ(DDBltSurface(source, dest, -1, 2, 50, nullptr, 0, immediate), 1);
        ASSERT_EQ(DDFillSurfaceRect(dest, 0x000000FF, nullptr, 100, immediate), 1);
        EXPECT_EQ(Pixel(dest, 0, 2), kBackground) << immediate;
        ASSERT_EQ(context->commandCount, 2) << immediate;
        const DDDrawCommand& blit = Slot(0);
        EXPECT_EQ(blit.level, 128);
        EXPECT_EQ(blit.dest, dest);
        EXPECT_EQ(blit.source, source);
        EXPECT_EQ(blit.destRect.left, 0);
        EXPECT_EQ(blit.destRect.top, 2);
        // -1 in right and bottom marks a copy placed by its corner. The executor takes an entry
        // with a real right and bottom as a stretch or a fill.
        EXPECT_EQ(blit.destRect.right, -1);
        EXPECT_EQ(blit.destRect.bottom, -1);
        EXPECT_EQ(blit.sourceRect.left, 1);  // already clipped
        EXPECT_EQ(blit.sourceRect.right, 4);
        const DDDrawCommand& fill = Slot(1);
        EXPECT_EQ(fill.source, nullptr);
        EXPECT_EQ(fill.fillMode, 1);
        // Red and blue are swapped when the fill is queued. The top byte is still zero here and
        // becomes 0xFF when the fill runs.
        EXPECT_EQ(fill.fillColor, 0x00FF0000u);  // already converted
        EXPECT_EQ(fill.level, 256);
        // Drops both entries without running them, so the next round again finds its own in slots
        // 0 and 1.
        context->commandCount = 0;
    }
}

TEST_F(DrawQueueTest, QueuedEntriesRunInOrderOfQueueing) {
    DDSurface* source = Alpha(10, 10, 0xFF0000FF);
    DDSurface* dest = Alpha(20, 10, kBackground);
    // The blit covers columns 0 to 9 and the fill 5 to 14. They overlap in 5 to 9, where the
    // result depends on which runs last.
    ASSERT_EQ(DDBltSurface(source, dest, 0, 0, 100, nullptr, 0, 0), 1);
    DDRect over{5, 0, 15, 10};
    ASSERT_EQ(DDFillSurfaceRect(dest, 0x0000FF00, &over, 100, 0), 1);
    EXPECT_EQ(Pixel(dest, 7, 5), kBackground);
    RunQueue();
    EXPECT_EQ(Pixel(dest, 4, 5), 0xFF0000FFu);   // blit only
    EXPECT_EQ(Pixel(dest, 7, 5), 0xFF00FF00u);   // the fill covers the blit
    EXPECT_EQ(Pixel(dest, 12, 5), 0xFF00FF00u);  // fill only
    EXPECT_EQ(Pixel(dest, 17, 5), kBackground);
}

TEST_F(DrawQueueTest, FullQueueDropsTheRequestButReportsSuccess) {
    DDSurface* source = Alpha(4, 4, 0xFFFFFFFF);
    DDSurface* dest = Alpha(8, 8, kBackground);
    DDRect corner{0, 0, 1, 1};
    // Fills the queue to its last slot. DDQueueFill takes a colour already in the destination's
    // format, so 0x00000001 ends up as 0xFF000001, without the swap that DDFillSurfaceRect makes.
    for (int32_t i = 0; i < DD_QUEUE_SIZE; ++i) ASSERT_EQ(DDQueueFill(dest, 1, 0x00000001, &corner, 256), 1) << i;
    // The drawing calls hide a full queue from their callers, while the DDQueue functions below
    // report it with 0.
    EXPECT_EQ(DDBltSurface(source, dest, 2, 2, 100, nullptr, 0, 0), 1);
    EXPECT_EQ(DDFillSurfaceRect(dest, 0x00FFFFFF, nullptr, 100, 0), 1);
    EXPECT_EQ(DDQueueBlt(source, 256, dest, 2, 2, nullptr, 0), 0);
    DDRect rect{0, 0, 4, 4};
    EXPECT_EQ(DDQueueStretchBlt(source, 256, dest, &rect, &rect, 0, 0, 0), 0);
    // The refused requests neither overwrote an entry nor moved the count.
    EXPECT_EQ(context->commandCount, DD_QUEUE_SIZE);
    RunQueue();
    EXPECT_EQ(Pixel(dest, 0, 0), 0xFF000001u);
    EXPECT_EQ(Pixel(dest, 3, 3), kBackground);  // the dropped blit and fill never ran
}

TEST_F(DrawQueueTest, QueueNeedsTheSurfaceContext) {
    // Zeroed, so its context is null. The queue lives in the context, and without one there is
    // nowhere to store an entry.
    DDSurface orphan{};
    std::vector<uint32_t> pixels(16, 0);
    orphan.kind = DD_KIND_ALPHA;
    orphan.width = 4;
    orphan.height = 4;
    orphan.bitsPerPixel = 32;
    orphan.alphaPixels = pixels.data();
    DDSurface* dest = Alpha(4, 4, 0);
    // The destination does have a context, but that does not make up for the source lacking one.
    EXPECT_EQ(DDQueueBlt(&orphan, 256, dest, 0, 0, nullptr, 0), 0);
    EXPECT_EQ(DDQueueFill(&orphan, 1, 0, nullptr, 256), 0);
    EXPECT_EQ(context->commandCount, 0);
}

// The executor decides by the entry's fields: rotated, fill or clear, positioned copy (surface,
// picture or both, the surface first), else stretched.
TEST_F(DrawQueueTest, ExecutorDispatchesByTheEntryFields) {
    DDSurface* dest = Alpha(8, 4, kBackground);
    DDSurface* source = Alpha(8, 4, 0xFF0000FF);
    // All bytes are alike, so the checks do not depend on the picture's row order or channel
    // order.
    std::vector<uint8_t> bits(2 * 2 * 3, 0x40);
    Dib picture{2, 2, 24, nullptr, bits.data()};

    DDDrawCommand clear{};
    clear.dest = dest;
    clear.destRect = {0, 0, 2, 2};
    // Mode 0 clears: the colour is written with its top byte zeroed, so 0xFF123456 becomes
    // 0x00123456. Mode 1 would leave that byte at 0xFF.
    clear.fillMode = 0;
    clear.fillColor = 0xFF123456;
    EXPECT_EQ(DDExecuteCommand(&clear), 1);
    EXPECT_EQ(Pixel(dest, 1, 1), 0x00123456u);

    DDDrawCommand both{};
    both.dest = dest;
    // The surface part covers columns 2 to 5 and the 2 x 2 picture columns 2 and 3, so column 3
    // shows which was drawn last and column 4 what lies beneath.
    both.destRect = {2, 0, -1, -1};
    both.source = source;
    both.sourceRect = {0, 0, 4, 2};
    both.level = 256;
    both.dib = &picture;
    // Halves each channel of the picture, 0x40 to 0x20, and leaves the surface under it at full
    // strength.
    both.dibHalf = 1;
    EXPECT_EQ(DDExecuteCommand(&both), 1);
    EXPECT_EQ(Pixel(dest, 3, 1), 0xFF202020u);  // the picture over the surface, at half brightness
    EXPECT_EQ(Pixel(dest, 4, 1), 0xFF0000FFu);  // past the picture: the surface

    // The level stays zero here and the picture still appears in full, so the level does not apply
    // to pictures.
    DDDrawCommand pictureOnly{};
    pictureOnly.dest = dest;
    pictureOnly.destRect = {0, 2, -1, -1};
    pictureOnly.sourceRect = {0, 0, 2, 2};
    pictureOnly.dib = &picture;
    EXPECT_EQ(DDExecuteCommand(&pictureOnly), 1);
    EXPECT_EQ(Pixel(dest, 1, 3), 0xFF404040u);

    DDDrawCommand stretched{};
    stretched.dest = dest;
    // With a real right and bottom the 2 x 1 source is enlarged to 4 x 2. Pixel (7, 3) is the last
    // one covered, and (3, 3) lies just left of the area.
    stretched.destRect = {4, 2, 8, 4};
    stretched.source = source;
    stretched.sourceRect = {0, 0, 2, 1};
    stretched.level = 256;
    EXPECT_EQ(DDExecuteCommand(&stretched), 1);
    EXPECT_EQ(Pixel(dest, 7, 3), 0xFF0000FFu);
    EXPECT_EQ(Pixel(dest, 3, 3), kBackground);

    DDDrawCommand empty{};  // no destination: nothing to do, no crash
    EXPECT_EQ(DDExecuteCommand(&empty), 1);
    EXPECT_EQ(DDExecuteCommand(nullptr), 1);
}

TEST_F(DrawQueueTest, RotatedEntryWithoutSourceDrawsNothing) {
    DDSurface* dest = Alpha(8, 8, kBackground);
    DDDrawCommand rotated{};
    rotated.dest = dest;
    // The rotate mark is looked at before the fill fields. With no source there is nothing to
    // rotate, so the entry does nothing and still counts as done.
    rotated.rotate = 1;
    rotated.destRect = {0, 0, 8, 8};  // would be a fill if the rotate mark were ignored
    rotated.fillMode = 1;
    EXPECT_EQ(DDExecuteCommand(&rotated), 1);
    EXPECT_EQ(Pixel(dest, 3, 3), kBackground);
}

// A slot keeps nothing of the command an earlier frame left in it: the fields a kind does not set
// are zero, whatever the executor reads.
TEST_F(DrawQueueTest, ReusedSlotKeepsNoFieldOfAnEarlierCommand) {
    DDSurface* dest = Alpha(8, 8, kBackground);
    std::vector<uint8_t> bits(3, 0);
    Dib picture{1, 1, 24, nullptr, bits.data()};
    // Dirties the first two slots as an earlier frame might have. The count is still zero, so the
    // next two requests take exactly these slots.
    for (int32_t i : {0, 1}) {
        Slot(i).dib = &picture;
        Slot(i).rotate = 1;
        Slot(i).angle = 45;
        Slot(i).mirrorX = Slot(i).mirrorY = 1;
        Slot(i).fillMode = 1;
        Slot(i).fillColor = 0x123456;
        Slot(i).colorKey = 1;
        Slot(i).dibHalf = 1;
        Slot(i).sourceRect = DDRect{1, 2, 3, 4};
    }
    DDRect rect{0, 0, 8, 8};
    ASSERT_EQ(DDQueueFill(dest, 1, 0x00ABCDEF, &rect, 256), 1);
    DDSurface* source = Alpha(2, 2, 0xFF111111);
    ASSERT_EQ(DDQueueBlt(source, 256, dest, 6, 6, nullptr, 0), 1);
    // A leftover picture or rotate mark would send the entry down another path: with rotate still
    // 1 and no source, this fill would draw nothing.
    EXPECT_EQ(Slot(0).dib, nullptr);
    EXPECT_EQ(Slot(0).rotate, 0);
    EXPECT_EQ(Slot(0).source, nullptr);
    EXPECT_EQ(Slot(0).mirrorX, 0);
    EXPECT_EQ(Slot(0).colorKey, 0);
    EXPECT_EQ(Slot(0).sourceRect.right, 0);
    EXPECT_EQ(Slot(1).dib, nullptr);
    EXPECT_EQ(Slot(1).angle, 0.0);
    EXPECT_EQ(Slot(1).mirrorX, 0);
    EXPECT_EQ(Slot(1).mirrorY, 0);
    // A blit has no use for the fill fields, but they must be zero all the same, since the
    // executor reads them to choose what to do.
    EXPECT_EQ(Slot(1).fillMode, 0);
    EXPECT_EQ(Slot(1).fillColor, 0u);
    EXPECT_EQ(Slot(1).dibHalf, 0);
    RunQueue();
    // Running the entries confirms the fields: the fill covers the surface, then the 2 x 2 blit at
    // (6, 6) covers its last corner.
    EXPECT_EQ(Pixel(dest, 0, 0), 0xFFABCDEFu);
    EXPECT_EQ(Pixel(dest, 7, 7), 0xFF111111u);
}

TEST_F(DrawQueueTest, MinimisedPresentKeepsTheQueueForTheNextFrame) {
    BuildDisplay(32);
    DDRect rect{0, 0, 10, 10};
    // Red is drawn at once and green is queued over the same area, so the colour of the work
    // surface tells whether the queue has run.
    ASSERT_EQ(DDFillRect(context.get(), 0x000000FF, &rect, 100, 1), 1);
    ASSERT_EQ(DDFillRect(context.get(), 0x0000FF00, &rect, 100, 0), 1);
    platform::headless::SetIconic(window, true);
    // A refused present returns 0 and neither runs nor discards the entry: red is still showing
    // and the count is still 1.
    EXPECT_EQ(DDPresent(context.get(), 0, 1), 0);
    EXPECT_EQ(context->commandCount, 1);
    EXPECT_EQ(Pixel(&context->work, 5, 5), 0xFFFF0000u);
    platform::headless::SetIconic(window, false);
    // With the window restored, the same call runs the waiting fill and empties the queue.
    EXPECT_EQ(DDPresent(context.get(), 0, 1), 1);
    EXPECT_EQ(context->commandCount, 0);
    EXPECT_EQ(Pixel(&context->work, 5, 5), 0xFF00FF00u);
}

}  // namespace
