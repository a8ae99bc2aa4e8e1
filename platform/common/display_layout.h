// Pixels in a display's own layout from the engine's two formats: for displays whose layout the
// engine does not write itself (depth 15, 30), converted as each rectangle is shown.
#pragma once

#include <cstdint>
#include <vector>

namespace platform::detail {

// A direct-colour display's pixel: 2 or 4 bytes in the machine's byte order, three channel masks.
struct DisplayLayout {
    uint32_t bytesPerPixel = 0;
    uint32_t redMask = 0, greenMask = 0, blueMask = 0;
};

// The engine format that loses nothing a display of this layout can show: 16 (5-6-5) when no
// channel has more than 5-6-5's bits, 32 (0x00RRGGBB) otherwise; 0 for a layout that cannot be
// converted to (no masks, masks that overlap or are not runs of bits, other pixel sizes).
uint32_t EngineBitsForLayout(const DisplayLayout& layout);

// What a conversion from one engine format into one display layout needs: the display's bits
// for each value of each engine channel (16-bit: red, green, blue of 5-6-5; 32-bit: the bytes).
struct LayoutConversion {
    uint32_t engineBits = 0;
    uint32_t bytesPerPixel = 0;
    std::vector<uint32_t> red, green, blue;
};

// False when the layout cannot be converted to or engineBits is neither 16 nor 32. A channel
// narrower than the engine's keeps its top bits; a wider one repeats the engine's bits (so 0xFF
// becomes all ones and 0 stays 0).
bool MakeLayoutConversion(uint32_t engineBits, const DisplayLayout& layout, LayoutConversion* out);

// Converts width x height engine pixels into the display layout.
void ConvertToLayout(const LayoutConversion& conversion, const uint8_t* from, int32_t fromPitch, uint8_t* to,
                     int32_t toPitch, int32_t width, int32_t height);

}  // namespace platform::detail
