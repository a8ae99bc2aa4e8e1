// Stretched and rotated drawing beside pixman doing the same work in the same run: a 2 : 1
// reduction and a 1 : 2 enlargement into a 640 x 720 frame, and a turn of a 100 x 100 picture.
// At the end a table gives each of ours as a ratio to its peers.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/display/display_setup.h"
#include "engine/transform/rotate.h"
#include "engine/transform/stretch.h"
#include "platform/headless/headless.h"

namespace {

// Both are even, so the doubled (1280 x 1440) and halved (320 x 360) source sizes are exact. Ours
// and pixman's runs share them, so each scaled iteration fills the same 460800 destination pixels.
constexpr int32_t kFrameWidth = 640, kFrameHeight = 720;

// An alpha surface over a buffer of its own, filled with opaque words of varied colour.
struct Picture {
    // The one pixel buffer. Both record and image point into it, so it must not be resized or
    // reassigned once the constructor has handed out those pointers.
    std::vector<uint32_t> words;
    DDSurface record{};
    pixman_image_t* image = nullptr;

    // Builds the engine's view and pixman's view of the same memory, so either library can draw
    // from or into it. With opaque false every word is one grey, still with alpha 255, which
    // serves as a destination.
    Picture(DDContext* context, int32_t width, int32_t height, bool opaque = true) {
        words.resize(static_cast<size_t>(DDStride32(width)) * height);
        // The seed depends on the width alone, so our source and a peer's source of the same size
        // hold identical pixels, in every run.
        uint32_t seed = 12345u + static_cast<uint32_t>(width);
        for (uint32_t& w : words) {
            seed = seed * 214013u + 2531011u;
            // The top 24 bits of the generator become the colour and the alpha byte is forced to
            // 255. The multiplication wraps modulo 2^32, which unsigned arithmetic defines.
            w = opaque ? (0xFF000000u | (seed >> 8)) : 0xFF101010u;
        }
        record.context = context;
        record.width = width;
        record.height = height;
        record.bitsPerPixel = 32;
        record.kind = DD_KIND_ALPHA;
        record.alphaPixels = words.data();
        // DDStride32 counts 32-bit words while pixman wants bytes, hence the 4. The stride has to
        // match the one used to size the buffer, or the two libraries would disagree on where a
        // row starts.
        image = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, words.data(), DDStride32(width) * 4);
    }
    // The destructor body runs before the members are destroyed, so the image goes while its
    // pixels still exist. pixman does not free bits that the caller supplied; the vector does.
    ~Picture() { pixman_image_unref(image); }
    // A copy would keep pointers into the other picture's buffer and would unref the same image a
    // second time.
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
};

// Owns the one engine context that all the benchmarks draw in. It is built once in main, so its
// set-up is not part of any measured time.
struct Bench {
    DDContext* context = new DDContext;
    Bench() {
        platform::headless::Reset();
        DDConstructContext(context);
        DDCreate(context);  // the rotated draw's scratch surface is made in a context with a display
    }
    ~Bench() {
        DDDestroyContext(context);
        DDRelease(context);
        delete context;
    }
};
// Benchmark functions receive nothing but the State, so they reach the context through this
// pointer. It is set before the benchmarks run and is null outside that span.
Bench* gBench = nullptr;

// pixman's transform maps destination coordinates to source coordinates, so the factor is the
// inverse of the magnification: 2.0 steps two source pixels per destination pixel and halves the
// picture, 0.5 doubles it. pixman copies the transform, so a local is enough.
void SetScaleTransform(pixman_image_t* image, double scale) {
    pixman_transform_t transform;
    pixman_transform_init_scale(&transform, pixman_double_to_fixed(scale), pixman_double_to_fixed(scale));
    pixman_image_set_transform(image, &transform);
}

// Box-filtered (area-averaging) sampling at the scale, the kind of filter ours is.
void SetBoxFilter(pixman_image_t* image, double scale) {
    // Receives the number of fixed-point values in params, which pixman needs along with the
    // pointer when the filter is set.
    int count = 0;
    // The scale must be the one given to SetScaleTransform, since it sets how many source pixels
    // the kernel covers. The two closing ones are subsample bits: 2^1 = 2 kernel phases on each
    // axis.
    pixman_fixed_t* params = pixman_filter_create_separable_convolution(
        &count, pixman_double_to_fixed(scale), pixman_double_to_fixed(scale), PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX,
        PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, 1, 1);
    pixman_image_set_filter(image, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, count);
    // The parameter block is allocated by pixman for the caller, and setting the filter copies it,
    // so it can be released here.
    free(params);
}

