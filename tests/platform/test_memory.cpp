// Memory given back to the system: pages of a buffer whose contents are no longer needed.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace {

// Discarding a range gives back only the whole pages inside it: every byte outside the range
// keeps its value, bytes inside either keep theirs or read as zero, and a range of many pages
// really loses some. Starts and ends off page boundaries, a range shorter than any page, and
// nothing at all are in the table.
TEST(DiscardPagesTest, OnlyWholePagesInsideTheRangeGoBack) {
    const struct {
        size_t start, bytes;
        bool someGoBack;
    } cases[] = {
        {1000, 300 * 1024, true},  // whatever the page size, this holds a whole page
        {0, 512 * 1024, true},
        {4097, 100, false},  // shorter than a page
        {5000, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " + " + std::to_string(c.bytes));
        std::vector<uint8_t> buffer(1024 * 1024, 0xAB);
        platform::DiscardPages(buffer.data() + c.start, c.bytes);
        size_t zeros = 0;
        for (size_t i = 0; i < buffer.size(); ++i) {
            const bool inside = i >= c.start && i < c.start + c.bytes;
            if (buffer[i] == 0 && inside) {
                ++zeros;
                continue;
            }
            ASSERT_EQ(buffer[i], 0xAB) << "byte " << i;
        }
        EXPECT_EQ(zeros > 0, c.someGoBack) << zeros << " bytes read as zero";
    }
    platform::DiscardPages(nullptr, 4096);  // no buffer: nothing happens
}

}  // namespace
