// Helpers shared by the unit tests.
#include "tests/support/test_support.h"

#include <filesystem>
#include <fstream>
#include <random>

#include "engine/display/display_setup.h"
#include "engine/display/surfaces.h"

namespace testing_support {

void EngineFixture::SetUp() {
    platform::headless::Reset();
    context = std::make_unique<DDContext>();
    DDConstructContext(context.get());
}

void EngineFixture::TearDown() {
    DDDestroyContext(context.get());
    context.reset();
    DDSetPumpHook(nullptr);
}

void DisplayObjectFixture::SetUp() {
    EngineFixture::SetUp();
    ASSERT_NE(DDCreate(context.get()), nullptr);
}

void DisplayObjectFixture::TearDown() {
    DDReleaseAllSurfaces(context.get());
    DDRelease(context.get());
    EngineFixture::TearDown();
}

TempDir::TempDir() {
    std::random_device random;
    path_ = (std::filesystem::temp_directory_path() / ("kamorin-test-" + std::to_string(random()))).string();
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void TempDir::Write(const std::string& name, const std::vector<uint8_t>& bytes) const { WriteTo(File(name), bytes); }

void TempDir::WriteTo(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string DumpSurface(const DDSurface* surface, const std::string& tag) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info ? info->test_suite_name() : "test") + "." + (info ? info->name() : "x") +
                       "." + tag + ".png";
    for (char& c : name)
        if (c == '/') c = '_';
    if (surface == nullptr || surface->alphaPixels == nullptr) return "(no pixels to dump)";
    platform::headless::WritePng32(name.c_str(), surface->alphaPixels, surface->width, surface->height,
                                   DDStride32(surface->width));
    return name;
}

std::vector<std::string> MessageTexts() {
    std::vector<std::string> texts;
    for (const auto& box : platform::headless::MessageBoxes()) texts.push_back(box.text);
    return texts;
}

}  // namespace testing_support