// Call it after the timing loop, when the iteration count is final. Items are destination pixels,
// so the reported rate is pixels per second.
void Pixels(benchmark::State& state, int64_t perIteration) {
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * perIteration);
}

// ---- 2 : 1 reduction, 1280 x 1440 into the frame ----------------------------------------------

void BM_Ours_Reduce2to1(benchmark::State& state) {
    Picture source(gBench->context, 2 * kFrameWidth, 2 * kFrameHeight);
    Picture dest(gBench->context, kFrameWidth, kFrameHeight, false);
    const DDRect d{0, 0, kFrameWidth, kFrameHeight}, s{0, 0, 2 * kFrameWidth, 2 * kFrameHeight};
    // The Arg value of the registration. Each value becomes a run of its own, with the value
    // appended to its name, as in BM_Ours_Reduce2to1/256.
    const int32_t level = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        DDStretchPixels(&source.record, level, &dest.record, &d, &s, 0, 0, 0);
        // Makes the destination count as used, so the compiler cannot treat the drawing as dead
        // work.
        benchmark::DoNotOptimize(dest.words.data());
    }
    Pixels(state, int64_t{kFrameWidth} * kFrameHeight);
}

// The common body of the four pixman scaling runs. When box is true the separable box filter is
// installed and the filter argument is ignored. The transform and filter are set before the loop,
// so only the compositing is timed.
void PixmanScale(benchmark::State& state, int32_t sourceWidth, int32_t sourceHeight, double scale,
                 pixman_filter_t filter, bool box) {
    Picture source(gBench->context, sourceWidth, sourceHeight);
    Picture dest(gBench->context, kFrameWidth, kFrameHeight, false);
    SetScaleTransform(source.image, scale);
    if (box) SetBoxFilter(source.image, scale);
    else pixman_image_set_filter(source.image, filter, nullptr, 0);
    for (auto _ : state) {
        // The region is given in destination pixels and the transform finds the source. At scale
        // 2.0 the centre of the last column, 639.5, maps to 1279, still inside the 1280-pixel
        // source.
        pixman_image_composite32(PIXMAN_OP_OVER, source.image, nullptr, dest.image, 0, 0, 0, 0, 0, 0, kFrameWidth,
                                 kFrameHeight);
        benchmark::DoNotOptimize(dest.words.data());
    }
    Pixels(state, int64_t{kFrameWidth} * kFrameHeight);
}

void BM_Pixman_Reduce2to1_Box(benchmark::State& state) {
    PixmanScale(state, 2 * kFrameWidth, 2 * kFrameHeight, 2.0, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, true);
}
void BM_Pixman_Reduce2to1_Bilinear(benchmark::State& state) {
    PixmanScale(state, 2 * kFrameWidth, 2 * kFrameHeight, 2.0, PIXMAN_FILTER_BILINEAR, false);
}

// ---- 1 : 2 enlargement, 320 x 360 into the frame ---------------------------------------------

void BM_Ours_Enlarge1to2(benchmark::State& state) {
    Picture source(gBench->context, kFrameWidth / 2, kFrameHeight / 2);
    Picture dest(gBench->context, kFrameWidth, kFrameHeight, false);
    const DDRect d{0, 0, kFrameWidth, kFrameHeight}, s{0, 0, kFrameWidth / 2, kFrameHeight / 2};
    const int32_t level = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        DDStretchPixels(&source.record, level, &dest.record, &d, &s, 0, 0, 0);
        benchmark::DoNotOptimize(dest.words.data());
    }
    Pixels(state, int64_t{kFrameWidth} * kFrameHeight);
}

