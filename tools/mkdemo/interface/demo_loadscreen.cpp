// The demo's loading-screen pack, drawn from a few boxes in the game palette.
#include "tools/mkdemo/interface/demo_loadscreen.h"

#include "engine/files/rs2_writer.h"
#include "engine/pictures/palette_writer.h"
#include "tools/mkdemo/pictures/demo_font.h"
#include "tools/mkdemo/pictures/demo_pictures.h"
#include "tools/rle/rle_codec.h"

namespace {

// Builds the nine records of the loading-screen pack as byte vectors and hands them to the RS2
// encoder. The pictures are painted as palette indices and run-length encoded, so their colours
// depend on the palette in record 0. The bar's picture takes its size from the same default layout
// that is written as record 1, which keeps the two in step. Numbers are stored low byte first,
// whatever the host's byte order.
void put_u32(std::vector<uint8_t>& out, size_t at, int32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(uint32_t(value) >> (8 * i));
}

// A box of one colour with a frame of another; frame index -1 draws none.
std::vector<uint8_t> box(int width, int height, uint8_t fill, int frame) {
  RleImage image;
  image.width = width;
  image.height = height;
  image.index.assign(size_t(width) * height, fill);
  if (frame >= 0)
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (x == 0 || y == 0 || x == width - 1 || y == height - 1) image.index[size_t(y) * width + x] = uint8_t(frame);
  // No 8-bit index equals -1, so no colour of the box is taken as transparent.
  image.transparent = -1;
  return rle_encode(image, RLE_TAG_OPAQUE);
}

// A tick mark on a transparent square.
std::vector<uint8_t> done_mark() {
  RleImage image;
  image.width = image.height = 16;
  image.index.assign(256, 0);
  // The short stroke falls from (2, 9) to (6, 13) and the long one rises from there to (15, 4).
  // Each is doubled one row down, so row 14 is the lowest used.
  for (int i = 0; i < 5; ++i) image.index[(9 + i) * 16 + 2 + i] = image.index[(10 + i) * 16 + 2 + i] = DEMO_GRASS + 15;
  for (int i = 0; i < 10; ++i)
    image.index[(13 - i) * 16 + 6 + i] = image.index[(14 - i) * 16 + 6 + i] = DEMO_GRASS + 15;
  image.transparent = 0;
  return rle_encode(image, RLE_TAG_OPAQUE);
}

}  // namespace

std::vector<uint8_t> demo_loadscreen_layout(const DEMO_LOADSCREEN_LAYOUT& l) {
  // put_u32 overwrites in place and never grows the vector, so all 88 bytes must exist first.
  // Bytes 0 to 15, 24 to 31 and 60 to 63 are not written below and stay zero.
  std::vector<uint8_t> out(88, 0);
  put_u32(out, 16, l.light_x);
  put_u32(out, 20, l.light_y);
  for (int i = 0; i < 4; ++i) put_u32(out, 32 + 4 * i, l.name_clip[i]);
  put_u32(out, 48, l.name_left);
  put_u32(out, 52, l.name_top);
  put_u32(out, 56, l.name_right);
  for (int i = 0; i < 4; ++i) put_u32(out, 64 + 4 * i, l.bar[i]);
  put_u32(out, 80, l.done_x);
  put_u32(out, 84, l.done_y);
  return out;
}

std::vector<uint16_t> demo_loadscreen_ramp() {
  std::vector<uint16_t> ramp(32);
  for (int e = 0; e < 32; ++e) {
    const int v = 255 - e * 8;
    // Keeps the top 5, 6 and 5 bits of v: step 0 gives 0xFFFF, step 1 (v = 247) 0xF7BE and step 31
    // (v = 7) 0x0020.
    ramp[e] = uint16_t((v & 0xF8) << 8 | (v & 0xFC) << 3 | v >> 3);
  }
  return ramp;
}

bool demo_loadscreen(std::vector<uint8_t>& out, std::string& error) {
  std::vector<std::vector<uint8_t>> pack(9);
  std::vector<uint16_t> palette = demo_game_palette();
  palette[0] = 0;
  pack[0] = palette_encode(palette);
  pack[1] = demo_loadscreen_layout(DEMO_LOADSCREEN_LAYOUT{});
  pack[2] = box(640, 480, DEMO_STONE + 1, DEMO_STONE + 6);
  pack[3] = box(DEMO_LOADSCREEN_ROW_WIDTH, DEMO_LOADSCREEN_ROW_HEIGHT, DEMO_STONE + 4, DEMO_GREY + 12);
  pack[4] = box(12, 12, DEMO_FIELD + 15, DEMO_FIELD + 6);
  const DEMO_LOADSCREEN_LAYOUT layout;
  // The layout's corners are inclusive, hence the + 1: 350 - 30 + 1 by 33 - 26 + 1 gives 321 x 8.
  pack[5] = box(layout.bar[2] - layout.bar[0] + 1, layout.bar[3] - layout.bar[1] + 1, DEMO_ROOF + 12, -1);
  pack[6] = done_mark();
  if (!demo_font(2, pack[7], error)) return false;
  for (uint16_t c : demo_loadscreen_ramp()) {
    pack[8].push_back(uint8_t(c));
    pack[8].push_back(uint8_t(c >> 8));
  }
  return rs2_encode(pack, out, error, 4);
}
