// Helpers shared by the unit tests.
#include "tests/support/test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "engine/display/display_setup.h"
#include "engine/display/surfaces.h"
#include "tools/image_io.h"

namespace testing_support {

// The headless platform is reset before the context is constructed, so a test does not start from
// the screen or message boxes of the one before.
void EngineFixture::SetUp() {
    platform::headless::Reset();
    context = std::make_unique<DDContext>();
    DDConstructContext(context.get());
}

void EngineFixture::TearDown() {
    UseProgramTexts();
    // The context's contents are destroyed while its memory is still owned; reset() frees that
    // memory afterwards. The pump hook is set without a context, so it has to be cleared
    // separately or it would outlast the test.
    DDDestroyContext(context.get());
    context.reset();
    DDSetPumpHook(nullptr);
}

void DisplayObjectFixture::SetUp() {
    EngineFixture::SetUp();
    // A fatal failure here skips the test body, but GoogleTest still runs TearDown.
    ASSERT_NE(DDCreate(context.get()), nullptr);
}

// Undoes the setup in reverse: surfaces, then the display object, then the context they belong to.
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
    // The overload taking an error code does not throw on a file system error, which matters
    // because an exception leaving a destructor ends the program.
    std::filesystem::remove_all(path_, ignored);
}

void TempDir::Write(const std::string& name, const std::vector<uint8_t>& bytes) const { WriteTo(File(name), bytes); }

void TempDir::WriteTo(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The stride counts words, not bytes, and may exceed the width; padding words are skipped. With
// width 5 and stride 6, the first pixel of row 1 is read from word 6 and written at byte 15. The
// top byte of each word is dropped.
bool WritePng32(const std::string& path, const uint32_t* words, int32_t width, int32_t height, int32_t stride) {
    RgbImage image;
    image.width = width;
    image.height = height;
    image.rgb.resize(static_cast<size_t>(width) * height * 3);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint32_t p = words[static_cast<size_t>(y) * stride + x];
            uint8_t* o = &image.rgb[(static_cast<size_t>(y) * width + x) * 3];
            o[0] = static_cast<uint8_t>(p >> 16);
            o[1] = static_cast<uint8_t>(p >> 8);
            o[2] = static_cast<uint8_t>(p);
        }
    }
    std::vector<uint8_t> bytes;
    std::string error;
    if (!EncodePng(image, &bytes, &error)) return false;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushing first lets the result include write errors that buffering would otherwise hide
    // until the stream closes.
    return static_cast<bool>(out.flush());
}

bool WriteScreenPng(const std::string& path) {
    const std::vector<uint32_t> rgb = platform::headless::ScreenRgb();
    const auto width = static_cast<int32_t>(platform::headless::ScreenWidth());
    return WritePng32(path, rgb.data(), width, static_cast<int32_t>(platform::headless::ScreenHeight()), width);
}

std::string DumpSurface(const DDSurface* surface, const std::string& tag) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info ? info->test_suite_name() : "test") + "." + (info ? info->name() : "x") +
                       "." + tag + ".png";
    // Parameterised tests have slashes in their names, which would be taken for folders:
    // Paths/KernelTest becomes Paths_KernelTest.
    for (char& c : name)
        if (c == '/') c = '_';
    if (surface == nullptr || surface->alphaPixels == nullptr) return "(no pixels to dump)";
    WritePng32(name, surface->alphaPixels, surface->width, surface->height, DDStride32(surface->width));
    return name;
}

// The environment is changed before the locale is selected, because the C library consults LOCPATH
// when it loads a locale, and gettext prefers LANGUAGE over the chosen one. These settings are
// process-wide until UseProgramTexts is called, which EngineFixture::TearDown does.
bool UseBuildTranslations(const char* locale) {
    ::setenv("LOCPATH", KAMORIN_BUILD_DIR "/test-locales", 1);
    ::unsetenv("LANGUAGE");
    platform::headless::SetExecutablePath(KAMORIN_BUILD_DIR "/kamorin");
    return platform::headless::SetMessagesLocale(locale);
}

std::string WhyNoLocale(const char* locale) {
    return std::string("the locale ") + locale + " could not be made in " KAMORIN_BUILD_DIR
           "/test-locales (scripts/make-locales.sh needs localedef and the Debian package locales)";
}

void UseProgramTexts() {
    platform::headless::SetMessagesLocale("C");
    ::unsetenv("LOCPATH");
    platform::headless::SetExecutablePath("");
}

std::vector<std::string> MessageTexts() {
    std::vector<std::string> texts;
    for (const auto& box : platform::headless::MessageBoxes()) texts.push_back(box.text);
    return texts;
}

}  // namespace testing_support
