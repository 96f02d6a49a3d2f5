// The sprite operations on the frame and background layers: opaque, 50 % blend,
// shadow, alpha, additive, light, cross-fade and checkerboard, with and without the
// depth layer. All clip to the screen's clip rectangle and follow the ring.
#pragma once
#include <cstdint>
#include "renderer/draw_interface.h"

// Frame layer, no depth.
void blit_sprite(int x, int y, const uint16_t* palette, const RLE_SPRITE* sprite);               // 28: 0xA1
void blit_sprite_faded(int x, int y, int level, const uint16_t* palette, const RLE_SPRITE* sprite);  // 38
void blit_sprite_direct(int x, int y, const RLE_SPRITE* sprite);                                 // 29: 16-bit colours
void blit_sprite_blend(int x, int y, const uint16_t* palette, const RLE_SPRITE* sprite);         // 30: 0xA2

// Frame layer, drawn only over depth words below the sprite's own (the pixel's word,
// then its left neighbour's on a tie); they never write the depth layer.
void blit_sprite_depth(int x, int y, int d, const uint16_t* palette, const RLE_SPRITE* sprite);        // 31
void blit_sprite_blend_depth(int x, int y, int d, const uint16_t* palette, const RLE_SPRITE* sprite);  // 32
// As slot 32, but pixels whose x + y + origin column is even are drawn whatever the depth.
void blit_sprite_blend_depth_checker(int x, int y, int d, const uint16_t* palette, const RLE_SPRITE* sprite);  // 33
void blit_sprite_alpha_depth(int x, int y, int d, const uint32_t* alpha_palette, const RLE_SPRITE* sprite);   // 34
void blit_sprite_add_depth(int x, int y, int d, const uint16_t* palette, const RLE_SPRITE* sprite);  // 36
void blit_light_depth(int x, int y, int d, const RLE_SPRITE* sprite);                                // 37

// 0xA3 shadows: shade ground pixels not yet flagged (depth bits 0x8007 clear) and
// OR the flag into their depth words.
void blit_shadow(int x, int y, int flag, const RLE_SPRITE* sprite);        // 35: frame layer
void blit_shadow_back(int x, int y, int flag, const RLE_SPRITE* sprite);   // 22: background layer

// Background layer objects: depth written without a test.
void blit_object_back(int x, int y, int d, const uint16_t* palette, const RLE_SPRITE* sprite);        // 19
void blit_object_blend_back(int x, int y, int d, const uint16_t* palette, const RLE_SPRITE* sprite);  // 20
void blit_object_blend_back_fixed0(int x, int y, int d, const RLE_SPRITE* sprite);                    // 18
// Background layer, no depth.
void blit_sprite_blend_back(int x, int y, const uint16_t* palette, const RLE_SPRITE* sprite);   // 21
void blit_sprite_blend_back_fixed1(int x, int y, const RLE_SPRITE* sprite);                     // 16
void blit_sprite_blend_back_fixed2(int x, int y, const RLE_SPRITE* sprite);                     // 17

// The plain bodies of the operations with fast paths, pixel by pixel: the
// reference the tests hold the fast ones to, bit for bit.
namespace plain {
void blit_sprite_blend(int x, int y, const uint16_t* palette, const RLE_SPRITE* sprite);
void blit_sprite_depth(int x, int y, int d, const uint16_t* palette, const RLE_SPRITE* sprite);
void blit_sprite_blend_depth(int x, int y, int d, const uint16_t* palette, const RLE_SPRITE* sprite);
void blit_sprite_alpha_depth(int x, int y, int d, const uint32_t* alpha_palette, const RLE_SPRITE* sprite);
void blit_shadow(int x, int y, int flag, const RLE_SPRITE* sprite);
void blit_shadow_back(int x, int y, int flag, const RLE_SPRITE* sprite);
}  // namespace plain
