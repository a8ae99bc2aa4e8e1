// libFuzzer target: picture file bytes through DDLoadDib, then the Dib into surfaces with
// rectangles, positions, keys and repeats taken from the input.
//
// Input layout: 12 bytes of write parameters, then the picture file itself. The file is handed to
// the loader through a file under /dev/shm (memory), since the loader reads through the
// platform's plain file calls.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "assets/picture_file.h"
#include "engine/display/display_setup.h"
#include "engine/display/surfaces.h"
#include "platform/headless/headless.h"

namespace {

constexpr size_t kParameterBytes = 12;
constexpr uint32_t kSentinel = 0x5A5A5A5Au;

std::string TempPath() {
    std::random_device random;
    std::string folder = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path().string();
    return folder + "/kamorin-fuzz-picture-" + std::to_string(random()) + ".mmm";
}

struct World {
    std::unique_ptr<DDContext> context = std::make_unique<DDContext>();
    std::string path = TempPath();
    World() {
        platform::headless::Reset();
        DDConstructContext(context.get());
        DDCreate(context.get());
    }
    ~World() {
        DDDestroyContext(context.get());
        DDRelease(context.get());
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
};

// Writes the Dib into a surface whose every word starts as a sentinel, and checks that the
// write touched nothing outside the area it announces.
void WriteInto(World& world, const Dib& dib, const uint8_t* p) {
    int32_t surfaceWidth = 1 + p[0] % 64, surfaceHeight = 1 + p[1] % 64;
    int32_t alpha = (p[2] & 1) ? 1 : 0;
    DDSurface* surface = DDCreateSurface(world.context.get(), surfaceWidth, surfaceHeight, 1, 0, alpha);
    if (surface == nullptr) return;
    DDConvertToAlpha(surface);
    const size_t words = static_cast<size_t>(DDStride32(surface->width)) * surface->height;
    for (size_t i = 0; i < words; ++i) surface->alphaPixels[i] = kSentinel;

    int16_t x = static_cast<int8_t>(p[3]), y = static_cast<int8_t>(p[4]);
    DDRect rect{static_cast<int8_t>(p[5]), static_cast<int8_t>(p[6]), static_cast<int8_t>(p[7]),
                static_cast<int8_t>(p[8])};
    const DDRect* rectArgument = (p[2] & 2) ? nullptr : &rect;
    int16_t key = static_cast<int8_t>(p[9]);
    int32_t repeatX = p[10] % 5, repeatY = p[11] % 5;
    int32_t result = DDDibtoSurface(&dib, surface, x, y, rectArgument, key, key, repeatX, repeatY);

    DDRect r = rectArgument ? rect : DDRect{0, 0, dib.width, dib.height};
    int64_t areaRight = x + int64_t{r.right - r.left} * repeatX, areaBottom = y + int64_t{r.bottom - r.top} * repeatY;
    const int32_t stride = DDStride32(surface->width);
    for (int32_t row = 0; row < surface->height; ++row)
        for (int32_t column = 0; column < stride; ++column) {
            bool inside = result == 1 && column >= x && column < areaRight && row >= y && row < areaBottom;
            if (!inside && surface->alphaPixels[static_cast<size_t>(row) * stride + column] != kSentinel)
                __builtin_trap();
        }
    DDReleaseSurface(surface);
    DDDeleteSurface(surface);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    if (size < kParameterBytes) return 0;
    {
        std::ofstream file(world.path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data + kParameterBytes),
                   static_cast<std::streamsize>(size - kParameterBytes));
    }
    Dib dib{};
    if (DDLoadDib(world.path.c_str(), &dib) == 1) {
        WriteInto(world, dib, data);
        DDFreeDib(&dib);
        // The whole loading path as the game takes it, for pictures small enough to be quick.
        if (int64_t{dib.width} * dib.height <= 4096) {
            DDSurface* surface = DDLoadBitmap(world.context.get(), world.path.c_str());
            if (surface != nullptr) {
                if (surface->width != dib.width || surface->height != dib.height) __builtin_trap();
                DDReleaseSurface(surface);
                DDDeleteSurface(surface);
            }
        }
    } else if (dib.bits != nullptr || dib.palette != nullptr) {
        __builtin_trap();  // a failed load holds no buffers
    }
    platform::headless::MessageBoxes().clear();
    return 0;
}