void BM_Pixman_Enlarge1to2_Nearest(benchmark::State& state) {
    PixmanScale(state, kFrameWidth / 2, kFrameHeight / 2, 0.5, PIXMAN_FILTER_NEAREST, false);
}
void BM_Pixman_Enlarge1to2_Bilinear(benchmark::State& state) {
    PixmanScale(state, kFrameWidth / 2, kFrameHeight / 2, 0.5, PIXMAN_FILTER_BILINEAR, false);
}

// ---- a turn of 100 x 100 by 30 degrees about its centre --------------------------------------

constexpr double kAngle = 30.0;

void BM_Ours_Rotate100_IntoScratch(benchmark::State& state) {
    Picture source(gBench->context, 100, 100);
    Picture target(gBench->context, DD_ROTATE_SCRATCH_SIZE, DD_ROTATE_SCRATCH_SIZE, false);
    // Filled by the rotation and read after the loop, so the pixel count is that of the box really
    // produced.
    DDRect box{};
    for (auto _ : state) {
        // The point (110, 110) in the target is where the picture's centre (50, 50) lands.
        // PixmanRotate uses the same point, as 42 + 68.
        DDRotateSurface(&source.record, kAngle, &target.record, nullptr, 110, 110, nullptr, 50, 50, &box);
        benchmark::DoNotOptimize(target.words.data());
    }
    Pixels(state, int64_t{box.right - box.left} * (box.bottom - box.top));
}

void BM_Ours_Rotate100_Drawn(benchmark::State& state) {
    Picture source(gBench->context, 100, 100);
    Picture dest(gBench->context, kFrameWidth, kFrameHeight, false);
    for (auto _ : state) {
        // Turns about the picture's centre, placed at the frame's centre (320, 360), which is also
        // where PixmanRotate centres its box when it draws into the frame.
        DDRotateBltSurface(&source.record, kAngle, 100, 1024, &dest.record, 320, 360, nullptr, 50, 50);
        benchmark::DoNotOptimize(dest.words.data());
    }
}

// pixman turning the same picture about its centre into the same 136 x 136 box.
void PixmanRotate(benchmark::State& state, pixman_filter_t filter, pixman_op_t op, bool intoFrame) {
    Picture source(gBench->context, 100, 100);
    Picture dest(gBench->context, intoFrame ? kFrameWidth : DD_ROTATE_SCRATCH_SIZE,
                 intoFrame ? kFrameHeight : DD_ROTATE_SCRATCH_SIZE, false);
    const double theta = kAngle * 3.141592653589793 / 180.0;
    pixman_transform_t transform;
    // Destination (x, y) of the box back to the source: about the box's centre, then the picture's.
    pixman_transform_init_translate(&transform, pixman_int_to_fixed(-68), pixman_int_to_fixed(-68));
    // Each call appends its step to the forward matrix, so the order matters: shift by -68,
    // rotate, shift by 50. The box centre (68, 68) goes to (0, 0) and then (50, 50); (108, 68)
    // goes to (40, 0), (34.6, 20) and then (84.6, 70). The null argument declines the inverse
    // matrix.
    pixman_transform_rotate(&transform, nullptr, pixman_double_to_fixed(std::cos(theta)),
                            pixman_double_to_fixed(std::sin(theta)));
    pixman_transform_translate(&transform, nullptr, pixman_int_to_fixed(50), pixman_int_to_fixed(50));
    pixman_image_set_transform(source.image, &transform);
    pixman_image_set_filter(source.image, filter, nullptr, 0);
    // The top left corner of the box, half its 136 pixels before the centre: (252, 292) in the
    // frame, (42, 42) in the scratch picture.
    const int32_t x = intoFrame ? 320 - 68 : 42, y = intoFrame ? 360 - 68 : 42;
    for (auto _ : state) {
        // Box corners that map outside the 100 x 100 source read as transparent. PIXMAN_OP_SRC
        // therefore writes zeros there, while PIXMAN_OP_OVER leaves the frame as it was.
        pixman_image_composite32(op, source.image, nullptr, dest.image, 0, 0, 0, 0, x, y, 136, 136);
        benchmark::DoNotOptimize(dest.words.data());
    }
    Pixels(state, 136 * 136);
}

