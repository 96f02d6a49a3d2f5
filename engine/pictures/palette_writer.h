// Writers of colour-table files: RGB565 words (kinds 0 to 5 and 8 of the palette
// registry; 256 of them, 16384 for a terrain palette) or 4-byte entries of a
// colour and a level byte (kinds 6 and 7).
#pragma once
#include <cstdint>
#include <vector>

// One RGB565 colour from 8-bit channels (the low bits dropped).
constexpr uint16_t rgb565(int r, int g, int b) {
  return uint16_t(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | ((b & 0xFF) >> 3));
}

// A 4-byte entry of kinds 6 and 7.
struct PALETTE_LEVEL_ENTRY {
  uint16_t colour;
  uint8_t level;   // caps each channel at 255 minus it when loaded as kind 6
};

// The colours as little-endian words.
std::vector<uint8_t> palette_encode(const std::vector<uint16_t>& colours);
// The entries as colour word, level byte and a zero spare byte each.
std::vector<uint8_t> palette_encode_levels(const std::vector<PALETTE_LEVEL_ENTRY>& entries);
