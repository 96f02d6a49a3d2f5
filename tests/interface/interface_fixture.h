// Interface data for tests, built from a few lines of code: solid sprites, a small
// font, the interface pack with every record the toolkit reads, the palettes and the
// description files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/files/rs2_writer.h"
#include "engine/pictures/font_writer.h"
#include "engine/pictures/palette_writer.h"
#include "tests/support/temp_dir.h"
#include "tools/rle/rle_codec.h"

namespace interface_fixture {

// A w x h sprite of one colour index with its hot spot offsets; index 0 leaves it clear.
inline std::vector<uint8_t> solid_sprite(int w, int h, uint8_t index, int dx = 0, int dy = 0) {
  RleImage image;
  image.width = w;
  image.height = h;
  image.dx = int16_t(dx);
  image.dy = int16_t(dy);
  image.index.assign(size_t(w) * size_t(h), index);
  image.transparent = 0;
  return rle_encode(image, RLE_TAG_OPAQUE);
}

// Every printable character a 4 x 6 block of index 1, a pen advance of 3 + spacing.
inline std::vector<uint8_t> block_font() {
  std::vector<std::vector<uint8_t>> glyphs(256);
  for (int c = 32; c < 127; ++c) glyphs[size_t(c)] = solid_sprite(4, 6, 1);
  std::vector<uint8_t> out;
  std::string error;
  font_encode(glyphs, out, error);
  return out;
}

inline void put_i32(std::vector<uint8_t>& out, int32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

// intrpic.dat: 0 the bottom panel's 41 rectangles (the panel, its menu button, then
// empty ones), 1 the panel (160 x 48), 2 and 3 its decorations, 4 the hint line's 11
// rectangles (its label, then four bars' frames 16 x 6 and fill areas 14 x 2), 5 the hint
// line (192 x 24), 6 its overlay, 7 to 10 the bar frames, 11 to 14 fonts, 15 and 16 the
// pause mark (40 x 12), 17 to 84 the buttons (32 x 16, colours 5, 6, 7, ...).
inline std::vector<std::vector<uint8_t>> interface_records() {
  std::vector<std::vector<uint8_t>> pack(85);
  for (int32_t v : {0, 0, 159, 47, 16, 8, 47, 23}) put_i32(pack[0], v);
  for (int i = 2; i < 41; ++i)
    for (int k = 0; k < 4; ++k) put_i32(pack[0], 0);
  pack[1] = solid_sprite(160, 48, 2);
  pack[2] = pack[3] = solid_sprite(160, 2, 8);
  for (int32_t v : {0, 0, 0, 0, 4, 2, 96, 9, 0, 0, 0, 0}) put_i32(pack[4], v);
  for (int i = 0; i < 4; ++i) {
    const int32_t x = 100 + 22 * i;
    for (int32_t v : {x, 2, x + 15, 7, x + 1, 3, x + 14, 4}) put_i32(pack[4], v);
  }
  pack[5] = solid_sprite(192, 24, 9);
  pack[6] = solid_sprite(192, 2, 10);
  for (int i = 7; i <= 10; ++i) pack[size_t(i)] = solid_sprite(16, 6, uint8_t(4 + i));
  pack[11] = pack[12] = pack[13] = pack[14] = block_font();
  pack[15] = solid_sprite(40, 12, 3);
  pack[16] = solid_sprite(40, 12, 4);
  for (int i = 17; i <= 84; ++i) pack[size_t(i)] = solid_sprite(32, 16, uint8_t(5 + (i - 17) % 3));
  return pack;
}

inline std::vector<uint8_t> rs2(const std::vector<std::vector<uint8_t>>& records) {
  std::vector<uint8_t> out;
  std::string error;
  rs2_encode(records, out, error, 4);
  return out;
}

// Colour i of the test palettes: distinct RGB565 values.
inline uint16_t test_colour(int i) { return uint16_t(0x0841 * (i & 31) + (i >> 5)); }

inline std::vector<uint8_t> test_palette() {
  std::vector<uint16_t> colours(256);
  for (int i = 0; i < 256; ++i) colours[size_t(i)] = test_colour(i);
  return palette_encode(colours);
}

// Writes everything the interface loaders read into folder (a data path), with the
// given description texts.
inline void write_interface_data(const TempDir& folder, const std::string& prefix, const std::string& interface_desc,
                                 const std::string& mouse_desc) {
  folder.write(prefix + "intrpic.dat", rs2(interface_records()));
  folder.write(prefix + "intr.pl", test_palette());
  folder.write(prefix + "user.pl", test_palette());
  folder.write(prefix + "misc/interface", interface_desc);
  folder.write(prefix + "misc/mouse", mouse_desc);
  folder.write(prefix + "animat/animat", "- no animations\n");
}

}  // namespace interface_fixture
