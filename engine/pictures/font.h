// Bitmap fonts: 256 glyph offsets followed by the glyphs, run-length sprites drawn
// through the renderer; measuring, boxing and drawing a text.
#pragma once
#include <cstddef>
#include <cstdint>

struct RLE_SPRITE;

constexpr int FONT_GLYPHS = 256;
constexpr uint32_t FONT_HEADER_SIZE = FONT_GLYPHS * 4;

// A font record: offsets[c] counts from the start of the font to the glyph of the
// character byte c; 0 means the font has no glyph for c (nothing drawn, no advance).
struct FONT {
  uint32_t offsets[FONT_GLYPHS];
};

// Alignment of a text against its x: left edge, right edge, or centred (any other value).
enum : int { FONT_ALIGN_LEFT = 0, FONT_ALIGN_RIGHT = 1, FONT_ALIGN_CENTRE = 2 };

// Checks a font record of size bytes from a file: the offset table fits, and every
// glyph offset points behind it to a sprite inside the record, sound in the 0xA1
// coding the glyphs are drawn with (whatever their tags say). 1 when the font
// may be drawn, else 0 with a short text in reason (when given) for the loader to report.
int font_check(const void* record, size_t size, char* reason, size_t reason_size);

// The glyph of character c, or null when the font has none.
const RLE_SPRITE* font_glyph(const FONT* font, uint8_t c);

// Pixel width of the text: the sum of the glyphs' width words plus spacing each.
int font_text_width(const char* text, const FONT* font, int spacing);
// The box (left, top, right, bottom, inclusive) the text covers when drawn at (x, y);
// an empty text leaves the empty box (0x7FFFFFFF, 0x7FFFFFFF, 0x80000001, 0x80000001).
// Returns the start x.
int font_text_box(int x, int y, const char* text, const FONT* font, int32_t box[4], int alignment, int spacing);
// Draws the text at (x, y) with the renderer's sprite blit through palette; returns
// the pen x after the last glyph.
int font_draw_text(int x, int y, const char* text, const FONT* font, const uint16_t* palette, int alignment,
                   int spacing);

// The caller's glyph drawer: (pen x, y, glyph, value a, value b).
typedef void (*FONT_GLYPH_FN)(int x, int y, const RLE_SPRITE* glyph, intptr_t a, intptr_t b);
// The same as font_draw_text, but every glyph goes to draw_glyph.
int font_draw_text_with(int x, int y, const char* text, const FONT* font, intptr_t a, FONT_GLYPH_FN draw_glyph,
                        intptr_t b, int alignment, int spacing);
