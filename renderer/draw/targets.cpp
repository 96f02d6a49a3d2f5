// Sprites into memory images: the layers' skeleton with the target's base, pitch
// and clip and no wrap.
#include "renderer/draw/targets.h"

#include <algorithm>
#include <cassert>

#include "renderer/draw/sprite_rules.h"

namespace {

// 0xA3 into an image: every shaded pixel in shadow, no depth flags to consult.
struct ImageShadowRule {
  static constexpr RowCoding coding = RowCoding::shadow;
  static constexpr bool uses_depth = false;
  static constexpr FastPaths fast{};
  using Value = uint32_t;
  PixelFormat format = PixelFormat::current();
  Value value(uint32_t) const { return 0; }
  void put(uint16_t* p, uint16_t*, Value, int32_t, int32_t) const { *p = format.shadowed(*p); }
};

// A sprite's shape as one byte value: literal pixels and non-zero repeats.
struct MaskRule {
  static constexpr RowCoding coding = RowCoding::indexed;
  static constexpr bool uses_depth = false;
  static constexpr FastPaths fast{.fill_repeats = true};
  using Value = uint8_t;
  uint8_t stamp;
  Value value(uint32_t) const { return stamp; }
  void put(uint8_t* p, uint16_t*, Value v, int32_t, int32_t) const { *p = v; }
  void fill(uint8_t* p, uint16_t*, Value v, int32_t n, int32_t, int32_t) const { std::fill_n(p, n, v); }
};

// The target's clip lies inside its image, below the screen's height.
[[maybe_unused]] bool clip_inside(const BLIT_TARGET& t) {
  return t.clip_left >= 0 && t.clip_top >= 0 && t.clip_right < t.pitch && t.clip_bottom < TARGET_MAX_ROWS;
}

template <class Rule>
void draw_image(int x, int y, const RLE_SPRITE* sprite, const BLIT_TARGET& target, Rule rule) {
  assert(clip_inside(target));
  rle_draw(image_canvas(target.base, target), x, y, sprite, rule);
}

}  // namespace

void blit_sprite_to(int x, int y, const RLE_SPRITE* sprite, const void* palette, const BLIT_TARGET* target) {
  BLIT_TARGET t = *target;
  switch (sprite->format) {
    case RLE_BLEND: draw_image(x, y, sprite, t, BlendRule{static_cast<const uint16_t*>(palette)}); break;
    case RLE_SHADOW: draw_image(x, y, sprite, t, ImageShadowRule{}); break;
    case RLE_ALPHA: draw_image(x, y, sprite, t, AlphaRule{static_cast<const uint32_t*>(palette)}); break;
    default: draw_image(x, y, sprite, t, OpaqueRule{static_cast<const uint16_t*>(palette)}); break;
  }
}

void blit_sprite_faded_to(int x, int y, int level, const uint16_t* palette, const RLE_SPRITE* sprite,
                          const BLIT_TARGET* target) {
  draw_image(x, y, sprite, *target, FadedRule{palette, uint32_t(level)});
}

void blit_sprite_mask_to(int x, int y, const RLE_SPRITE* sprite, uint32_t value, const BLIT_TARGET* target,
                         uint8_t* mask_base) {
  MaskRule rule{uint8_t(value)};
  assert(clip_inside(*target));
  rle_draw(image_canvas(mask_base, *target), x, y, sprite, rule);
}
