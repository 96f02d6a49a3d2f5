// Per-channel arithmetic on 16-bit pixels of the display's format, driven by the
// record's pixel-format fields.
#pragma once
#include <cstdint>
#include "renderer/device/draw_ops.h"

inline uint32_t spread(uint32_t p, uint32_t mask) { return ((p << 16) | p) & mask; }
inline uint16_t fold(uint32_t q) { return uint16_t(q | (q >> 16)); }

// The pixel-format fields an operation needs, copied out of the record once per
// call: the loops then keep them in registers, where the record's fields would be
// read again after every pixel store (a pixel and a field may share memory as far
// as the compiler knows).
struct PixelFormat {
  uint32_t low_bits, not_low_bits, not_top_bits;
  uint32_t shadow_tint;
  uint32_t spread_mask;   // green in the upper half, red and blue in the lower
  uint32_t red, green, blue;
  int32_t red_shift, green_shift, blue_shift;   // of each channel's lowest bit

  static PixelFormat current() {
    PixelFormat f;
    f.low_bits = g_draw.low_bits[0];
    f.not_low_bits = g_draw.not_low_bits[0];
    f.not_top_bits = g_draw.not_top_bits[0];
    f.shadow_tint = g_draw.shadow_tint[0];
    f.red = g_draw.red_mask[0];
    f.green = g_draw.green_mask[0];
    f.blue = g_draw.blue_mask[0];
    f.spread_mask = f.green << 16 | f.red | f.blue;
    f.red_shift = lowest_bit(f.red);
    f.green_shift = lowest_bit(f.green);
    f.blue_shift = lowest_bit(f.blue);
    return f;
  }

  // Each channel halved, then the shadow tint added: a pixel drawn in shadow.
  uint16_t shadowed(uint32_t p) const { return uint16_t(((p & not_low_bits) >> 1) + shadow_tint); }
  // Each channel halved (the bits shifted into a neighbour's top are cleared).
  uint16_t halved(uint32_t p) const { return uint16_t((p >> 1) & not_top_bits); }
  // Per-channel mean of two pixels, fraction dropped.
  uint16_t mean(uint32_t c, uint32_t p) const { return uint16_t((c + p - ((c ^ p) & low_bits)) >> 1); }
  // Each channel of p times k over 32, fraction dropped: one multiplication for all three.
  uint16_t scaled32(uint32_t p, uint32_t k) const { return fold(((spread(p, spread_mask) * k) >> 5) & spread_mask); }

  // Each channel the sum of the two, held at the channel's maximum.
  uint16_t add_saturated(uint32_t c, uint32_t p) const {
    return uint16_t(add_channel(c, p, red) | add_channel(c, p, green) | add_channel(c, p, blue));
  }

  // Each channel times level over 16, fraction dropped, held at the channel's maximum.
  uint16_t lit(uint32_t p, uint32_t level) const {
    return uint16_t(lit_channel(p, level, red, red_shift) | lit_channel(p, level, green, green_shift) |
                    lit_channel(p, level, blue, blue_shift));
  }

 private:
  static int32_t lowest_bit(uint32_t mask) { return mask ? __builtin_ctz(mask) : 0; }
  static uint32_t add_channel(uint32_t c, uint32_t p, uint32_t m) {
    uint32_t sum = (c & m) + (p & m);
    return sum > m ? m : sum;
  }
  static uint32_t lit_channel(uint32_t p, uint32_t level, uint32_t m, int32_t shift) {
    uint32_t top = m >> shift;
    uint32_t value = ((p & m) >> shift) * level >> 4;
    return (value > top ? top : value) << shift;
  }
};
