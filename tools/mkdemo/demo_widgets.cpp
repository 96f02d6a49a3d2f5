// The demo's menu and message box packs, drawn from a few shapes.
#include "tools/mkdemo/demo_widgets.h"

#include "engine/files/rs2_writer.h"
#include "engine/pictures/palette_writer.h"
#include "tools/mkdemo/demo_font.h"
#include "tools/mkdemo/demo_pictures.h"
#include "tools/rle/rle_codec.h"

namespace {

struct CANVAS {
  int width, height;
  std::vector<uint8_t> index;
  CANVAS(int w, int h, uint8_t fill) : width(w), height(h), index(size_t(w) * size_t(h), fill) {}
  void put(int x, int y, uint8_t c) {
    if (x >= 0 && y >= 0 && x < width && y < height) index[size_t(y) * size_t(width) + size_t(x)] = c;
  }
  void fill(int x0, int y0, int x1, int y1, uint8_t c) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) put(x, y, c);
  }
  // A raised frame: light on the top and left, dark on the bottom and right.
  void frame(int x0, int y0, int x1, int y1, int thickness, uint8_t light, uint8_t dark) {
    for (int t = 0; t < thickness; ++t) {
      fill(x0 + t, y0 + t, x1 - t, y0 + t, light);
      fill(x0 + t, y0 + t, x0 + t, y1 - t, light);
      fill(x0 + t, y1 - t, x1 - t, y1 - t, dark);
      fill(x1 - t, y0 + t, x1 - t, y1 - t, dark);
    }
  }
  std::vector<uint8_t> encode(int transparent = -1) const {
    RleImage image;
    image.width = width;
    image.height = height;
    image.index = index;
    image.transparent = transparent;
    return rle_encode(image, RLE_TAG_OPAQUE);
  }
};

constexpr uint8_t LIGHT = DEMO_GREY + 15, DARK = DEMO_GREY + 2, FACE = DEMO_STONE + 6, DEEP = DEMO_STONE + 2;

std::vector<uint16_t> text_colours(int r, int g, int b) {
  std::vector<uint16_t> c(256, 0);
  c[1] = rgb565(r, g, b);
  return c;
}

void put_i32(std::vector<uint8_t>& out, int32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

// An arrow button of 16 x 16 pointing up or down; pressed looks sunk.
std::vector<uint8_t> arrow_button(bool up, bool pressed) {
  CANVAS c(16, 16, FACE);
  c.frame(0, 0, 15, 15, 1, pressed ? DARK : LIGHT, pressed ? LIGHT : DARK);
  for (int row = 0; row < 5; ++row) {
    const int y = up ? 5 + row : 10 - row;
    c.fill(7 - row + (pressed ? 1 : 0), y + (pressed ? 1 : 0), 8 + row + (pressed ? 1 : 0), y + (pressed ? 1 : 0),
           DEMO_GREY + 14);
  }
  return c.encode();
}

// menu.dat: 0 palette, 25 to 28 the slider, 29 to 33 the scroller, 45 the font,
// 46 and 47 the selected and normal text colours; the other records stay empty.
bool menu_pack(std::vector<uint8_t>& out, std::string& error) {
  std::vector<std::vector<uint8_t>> pack(48);
  std::vector<uint16_t> palette = demo_game_palette();
  palette[0] = 0;
  pack[0] = palette_encode(palette);
  CANVAS left(8, 16, DEEP), right(8, 16, DEEP), middle(512, 16, DEEP), knob(10, 24, FACE);
  left.frame(0, 0, 7, 15, 2, LIGHT, DARK);
  right.frame(0, 0, 7, 15, 2, LIGHT, DARK);
  middle.fill(0, 7, 511, 8, DEMO_GREY + 12);
  for (int x = 0; x < 512; x += 20) middle.fill(x, 11, x, 13, DEMO_GREY + 10);
  knob.frame(0, 0, 9, 23, 2, LIGHT, DARK);
  pack[25] = left.encode();
  pack[26] = right.encode();
  pack[27] = middle.encode();
  pack[28] = knob.encode();
  pack[29] = arrow_button(true, false);
  pack[30] = arrow_button(true, true);
  pack[31] = arrow_button(false, false);
  pack[32] = arrow_button(false, true);
  // The knob shows its top half from its top and its bottom half up to its bottom: as
  // tall as a track, it looks whole at any length.
  CANVAS bar(16, 160, FACE);
  bar.frame(0, 0, 15, 159, 2, LIGHT, DARK);
  pack[33] = bar.encode();
  if (!demo_font(1, pack[45], error)) return false;
  pack[46] = palette_encode(text_colours(255, 220, 90));
  pack[47] = palette_encode(text_colours(200, 200, 205));
  for (size_t i = 25; i <= 33; ++i)
    if (pack[i].empty()) {
      error = "a menu picture does not encode";
      return false;
    }
  return rs2_encode(pack, out, error, 4);
}

constexpr int BOX_W = 320, BOX_H = 128;
// Box rectangles: 0 the box, 1 its inside, 2 the text, 3 a single button, 4 and 5 two.
constexpr int32_t kBoxRects[][4] = {{0, 0, BOX_W - 1, BOX_H - 1}, {4, 4, BOX_W - 5, BOX_H - 5},
                                    {16, 12, BOX_W - 17, 75},     {112, 86, 207, 113},
                                    {40, 86, 135, 113},           {184, 86, 279, 113}};

// msgb.dat: 0 the background's palette, 1 the rectangles, 2 the background, 3 and 5
// the fonts, 4 the text colours, 6 and 7 the buttons' active and normal colours.
bool message_box_pack(std::vector<uint8_t>& out, std::string& error) {
  std::vector<std::vector<uint8_t>> pack(8);
  std::vector<uint16_t> palette = demo_game_palette();
  palette[0] = 0;
  pack[0] = palette_encode(palette);
  for (const auto& r : kBoxRects)
    for (int32_t v : r) put_i32(pack[1], v);
  CANVAS background(BOX_W, BOX_H, DEMO_STONE + 3);
  background.frame(0, 0, BOX_W - 1, BOX_H - 1, 3, LIGHT, DARK);
  background.frame(kBoxRects[2][0] - 4, kBoxRects[2][1] - 4, kBoxRects[2][2] + 4, kBoxRects[2][3] + 4, 1, DARK, LIGHT);
  pack[2] = background.encode();
  if (pack[2].empty()) {
    error = "the message box background does not encode";
    return false;
  }
  if (!demo_font(1, pack[3], error)) return false;
  pack[5] = pack[3];
  pack[4] = palette_encode(text_colours(240, 240, 240));
  pack[6] = palette_encode(text_colours(255, 220, 90));
  pack[7] = palette_encode(text_colours(190, 190, 200));
  return rs2_encode(pack, out, error, 4);
}

}  // namespace

bool demo_widget_files(std::map<std::string, std::vector<uint8_t>>& files, std::string& error) {
  return menu_pack(files["menu.dat"], error) && message_box_pack(files["msgb.dat"], error);
}
