// The demo's own bitmap font: 5 x 7 glyphs for the printable ASCII characters,
// turned into font records of run-length sprites.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A font record with every printable character: glyph pixels use index 1 on a
// transparent 0, each glyph scale times the 5 x 7 design plus one blank column.
bool demo_font(int scale, std::vector<uint8_t>& out, std::string& error);
// The 7 rows of the design of character c (5 bits each, the leftmost pixel in
// bit 4); all zero for characters without a design.
const uint8_t* demo_glyph_rows(uint8_t c);
