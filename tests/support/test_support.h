// Helpers shared by the unit tests: a fresh headless platform and engine context per test,
// temporary files, and PNG dumps of surfaces when a pixel check fails.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/display/context.h"
#include "platform/headless/headless.h"

namespace testing_support {

// Resets the headless platform and constructs a context on the heap (it is large).
struct EngineFixture : public ::testing::Test {
    std::unique_ptr<DDContext> context;
    void SetUp() override;
    void TearDown() override;
};

// An engine fixture that also has a display object, so display-format surfaces can be made;
// every listed surface and the display object are given up at the end.
struct DisplayObjectFixture : public EngineFixture {
    void SetUp() override;
    void TearDown() override;
};

// A folder of its own under the system's temporary folder, removed at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) const;
    // Writes a file at any path (its folder must exist).
    static void WriteTo(const std::string& path, const std::vector<uint8_t>& bytes);

private:
    std::string path_;
};

// Writes 0xAARRGGBB words (alpha ignored) with a row stride in words as an RGB PNG.
bool WritePng32(const std::string& path, const uint32_t* words, int32_t width, int32_t height, int32_t stride);
// Writes the headless screen (either depth) as an RGB PNG.
bool WriteScreenPng(const std::string& path);

// Writes an alpha surface (or any 32-bit word buffer) as a PNG beside the test binary, named
// after the running test, and returns the path; for failure messages.
std::string DumpSurface(const DDSurface* surface, const std::string& tag);

// Every message box text recorded so far, in order.
std::vector<std::string> MessageTexts();

// The platform reads the build's translations (build/locale) in the messages locale `locale`
// ("en_US.UTF-8"), one of those the build makes in build/test-locales, or a locale every system
// has ("C"). False when the locale could not be made here (WhyNoLocale says why).
// UseProgramTexts goes back to the program's own texts; EngineFixture does so too.
bool UseBuildTranslations(const char* locale);
std::string WhyNoLocale(const char* locale);
void UseProgramTexts();

}  // namespace testing_support
