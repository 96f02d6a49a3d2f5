// Per-channel arithmetic on 16-bit pixels of the display's format, driven by the
// record's pixel-format fields.
#pragma once
#include <cstdint>
#include <initializer_list>
#include "renderer/draw_ops.h"

// Each channel halved, then the shadow tint added: a pixel drawn in shadow.
inline uint16_t pixel_shadowed(uint32_t p) {
  return uint16_t(((p & g_draw.not_low_bits[0]) >> 1) + g_draw.shadow_tint[0]);
}

// Each channel halved (the bits shifted into a neighbour's top are cleared).
inline uint16_t pixel_halved(uint32_t p) { return uint16_t((p >> 1) & g_draw.not_top_bits[0]); }

// Per-channel mean of two pixels, fraction dropped.
inline uint16_t pixel_mean(uint32_t c, uint32_t p) {
  return uint16_t((c + p - ((c ^ p) & g_draw.low_bits[0])) >> 1);
}

// Spread layout built from the masks: the green channel in the upper half, red and
// blue in the lower, so one multiplication scales all three.
inline uint32_t sprite_spread_mask() {
  return (uint32_t(g_draw.green_mask[0]) << 16) | g_draw.red_mask[0] | g_draw.blue_mask[0];
}

inline uint32_t spread(uint32_t p, uint32_t mask) { return ((p << 16) | p) & mask; }
inline uint16_t fold(uint32_t q) { return uint16_t(q | (q >> 16)); }

// Each channel of p times k over 32, fraction dropped.
inline uint16_t pixel_scaled32(uint32_t p, uint32_t k, uint32_t mask) {
  return fold(((spread(p, mask) * k) >> 5) & mask);
}

// Each channel the sum of the two, held at the channel's maximum.
inline uint16_t pixel_add_saturated(uint32_t c, uint32_t p) {
  uint32_t result = 0;
  for (uint32_t m : {uint32_t(g_draw.red_mask[0]), uint32_t(g_draw.green_mask[0]), uint32_t(g_draw.blue_mask[0])}) {
    uint32_t sum = (c & m) + (p & m);
    result |= sum > m ? m : sum;
  }
  return uint16_t(result);
}

// Each channel times level over 16, fraction dropped, held at the channel's maximum.
inline uint16_t pixel_lit(uint32_t p, uint32_t level) {
  uint32_t result = 0;
  for (uint32_t m : {uint32_t(g_draw.red_mask[0]), uint32_t(g_draw.green_mask[0]), uint32_t(g_draw.blue_mask[0])}) {
    if (m == 0) continue;
    uint32_t unit = m & (~m + 1);   // the channel's lowest bit
    uint32_t value = (p & m) / unit * level / 16;
    uint32_t top = m / unit;
    result |= (value > top ? top : value) * unit;
  }
  return uint16_t(result);
}
