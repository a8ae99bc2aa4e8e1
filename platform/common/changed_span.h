// Where a row of the program's pixels differs from what the screen already holds: the part of a
// copy onto the screen that has to be written and shown again. Private to platform/.
#pragma once

#include <cstdint>

namespace platform::detail {

// The first and last pixel (inclusive) of `count` source pixels of `bytes` bytes each that
// differ from the screen row `onScreen`, which shows each pixel `scale` times side by side (the
// first of each block is compared: the screen's writes always fill whole blocks). False, and
// nothing written, when the whole row is the same.
bool ChangedSpan(const uint8_t* source, const uint8_t* onScreen, int32_t count, int32_t bytes, int32_t scale,
                 int32_t* first, int32_t* last);

}  // namespace platform::detail
