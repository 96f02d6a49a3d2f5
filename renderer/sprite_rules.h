// The pixel rules of the sprite operations, for the drawing skeleton of rle_walk.h:
// each names its row coding, whether it needs the depth layer, and what it does to
// one drawn pixel.
#pragma once
#include <cstdint>
#include "renderer/pixels.h"
#include "renderer/rle_walk.h"

// p := palette colour.
struct OpaqueRule {
  static constexpr RowCoding coding = RowCoding::indexed;
  static constexpr bool uses_depth = false;
  const uint16_t* palette;
  void pixel(uint16_t* p, uint16_t*, uint32_t index, bool, int32_t, int32_t) const { *p = palette[index]; }
};

// Opaque runs as they are, 50 % runs averaged with the pixel beneath.
struct BlendRule {
  static constexpr RowCoding coding = RowCoding::blend;
  static constexpr bool uses_depth = false;
  const uint16_t* palette;
  void pixel(uint16_t* p, uint16_t*, uint32_t index, bool half, int32_t, int32_t) const {
    uint16_t c = palette[index];
    *p = half ? pixel_mean(c, *p) : c;
  }
};

// 16-bit colours straight from the sprite.
struct DirectRule {
  static constexpr RowCoding coding = RowCoding::direct;
  static constexpr bool uses_depth = false;
  void pixel(uint16_t* p, uint16_t*, uint32_t colour, bool, int32_t, int32_t) const { *p = uint16_t(colour); }
};

// p := p x L/32 + c x (31 - L)/32, per channel.
struct FadedRule {
  static constexpr RowCoding coding = RowCoding::indexed;
  static constexpr bool uses_depth = false;
  const uint16_t* palette;
  uint32_t level;
  uint32_t mask = sprite_spread_mask();
  void pixel(uint16_t* p, uint16_t*, uint32_t index, bool, int32_t, int32_t) const {
    *p = uint16_t(pixel_scaled32(*p, level, mask) + pixel_scaled32(palette[index], 31 - level, mask));
  }
};

// Alpha palette entry e: level 31 leaves the pixel, else p := p x level/32 + colour.
struct AlphaRule {
  static constexpr RowCoding coding = RowCoding::indexed;
  static constexpr bool uses_depth = false;
  const uint32_t* palette;
  uint32_t mask = sprite_spread_mask();
  void pixel(uint16_t* p, uint16_t*, uint32_t index, bool, int32_t, int32_t) const {
    uint32_t entry = palette[index];
    uint32_t level = entry >> 19;
    if (level == 31) return;
    *p = uint16_t(pixel_scaled32(*p, level, mask) + (entry & 0xFFFF));
  }
};

// Each channel the saturated sum of colour and pixel.
struct AddRule {
  static constexpr RowCoding coding = RowCoding::indexed;
  static constexpr bool uses_depth = false;
  const uint16_t* palette;
  void pixel(uint16_t* p, uint16_t*, uint32_t index, bool, int32_t, int32_t) const {
    *p = pixel_add_saturated(palette[index], *p);
  }
};

// The code's byte is a light level: each channel x (byte AND 0x1F) / 16, saturated.
struct LightRule {
  static constexpr RowCoding coding = RowCoding::indexed;
  static constexpr bool uses_depth = false;
  void pixel(uint16_t* p, uint16_t*, uint32_t byte, bool, int32_t, int32_t) const { *p = pixel_lit(*p, byte & 0x1F); }
};

// Drawn only where the depth word (then the left neighbour's on a tie) lies below
// the sprite's.
template <class Inner>
struct DepthTested : Inner {
  static constexpr bool uses_depth = true;
  uint32_t key;
  void pixel(uint16_t* p, uint16_t* depth, uint32_t datum, bool half, int32_t x, int32_t y) const {
    if (depth_pair(depth) < key) Inner::pixel(p, depth, datum, half, x, y);
  }
};

// Tested only where x + y + the origin's column is odd; drawn everywhere else.
template <class Inner>
struct CheckerTested : Inner {
  static constexpr bool uses_depth = true;
  uint32_t key;
  int32_t phase;   // the ring origin's column
  void pixel(uint16_t* p, uint16_t* depth, uint32_t datum, bool half, int32_t x, int32_t y) const {
    if (((x + y + phase) & 1) == 0 || depth_pair(depth) < key) Inner::pixel(p, depth, datum, half, x, y);
  }
};

// Shades ground pixels not yet flagged and flags them, so each is shaded once.
struct ShadowRule {
  static constexpr RowCoding coding = RowCoding::shadow;
  static constexpr bool uses_depth = true;
  uint16_t flag;
  void pixel(uint16_t* p, uint16_t* depth, uint32_t, bool, int32_t, int32_t) const {
    if (*depth & 0x8007) return;
    *depth = uint16_t(*depth | flag);
    *p = pixel_shadowed(*p);
  }
};

// Background objects: depth := flags 0-1 kept OR the sprite's word; drawn in shadow
// where the background-shadow flag is set.
template <RowCoding row_coding>
struct ObjectBackRule {
  static constexpr RowCoding coding = row_coding;
  static constexpr bool uses_depth = true;
  const uint16_t* palette;
  uint16_t word;
  void pixel(uint16_t* p, uint16_t* depth, uint32_t index, bool half, int32_t, int32_t) const {
    uint16_t w = uint16_t((*depth & 3) | word);
    *depth = w;
    uint16_t c = palette[index];
    if (w & 2) c = pixel_shadowed(c);
    *p = half ? pixel_mean(c, *p) : c;
  }
};

// Background 0xA2 object: depth := the sprite's word, colours as they are.
struct ObjectBlendBackRule : BlendRule {
  static constexpr bool uses_depth = true;
  uint16_t word;
  void pixel(uint16_t* p, uint16_t* depth, uint32_t index, bool half, int32_t x, int32_t y) const {
    *depth = word;
    BlendRule::pixel(p, depth, index, half, x, y);
  }
};
