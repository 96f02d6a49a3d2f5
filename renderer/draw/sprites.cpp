// The 19 sprite operations on the frame and background layers.
#include "renderer/draw/sprites.h"

#include "renderer/draw/sprite_rules.h"

namespace {

// The rule's own uses_depth decides whether the canvas is asked for the depth layer, so a rule and
// its canvas cannot disagree.
template <class Rule>
void draw_frame(int x, int y, const RLE_SPRITE* sprite, Rule rule) {
  rle_draw(layer_canvas(g_draw.frame, Rule::uses_depth), x, y, sprite, rule);
}

template <class Rule>
void draw_back(int x, int y, const RLE_SPRITE* sprite, Rule rule) {
  rle_draw(layer_canvas(g_draw.background, Rule::uses_depth), x, y, sprite, rule);
}

// The depth tests draw where the stored pair is below this key. For a sprite word of 100, a pixel
// word of 99 passes, and a word of 100 passes only if its left neighbour is below 100.
uint32_t key_for(int d) { return depth_key(sprite_depth_word(d)); }

}  // namespace

void blit_sprite(int x, int y, const uint16_t* palette, const RLE_SPRITE* sprite) {
  draw_frame(x, y, sprite, OpaqueRule{palette});
}

// The level must lie in 0 to 31, since 31 - level is unsigned and would wrap. Level 8 gives 8/32
// of the pixel plus 23/32 of the colour.
void blit_sprite_faded(int x, int y, int level, const uint16_t* palette, const RLE_SPRITE* sprite) {
  draw_frame(x, y, sprite, FadedRule{palette, uint32_t(level)});
}

void blit_sprite_direct(int x, int y, const RLE_SPRITE* sprite) { draw_frame(x, y, sprite, DirectRule{}); }

void blit_sprite_blend(int x, int y, const uint16_t* palette, const RLE_SPRITE* sprite) {
  draw_frame(x, y, sprite, BlendRule{palette});
}

void blit_sprite_depth(int x, int y, int d, const uint16_t* palette, const RLE_SPRITE* sprite) {
  draw_frame(x, y, sprite, DepthTested<OpaqueRule>{{palette}, key_for(d)});
}

void blit_sprite_blend_depth(int x, int y, int d, const uint16_t* palette, const RLE_SPRITE* sprite) {
  draw_frame(x, y, sprite, DepthTested<BlendRule>{{palette}, key_for(d)});
}

// The parity moves with the ring origin: at x + y = 4, origin column 10 draws untested, and column
// 11 tests the depth.
void blit_sprite_blend_depth_checker(int x, int y, int d, const uint16_t* palette, const RLE_SPRITE* sprite) {
  draw_frame(x, y, sprite, CheckerTested<BlendRule>{{palette}, key_for(d), ring_origin_column()});
}

// An entry's low 16 bits are added unscaled, so its colour must already be weighted. Its level is
// entry >> 19: 0x00800000 gives 16, which halves the pixel first.
void blit_sprite_alpha_depth(int x, int y, int d, const uint32_t* alpha_palette, const RLE_SPRITE* sprite) {
  draw_frame(x, y, sprite, DepthTested<AlphaRule>{{alpha_palette}, key_for(d)});
}

void blit_sprite_add_depth(int x, int y, int d, const uint16_t* palette, const RLE_SPRITE* sprite) {
  draw_frame(x, y, sprite, DepthTested<AddRule>{{palette}, key_for(d)});
}

void blit_light_depth(int x, int y, int d, const RLE_SPRITE* sprite) {
  draw_frame(x, y, sprite, DepthTested<LightRule>{{}, key_for(d)});
}

// A pixel is shaded once only if the flag has a bit within 0x8007: flag 1 turns word 0x0010 into
// 0x0011, which the next shadow skips.
void blit_shadow(int x, int y, int flag, const RLE_SPRITE* sprite) {
  draw_frame(x, y, sprite, ShadowRule{uint16_t(flag)});
}

void blit_shadow_back(int x, int y, int flag, const RLE_SPRITE* sprite) {
  draw_back(x, y, sprite, ShadowRule{uint16_t(flag)});
}

// The extra brace level fills the wrapped rule, which must match the fast operation's for the
// comparison to hold.
void plain::blit_sprite_blend(int x, int y, const uint16_t* palette, const RLE_SPRITE* sprite) {
  draw_frame(x, y, sprite, Plain<BlendRule>{{palette}});
}

void plain::blit_sprite_depth(int x, int y, int d, const uint16_t* palette, const RLE_SPRITE* sprite) {
  draw_frame(x, y, sprite, Plain<DepthTested<OpaqueRule>>{{{palette}, key_for(d)}});
}

void plain::blit_sprite_blend_depth(int x, int y, int d, const uint16_t* palette, const RLE_SPRITE* sprite) {
  draw_frame(x, y, sprite, Plain<DepthTested<BlendRule>>{{{palette}, key_for(d)}});
}

void plain::blit_sprite_alpha_depth(int x, int y, int d, const uint32_t* alpha_palette, const RLE_SPRITE* sprite) {
  draw_frame(x, y, sprite, Plain<DepthTested<AlphaRule>>{{{alpha_palette}, key_for(d)}});
}

void plain::blit_shadow(int x, int y, int flag, const RLE_SPRITE* sprite) {
  draw_frame(x, y, sprite, Plain<ShadowRule>{{uint16_t(flag)}});
}

void plain::blit_shadow_back(int x, int y, int flag, const RLE_SPRITE* sprite) {
  draw_back(x, y, sprite, Plain<ShadowRule>{{uint16_t(flag)}});
}

// Shadows must come first to darken the object: a stored word of 0x0002 and a sprite word of
// 0x0100 give 0x0102, whose bit 1 selects the shadowed colour.
void blit_object_back(int x, int y, int d, const uint16_t* palette, const RLE_SPRITE* sprite) {
  draw_back(x, y, sprite, ObjectBackRule<RowCoding::indexed>{palette, sprite_depth_word(d)});
}

// Replaces the whole depth word, so shadow flags already there are lost, unlike in
// blit_object_back.
void blit_object_blend_back(int x, int y, int d, const uint16_t* palette, const RLE_SPRITE* sprite) {
  draw_back(x, y, sprite, ObjectBlendBackRule{{palette}, sprite_depth_word(d)});
}

// Keeps flags 0-1 as blit_object_back does; a 50 % pixel's colour is shadowed before it is
// averaged with the pixel beneath.
void blit_object_blend_back_fixed0(int x, int y, int d, const RLE_SPRITE* sprite) {
  draw_back(x, y, sprite, ObjectBackRule<RowCoding::blend>{g_draw.fixed_tables[0], sprite_depth_word(d)});
}

void blit_sprite_blend_back(int x, int y, const uint16_t* palette, const RLE_SPRITE* sprite) {
  draw_back(x, y, sprite, BlendRule{palette});
}

void blit_sprite_blend_back_fixed1(int x, int y, const RLE_SPRITE* sprite) {
  draw_back(x, y, sprite, BlendRule{g_draw.fixed_tables[1]});
}

void blit_sprite_blend_back_fixed2(int x, int y, const RLE_SPRITE* sprite) {
  draw_back(x, y, sprite, BlendRule{g_draw.fixed_tables[2]});
}
