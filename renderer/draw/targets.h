// Sprites drawn into memory images described by a BLIT_TARGET: no ring, no depth,
// the target's own clip rectangle.
#pragma once
#include <cstdint>
#include "renderer/draw_interface.h"

// 55: by the sprite's format tag: 0xA2 blended, 0xA3 as a shadow (halved plus tint,
// no flags), 0xA9 alpha (the palette is then an alpha palette), any other tag opaque.
void blit_sprite_to(int x, int y, const RLE_SPRITE* sprite, const void* palette, const BLIT_TARGET* target);
// 56: the 0xA1 cross-fade by level into the target.
void blit_sprite_faded_to(int x, int y, int level, const uint16_t* palette, const RLE_SPRITE* sprite,
                          const BLIT_TARGET* target);
// 57: the low byte of value into a byte map (the target's pitch and clip, first byte
// at mask_base) at every opaque pixel of an 0xA1-coded sprite.
void blit_sprite_mask_to(int x, int y, const RLE_SPRITE* sprite, uint32_t value, const BLIT_TARGET* target,
                         uint8_t* mask_base);
