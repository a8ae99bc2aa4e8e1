// One whole board frame on the headless display: sixteen 144 x 180 piece copies, the panel fill
// and three button copies into the work surface, the conversion into the back surface (32- and
// 16-bit screens) and the copy into the window; timed beside memcpy of the bytes the frame writes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "engine/display/display_setup.h"
#include "engine/display/surfaces.h"
#include "engine/render/draw_queue.h"
#include "engine/render/kernels.h"
#include "platform/headless/headless.h"

namespace {

constexpr int32_t kPieceWidth = 144, kPieceHeight = 180;

intptr_t BenchWindowProc(platform::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return platform::DefWindowProc(window, message, wParam, lParam);
}

struct Frame {
    DDContext* context = new DDContext;
    platform::Window* window = nullptr;
    DDSurface* picture = nullptr;
    DDSurface* buttons[3] = {};
    size_t bytesWritten = 0;  // what one frame writes, for the memcpy beside it

    explicit Frame(uint32_t depth) {
        platform::headless::Reset();
        platform::headless::SetScreen(1280, 1024, depth);
        DDConstructContext(context);
        platform::RegisterWindowClass("BenchFrame", 0, BenchWindowProc);
        window = platform::CreateWindow(0, "BenchFrame", "bench", WS_VISIBLE, 100, 0, 640, 720);
        context->window = window;
        DDCreate(context);
        DDChangeDisplay(context, window, 640, 720, 0);
        picture = DDCreateSurface(context, 4 * kPieceWidth, 4 * kPieceHeight, 1, 0, 1);
        const int32_t buttonHeights[3] = {192, 64, 64};
        for (int32_t i = 0; i < 3; ++i) buttons[i] = DDCreateSurface(context, 48, buttonHeights[i], 1, 0, 1);
        uint32_t seed = 12345;
        auto fill = [&](DDSurface* s) {
            for (int32_t i = 0; i < DDStride32(s->width) * s->height; ++i) {
                seed = seed * 214013u + 2531011u;
                s->alphaPixels[i] = 0xFF000000u | (seed >> 8);
            }
        };
        fill(picture);
        for (DDSurface* b : buttons) fill(b);
        const size_t pixel = depth / 8;
        bytesWritten = (16u * kPieceWidth * kPieceHeight + 64u * 720 + 48u * (192 + 64 + 64)) * 4 +
                       640u * 720 * pixel * 2;  // the work surface, then back surface and screen
    }
    ~Frame() {
        DDReleaseDisplay(context);
        DDRelease(context);
        DDDestroyContext(context);
        platform::DestroyWindow(window);
        delete context;
    }

    // The board screen with the pieces scattered as after a shuffle, then the trip to the screen.
    void Run() {
        DDFillRect(context, 0, nullptr, 100, 1);  // the panel and the gap stay black
        for (int32_t cell = 0; cell < 16; ++cell) {
            const int32_t home = (cell * 7 + 3) % 16;
            DDRect piece{(home / 4) * kPieceWidth, (home % 4) * kPieceHeight, (home / 4 + 1) * kPieceWidth,
                         (home % 4 + 1) * kPieceHeight};
            DDDrawSurface(picture, 64 + (cell / 4) * kPieceWidth, (cell % 4) * kPieceHeight, 100, &piece, 0, 1);
        }
        DDDrawSurface(buttons[0], 8, 128, 100, nullptr, 0, 1);
        DDDrawSurface(buttons[1], 8, 350, 100, nullptr, 0, 1);
        DDDrawSurface(buttons[2], 8, 500, 100, nullptr, 0, 1);
        DDWorkToBack(context);
        DDReleaseSurfaceDC(&context->back);
        platform::Rect dest{100, 0, 740, 720}, source{0, 0, 640, 720};
        platform::Blt(context->primary.ddSurface, &dest, context->back.ddSurface, &source, DDBLT_WAIT, 0);
    }
};

// The board drawn again as the game draws it on every frame of a move, the cells and the panel
// unchanged (what the draws cost when the work surface already holds them), and the conversion.
void BM_BoardAgain(benchmark::State& state) {
    Frame frame(32);
    auto draw = [&] {
        for (int32_t cell = 0; cell < 16; ++cell) {
            const int32_t home = (cell * 7 + 3) % 16;
            DDRect piece{(home / 4) * kPieceWidth, (home % 4) * kPieceHeight, (home / 4 + 1) * kPieceWidth,
                         (home % 4 + 1) * kPieceHeight};
            DDDrawSurface(frame.picture, 64 + (cell / 4) * kPieceWidth, (cell % 4) * kPieceHeight, 100, &piece, 0, 1);
        }
        DDRect panel{0, 0, 64, 720};
        DDFillRect(frame.context, 0, &panel, 100, 1);
        DDDrawSurface(frame.buttons[0], 8, 128, 100, nullptr, 0, 1);
        DDDrawSurface(frame.buttons[1], 8, 350, 100, nullptr, 0, 1);
        DDWorkToBack(frame.context);
    };
    draw();
    for (auto _ : state) draw();
}
BENCHMARK(BM_BoardAgain)->Unit(benchmark::kMicrosecond);

// Frame time, with memcpy of the same bytes timed in the same loop; the ratio is frame / memcpy.
void BM_Frame(benchmark::State& state) {
    const uint32_t depth = static_cast<uint32_t>(state.range(0));
    Frame frame(depth);
    std::vector<uint8_t> from(frame.bytesWritten, 1), to(frame.bytesWritten);
    double frameSeconds = 0, copySeconds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        frame.Run();
        auto t1 = std::chrono::steady_clock::now();
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        auto t2 = std::chrono::steady_clock::now();
        const double f = std::chrono::duration<double>(t1 - t0).count();
        frameSeconds += f;
        copySeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(f);
    }
    state.counters["frame_ms"] = benchmark::Counter(frameSeconds * 1e3 / static_cast<double>(state.iterations()));
    state.counters["memcpy_ms"] = benchmark::Counter(copySeconds * 1e3 / static_cast<double>(state.iterations()));
    state.counters["ratio_to_memcpy"] = benchmark::Counter(frameSeconds / copySeconds);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(frame.bytesWritten));
}
BENCHMARK(BM_Frame)->Arg(32)->Arg(16)->UseManualTime()->Unit(benchmark::kMillisecond);

// The conversion alone, beside memcpy of the back surface's bytes.
void BM_WorkToBack(benchmark::State& state) {
    const uint32_t depth = static_cast<uint32_t>(state.range(0));
    Frame frame(depth);
    const size_t bytes = 640u * 720 * (depth / 8);
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    double convertSeconds = 0, copySeconds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        DDWorkToBack(frame.context);
        auto t1 = std::chrono::steady_clock::now();
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        auto t2 = std::chrono::steady_clock::now();
        const double c = std::chrono::duration<double>(t1 - t0).count();
        convertSeconds += c;
        copySeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(c);
    }
    state.counters["ratio_to_memcpy"] = benchmark::Counter(convertSeconds / copySeconds);
}
BENCHMARK(BM_WorkToBack)->Arg(32)->Arg(16)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
