// Measuring and drawing bitmap text, and the check that a font read from a file is whole.
#include "engine/pictures/font.h"

#include <cstdio>
#include <cstring>

#include "engine/module/module_globals.h"
#include "engine/pictures/sprite_check.h"
#include "renderer/draw_interface.h"

namespace {

// Measures, boxes and draws bitmap text by walking its bytes, finding each glyph through the
// font's offset table and moving a pen by the glyph's width word plus spacing. Boxing and drawing
// first measure the whole text, because alignment needs the full width, and then walk it again.
// The walks must skip absent glyphs and advance alike, or the box and the drawn text drift apart.
// Offsets are not checked during a walk, so a font read from a file has to pass font_check first.
uint16_t read_u16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// The header words read without alignment: glyphs lie anywhere inside the record.
struct glyph_header {
  int16_t dx, dy;
  uint16_t width_m1, height;
};

glyph_header header_of(const RLE_SPRITE* glyph) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(glyph);
  return glyph_header{int16_t(read_u16(p)), int16_t(read_u16(p + 2)), read_u16(p + 4), read_u16(p + 6)};
}

// At x 100 a text 15 wide starts at 85 when right aligned and at 93 when centred.
int start_x(int x, int width, int alignment) {
  if (alignment == FONT_ALIGN_LEFT) return x;
  if (alignment == FONT_ALIGN_RIGHT) return x - width;
  return x - (width >> 1);
}

}  // namespace

int font_check(const void* record, size_t size, char* reason, size_t reason_size) {
  char why[96] = "";
  const uint8_t* base = static_cast<const uint8_t*>(record);
  if (!record || size < FONT_HEADER_SIZE) snprintf(why, sizeof why, "font shorter than its offset table");
  // The test on why ends the loop at the first fault and also keeps a null or short record from
  // being read.
  for (int c = 0; c < FONT_GLYPHS && !why[0]; ++c) {
    uint32_t offset;
    std::memcpy(&offset, base + 4 * c, 4);
    if (offset == 0) continue;
    char sprite[64] = "";
    // This test has to come first: it keeps size - offset from wrapping and the sprite pointer
    // inside the record.
    if (offset < FONT_HEADER_SIZE || offset >= size)
      snprintf(why, sizeof why, "glyph %d lies outside the font", c);
    // Glyphs are drawn with blit_sprite, which reads the 0xA1 coding whatever their tag.
    else if (!sprite_validate(base + offset, size - offset, RowCoding::indexed, sprite, sizeof sprite))
      snprintf(why, sizeof why, "glyph %d: %s", c, sprite);
  }
  if (reason && reason_size) snprintf(reason, reason_size, "%s", why);
  return why[0] ? 0 : 1;
}

const RLE_SPRITE* font_glyph(const FONT* font, uint8_t c) {
  if (!font) return nullptr;
  // Fonts lie at any byte of their picture pack: the table is read without alignment.
  const uint8_t* base = reinterpret_cast<const uint8_t*>(font);
  uint32_t offset;
  std::memcpy(&offset, base + 4 * c, 4);
  return offset ? reinterpret_cast<const RLE_SPRITE*>(base + offset) : nullptr;
}

int font_text_width(const char* text, const FONT* font, int spacing) {
  int width = 0;
  for (const char* c = text; c && *c; ++c) {
    const RLE_SPRITE* glyph = font_glyph(font, uint8_t(*c));
    // The last glyph adds spacing too: width words 5 and 7 with spacing 1 give 14.
    if (glyph) width += header_of(glyph).width_m1 + spacing;
  }
  return width;
}

int font_text_box(int x, int y, const char* text, const FONT* font, int32_t box[4], int alignment, int spacing) {
  const int start = start_x(x, font_text_width(text, font, spacing), alignment);
  // The inverted limits let the first glyph found set all four sides.
  box[0] = box[1] = 0x7FFFFFFF;
  box[2] = box[3] = int32_t(0x80000001u);
  int pen = start;
  for (const char* c = text; c && *c; ++c) {
    const RLE_SPRITE* glyph = font_glyph(font, uint8_t(*c));
    if (!glyph) continue;
    const glyph_header h = header_of(glyph);
    const int left = pen + h.dx, top = y + h.dy;
    // Inclusive edges: left 10 with width word 8 ends at 17.
    const int right = left + h.width_m1 - 1, bottom = top + h.height - 1;
    if (left < box[0]) box[0] = left;
    if (top < box[1]) box[1] = top;
    if (right > box[2]) box[2] = right;
    if (bottom > box[3]) box[3] = bottom;
    // dx shifts only the glyph's box, never the pen.
    pen += h.width_m1 + spacing;
  }
  return start;
}

int font_draw_text_with(int x, int y, const char* text, const FONT* font, intptr_t a, FONT_GLYPH_FN draw_glyph,
                        intptr_t b, int alignment, int spacing) {
  int pen = start_x(x, font_text_width(text, font, spacing), alignment);
  for (const char* c = text; c && *c; ++c) {
    const RLE_SPRITE* glyph = font_glyph(font, uint8_t(*c));
    if (!glyph) continue;
    // Without a drawer the pen still advances, so the returned x stays right.
    if (draw_glyph) draw_glyph(pen, y, glyph, a, b);
    pen += header_of(glyph).width_m1 + spacing;
  }
  return pen;
}

namespace {
void blit_glyph(int x, int y, const RLE_SPRITE* glyph, intptr_t palette, intptr_t) {
  DRAW_INTERFACE* draw = g_draw_interface;
  if (draw && draw->op.blit_sprite) draw->op.blit_sprite(x, y, reinterpret_cast<const uint16_t*>(palette), glyph);
}
}  // namespace

int font_draw_text(int x, int y, const char* text, const FONT* font, const uint16_t* palette, int alignment,
                   int spacing) {
  return font_draw_text_with(x, y, text, font, reinterpret_cast<intptr_t>(palette), blit_glyph, 0, alignment,
                             spacing);
}
