// Conversion of the engine's pixels into a display's own layout, through one table per channel.
#include "platform/common/display_layout.h"

#include <bit>
#include <cstddef>
#include <cstring>

namespace platform::detail {
namespace {

// Turns 16-bit (5-6-5) or 32-bit (8-8-8) pixels into a layout given by three colour masks.
// MakeLayoutConversion validates the masks and builds a table per colour; ConvertToLayout then
// needs three lookups and two ORs per pixel. EngineBitsForLayout applies the same mask checks to
// choose the source depth.
struct Channel {
    int shift = 0;
    int bits = 0;
};

// A mask as a run of bits; false when it is empty or has holes.
bool ChannelOf(uint32_t mask, Channel* out) {
    if (mask == 0) return false;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    // Shifted down, a mask without holes is all ones: 0xF800 gives 0x1F with 5 bits and passes,
    // 0xF0F0 gives 0xF0F against 0xFF and fails. 32 bits are handled apart because shifting by the
    // full width is undefined.
    if ((mask >> shift) != (bits == 32 ? ~0u : (1u << bits) - 1)) return false;
    *out = Channel{shift, bits};
    return true;
}

bool ChannelsOf(const DisplayLayout& layout, Channel* red, Channel* green, Channel* blue) {
    if (layout.bytesPerPixel != 2 && layout.bytesPerPixel != 4) return false;
    if (!ChannelOf(layout.redMask, red) || !ChannelOf(layout.greenMask, green) || !ChannelOf(layout.blueMask, blue))
        return false;
    if ((layout.redMask & layout.greenMask) || (layout.redMask & layout.blueMask) || (layout.greenMask & layout.blueMask))
        return false;
    // The masks must fit the pixel. 64 bits are needed since the limit for four bytes is 1 << 32.
    const uint64_t all = uint64_t{layout.redMask} | layout.greenMask | layout.blueMask;
    return all < (uint64_t{1} << (8 * layout.bytesPerPixel));
}

// A value of `from` bits as one of `to` bits: the top bits when narrower, the bits repeated
// from the top down when wider.
uint32_t Rescale(uint32_t value, int from, int to) {
    if (to <= from) return value >> (from - to);
    uint32_t result = 0;
    int filled = 0;
    // Widening 5 bits to 8 turns 22 into 22 * 32 + 22 = 726 (10 bits), then drops two bits for
    // 181. Full brightness stays full: 31 becomes 255. `from` must not be 0, or the loop would not
    // end.
    while (filled < to) {
        result = (result << from) | value;
        filled += from;
    }
    return result >> (filled - to);
}

// Entries are already shifted into place, so the three colours can simply be ORed.
std::vector<uint32_t> Table(int engineBits, const Channel& channel) {
    std::vector<uint32_t> table(size_t{1} << engineBits);
    for (uint32_t v = 0; v < table.size(); ++v)
        table[v] = Rescale(v, engineBits, channel.bits) << channel.shift;
    return table;
}

}  // namespace

uint32_t EngineBitsForLayout(const DisplayLayout& layout) {
    Channel red, green, blue;
    if (!ChannelsOf(layout, &red, &green, &blue)) return 0;
    // 16 bits are enough when no colour is wider than 5-6-5; one wider colour asks for 32. 0 marks
    // an unusable layout.
    return red.bits <= 5 && green.bits <= 6 && blue.bits <= 5 ? 16 : 32;
}

bool MakeLayoutConversion(uint32_t engineBits, const DisplayLayout& layout, LayoutConversion* out) {
    Channel red, green, blue;
    // On false `out` is left untouched.
    if ((engineBits != 16 && engineBits != 32) || !ChannelsOf(layout, &red, &green, &blue)) return false;
    out->engineBits = engineBits;
    out->bytesPerPixel = layout.bytesPerPixel;
    out->red = Table(engineBits == 16 ? 5 : 8, red);
    out->green = Table(engineBits == 16 ? 6 : 8, green);
    out->blue = Table(engineBits == 16 ? 5 : 8, blue);
    return true;
}

void ConvertToLayout(const LayoutConversion& conversion, const uint8_t* from, int32_t fromPitch, uint8_t* to,
                     int32_t toPitch, int32_t width, int32_t height) {
    const uint32_t* red = conversion.red.data();
    const uint32_t* green = conversion.green.data();
    const uint32_t* blue = conversion.blue.data();
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* in = from + static_cast<ptrdiff_t>(y) * fromPitch;
        uint8_t* out = to + static_cast<ptrdiff_t>(y) * toPitch;
        for (int32_t x = 0; x < width; ++x) {
            uint32_t value;
            if (conversion.engineBits == 16) {
                uint16_t p;
                std::memcpy(&p, in + x * 2, 2);
                // 0xF81F splits into red 31, green 0 and blue 31, each within its table of 32, 64
                // and 32 entries.
                value = red[p >> 11] | green[(p >> 5) & 0x3F] | blue[p & 0x1F];
            } else {
                uint32_t p;
                std::memcpy(&p, in + x * 4, 4);
                // The top byte of a 32-bit pixel is ignored.
                value = red[(p >> 16) & 0xFF] | green[(p >> 8) & 0xFF] | blue[p & 0xFF];
            }
            if (conversion.bytesPerPixel == 2) {
                // Narrowing loses nothing: ChannelsOf admitted only masks that fit two bytes.
                const auto narrow = static_cast<uint16_t>(value);
                std::memcpy(out + x * 2, &narrow, 2);
            } else {
                std::memcpy(out + x * 4, &value, 4);
            }
        }
    }
}

}  // namespace platform::detail
