// The renderer's own text operations over a font block of RLE glyphs.
#pragma once
#include <cstdint>
#include "renderer/draw_interface.h"

// 11: the sum over the text's characters of (advance byte + 2); 0 for an empty text.
int measure_text(const char* text, const RENDER_FONT* font);
// 13: each glyph with blit_sprite at the pen, which advances by advance byte + 2.
void draw_text(int x, int y, const char* text, const RENDER_FONT* font, const uint16_t* palette);
// 12: the same into the background layer with blit_object_back, depth value y.
void draw_text_back(int x, int y, const char* text, const RENDER_FONT* font, const uint16_t* palette);
