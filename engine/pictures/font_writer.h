// Writer of bitmap fonts: 256 u32 offsets from the font's start to each
// character's glyph (0: no glyph), then the glyphs, run-length sprites.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// glyphs[c] holds the sprite bytes of character c, empty for none (at most 256
// entries; missing ones have no glyph). False with the reason for more than 256
// glyphs or a font that passes 32-bit offsets.
bool font_encode(const std::vector<std::vector<uint8_t>>& glyphs, std::vector<uint8_t>& out, std::string& error);
