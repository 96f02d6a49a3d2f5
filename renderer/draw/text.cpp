// Text through a font block: 256 glyph offsets, then the advance bytes at 0x404 + 2c.
#include "renderer/draw/text.h"

#include "renderer/draw/rle_walk.h"
#include "renderer/draw/sprites.h"

namespace {

constexpr uint32_t ADVANCE_OFFSET = 0x404;

const uint8_t* font_bytes(const RENDER_FONT* font) { return static_cast<const uint8_t*>(font); }

// Entries are two bytes apart and only the first byte of each is read; a stored 0 still moves the
// pen 2 pixels.
int advance(const RENDER_FONT* font, uint8_t c) { return font_bytes(font)[ADVANCE_OFFSET + 2u * c] + 2; }

// The offset is joined low half first and counts from the block's start: halves 0x0010 and 0x0001
// give byte 0x10010.
const RLE_SPRITE* glyph(const RENDER_FONT* font, uint8_t c) {
  const uint8_t* entry = font_bytes(font) + 4u * c;
  uint32_t offset = read_u16(entry) | read_u16(entry + 2) << 16;
  return reinterpret_cast<const RLE_SPRITE*>(font_bytes(font) + offset);
}

template <class Draw>
void each_glyph(int x, const char* text, const RENDER_FONT* font, Draw&& draw) {
  int pen = 0;
  for (const char* p = text; *p; ++p) {
    // Unsigned, so bytes from 0x80 up select entries 128 to 255 even where char is signed.
    uint8_t c = uint8_t(*p);
    draw(x + pen, glyph(font, c));
    pen += advance(font, c);
  }
}

}  // namespace

// Sums the same steps each_glyph takes, the last character's included: advance bytes 5 and 7 give
// 7 + 9 = 16.
int measure_text(const char* text, const RENDER_FONT* font) {
  int width = 0;
  for (const char* p = text; *p; ++p) width += advance(font, uint8_t(*p));
  return width;
}

void draw_text(int x, int y, const char* text, const RENDER_FONT* font, const uint16_t* palette) {
  each_glyph(x, text, font, [&](int gx, const RLE_SPRITE* g) { blit_sprite(gx, y, palette, g); });
}

void draw_text_back(int x, int y, const char* text, const RENDER_FONT* font, const uint16_t* palette) {
  each_glyph(x, text, font, [&](int gx, const RLE_SPRITE* g) { blit_object_back(gx, y, y, palette, g); });
}
