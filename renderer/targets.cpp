// Sprites into memory images: the layers' skeleton with the target's base, pitch
// and clip and no wrap.
#include "renderer/targets.h"

#include "renderer/sprite_rules.h"

namespace {

// 0xA3 into an image: every shaded pixel in shadow, no depth flags to consult.
struct ImageShadowRule {
  static constexpr RowCoding coding = RowCoding::shadow;
  static constexpr bool uses_depth = false;
  void pixel(uint16_t* p, uint16_t*, uint32_t, bool, int32_t, int32_t) const { *p = pixel_shadowed(*p); }
};

// A sprite's shape as one byte value: literal pixels and non-zero repeats.
struct MaskRule {
  static constexpr RowCoding coding = RowCoding::indexed;
  static constexpr bool uses_depth = false;
  uint8_t value;
  void pixel(uint8_t* p, uint16_t*, uint32_t, bool, int32_t, int32_t) const { *p = value; }
};

template <class Rule>
void draw_image(int x, int y, const RLE_SPRITE* sprite, const BLIT_TARGET& target, Rule rule) {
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
  rle_draw(image_canvas(mask_base, *target), x, y, sprite, rule);
}