void BM_Pixman_Rotate100_IntoScratch_Nearest(benchmark::State& state) {
    PixmanRotate(state, PIXMAN_FILTER_NEAREST, PIXMAN_OP_SRC, false);
}
void BM_Pixman_Rotate100_Drawn_Nearest(benchmark::State& state) {
    PixmanRotate(state, PIXMAN_FILTER_NEAREST, PIXMAN_OP_OVER, true);
}
void BM_Pixman_Rotate100_Drawn_Bilinear(benchmark::State& state) {
    PixmanRotate(state, PIXMAN_FILTER_BILINEAR, PIXMAN_OP_OVER, true);
}

// Keeps the best time of every benchmark for the table at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> best;  // microseconds per iteration (every benchmark here counts in them)
    // Records the lowest time seen under each name, then hands the runs to the base class so the
    // usual console lines still appear. Repetitions share a name: 410, 395 and 402 leave 395.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Aggregates such as mean and median are not measurements, and a failed run has no
            // usable time; neither may enter the minimum.
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            const std::string name = run.benchmark_name();
            const double time = run.GetAdjustedRealTime();
            auto it = best.find(name);
            if (it == best.end() || time < it->second) best[name] = time;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

void PrintRatios(const RatioReporter& reporter) {
    struct Row {
        const char* ours;
        std::vector<const char*> peers;
    };
    // These strings must equal the registered names exactly, argument suffix included. A name that
    // does not match is silently left out of the table.
    const Row rows[] = {
        {"BM_Ours_Reduce2to1/256", {"BM_Pixman_Reduce2to1_Box", "BM_Pixman_Reduce2to1_Bilinear"}},
        {"BM_Ours_Reduce2to1/128", {"BM_Pixman_Reduce2to1_Box", "BM_Pixman_Reduce2to1_Bilinear"}},
        {"BM_Ours_Enlarge1to2/256", {"BM_Pixman_Enlarge1to2_Nearest", "BM_Pixman_Enlarge1to2_Bilinear"}},
        {"BM_Ours_Enlarge1to2/128", {"BM_Pixman_Enlarge1to2_Nearest", "BM_Pixman_Enlarge1to2_Bilinear"}},
        {"BM_Ours_Rotate100_IntoScratch", {"BM_Pixman_Rotate100_IntoScratch_Nearest"}},
        {"BM_Ours_Rotate100_Drawn", {"BM_Pixman_Rotate100_Drawn_Nearest", "BM_Pixman_Rotate100_Drawn_Bilinear"}},
    };
    std::printf("\nours / peer (time ratio, below 1 = ours faster), best of the repetitions in this run\n");
    for (const Row& row : rows) {
        auto mine = reporter.best.find(row.ours);
        // A benchmark filter on the command line can leave out ours or a peer, so each lookup may
        // miss. Missing ours drops the row, a missing peer only its column.
        if (mine == reporter.best.end()) continue;
        std::printf("%-32s %9.1f us", row.ours, mine->second);
        for (const char* peer : row.peers) {
            auto base = reporter.best.find(peer);
            if (base == reporter.best.end()) continue;
            // Ours at 300 us against a peer at 600 us prints 0.50. The + 3 skips the BM_ prefix,
            // so each peer name needs one.
            std::printf("   %.2f x %s", mine->second / base->second, peer + 3);
        }
        std::printf("\n");
    }
}

}  // namespace

// The unit must stay the same on all registrations: the reporter stores times in the run's own
// unit, and the table labels them us and divides them directly.
BENCHMARK(BM_Ours_Reduce2to1)->Arg(256)->Arg(128)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pixman_Reduce2to1_Box)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pixman_Reduce2to1_Bilinear)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ours_Enlarge1to2)->Arg(256)->Arg(128)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pixman_Enlarge1to2_Nearest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pixman_Enlarge1to2_Bilinear)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ours_Rotate100_IntoScratch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pixman_Rotate100_IntoScratch_Nearest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ours_Rotate100_Drawn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pixman_Rotate100_Drawn_Nearest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pixman_Rotate100_Drawn_Bilinear)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    // Removes the library's own flags from argv, so whatever remains is unrecognized and ends the
    // program before a context is built.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Bench bench;
    // Must precede the run, since every benchmark dereferences the pointer when it builds its
    // pictures.
    gBench = &bench;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatios(reporter);
    benchmark::Shutdown();
    gBench = nullptr;
    return 0;
}
