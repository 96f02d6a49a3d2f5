// Writer of bitmap fonts.
#include "engine/pictures/font_writer.h"

#include "engine/files/binary_writer.h"
#include "engine/pictures/font.h"

// Builds a font in one pass for the offsets, summed from the glyph sizes, and one for the glyph
// bytes; out changes only on success.
bool font_encode(const std::vector<std::vector<uint8_t>>& glyphs, std::vector<uint8_t>& out, std::string& error) {
  if (glyphs.size() > size_t(FONT_GLYPHS)) {
    error = "a font has at most 256 glyphs";
    return false;
  }
  BinaryWriter w;
  uint64_t at = FONT_HEADER_SIZE;
  for (int c = 0; c < FONT_GLYPHS; ++c) {
    const bool present = size_t(c) < glyphs.size() && !glyphs[c].empty();
    w.u32(present ? uint32_t(at) : 0);
    // Glyphs of 10 and 20 bytes get offsets 1024 and 1034.
    if (present) at += glyphs[c].size();
    if (at > UINT32_MAX) {
      error = "the font passes 32-bit offsets";
      return false;
    }
  }
  for (const auto& glyph : glyphs) w.raw(glyph);
  out = w.take();
  return true;
}
