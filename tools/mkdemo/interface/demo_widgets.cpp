// The demo's menu and message box packs, drawn from a few shapes.
#include "tools/mkdemo/interface/demo_widgets.h"

#include <array>
#include <string>

#include "engine/files/rs2_writer.h"
#include "engine/pictures/palette_writer.h"
#include "tools/mkdemo/pictures/demo_font.h"
#include "tools/mkdemo/pictures/demo_pictures.h"
#include "tools/rle/rle_codec.h"

namespace {

// Paints the widgets' pictures as palette indices, lays out their rectangles and packs both, with
// palettes and fonts, into three RS2 files. A picture goes from a canvas through the RLE encoder
// into a numbered record, and a page's rectangles go through a table into little-endian 32-bit
// words. Record and rectangle numbers are fixed positions, so moving one changes what a reader of
// the pack finds there. Each pack builder fills its records first, checks pictures for an empty
// encoding and only then encodes the whole pack.
struct CANVAS {
  int width, height;
  std::vector<uint8_t> index;
  CANVAS(int w, int h, uint8_t fill) : width(w), height(h), index(size_t(w) * size_t(h), fill) {}
  // Clips to the canvas: a pixel outside is dropped, so shapes may overhang the edges.
  void put(int x, int y, uint8_t c) {
    if (x >= 0 && y >= 0 && x < width && y < height) index[size_t(y) * size_t(width) + size_t(x)] = c;
  }
  // Both corners are inclusive; if x1 < x0 or y1 < y0 nothing is drawn.
  void fill(int x0, int y0, int x1, int y1, uint8_t c) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) put(x, y, c);
  }
  // A raised frame: light on the top and left, dark on the bottom and right.
  void frame(int x0, int y0, int x1, int y1, int thickness, uint8_t light, uint8_t dark) {
    // Each pass draws a ring one pixel further in. The dark sides come last, so the top right and
    // bottom left corners end up dark. Swapping light and dark makes the frame look sunk.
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

// A 256-entry palette in which only entry 1 has a colour and the rest are 0. The same font record
// can thus be shown in several colours by changing the palette alone.
std::vector<uint16_t> text_colours(int r, int g, int b) {
  std::vector<uint16_t> c(256, 0);
  c[1] = rgb565(r, g, b);
  return c;
}

// Appends low byte first. The cast to unsigned keeps the shifts well defined for negatives, so -1
// becomes four 0xFF bytes.
void put_i32(std::vector<uint8_t>& out, int32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

// An arrow button of 16 x 16 pointing up or down; pressed looks sunk.
std::vector<uint8_t> arrow_button(bool up, bool pressed) {
  CANVAS c(16, 16, FACE);
  c.frame(0, 0, 15, 15, 1, pressed ? DARK : LIGHT, pressed ? LIGHT : DARK);
  // The arrow widens from 2 to 10 pixels over five rows. Pointing up, its tip is at y = 5 and its
  // base at y = 9; pointing down, the rows run from 10 up to 6. Pressed moves it one pixel right
  // and down, still inside the frame.
  for (int row = 0; row < 5; ++row) {
    const int y = up ? 5 + row : 10 - row;
    c.fill(7 - row + (pressed ? 1 : 0), y + (pressed ? 1 : 0), 8 + row + (pressed ? 1 : 0), y + (pressed ? 1 : 0),
           DEMO_GREY + 14);
  }
  return c.encode();
}

// The in-game menu's records of menu.dat: a 480 x 352 panel whose frame slides inside
// the layout's entry 2, and the pages' rectangle tables.
constexpr int MENU_W = 480, MENU_H = 352;
// Left, top, right, bottom, all inclusive: {16, 16, 463, 335}, an area of 448 x 320.
constexpr int32_t FRAME_AREA[4] = {16, 16, MENU_W - 17, MENU_H - 17};

// A page's rectangle table, where an entry's index is its meaning to the reader. Entries hold
// inclusive corners, not sizes.
struct RECTS {
  std::vector<std::array<int32_t, 4>> r;
  // Every entry starts as a 16 x 16 square at (24, 24), so places a page does not set still hold a
  // valid rectangle. Entry 2 is written without a bounds check, so n must be at least 3.
  explicit RECTS(size_t n) : r(n, {24, 24, 39, 39}) { r[2] = {FRAME_AREA[0], FRAME_AREA[1], FRAME_AREA[2], FRAME_AREA[3]}; }
  // Turns a size into inclusive corners: (140, 300, 200, 26) is stored as {140, 300, 339, 325}. An
  // index past the table throws, so the table's size must cover the highest place used.
  void set(size_t i, int32_t x, int32_t y, int32_t w, int32_t h) { r.at(i) = {x, y, x + w - 1, y + h - 1}; }
  // A list at place i with its rows below it at i + 1 ...
  void list(size_t i, int32_t x, int32_t y, int32_t w, int32_t rows, int32_t row_h) {
    set(i, x, y, w, rows * row_h);
    // Takes rows + 1 places in all. With i = 10 and 7 rows, the rows land in 11 to 17, so the next
    // free place is 18.
    for (int32_t k = 0; k < rows; ++k) set(i + 1 + size_t(k), x, y + k * row_h, w, row_h);
  }
  std::vector<uint8_t> encode() const {
    std::vector<uint8_t> out;
    for (const auto& e : r)
      for (int32_t v : e) put_i32(out, v);
    return out;
  }
};

constexpr int32_t BUTTON_W = 200, BUTTON_H = 26, BACK_Y = 300;

RECTS main_page() {
  RECTS t(11);
  // Top to bottom order on the screen, not index order: entry 10 stands second, at y = 72, between
  // entries 3 and 4.
  const size_t order[] = {3, 10, 4, 5, 6, 7, 8, 9};
  for (int k = 0; k < 8; ++k) t.set(order[k], 140, 40 + 32 * k, BUTTON_W, BUTTON_H);
  return t;
}
RECTS sound_page() {
  RECTS t(24);
  t.set(3, 140, BACK_Y, BUTTON_W, BUTTON_H);
  t.set(4, 40, 40, 16, 16);
  t.set(5, 40, 68, 16, 16);
  t.set(18, 64, 36, 200, 24);
  t.set(19, 64, 64, 200, 24);
  for (int k = 0; k < 3; ++k) {
    t.set(size_t(6 + k), 220, 100 + 32 * k, 220, 24);
    t.set(size_t(20 + k), 40, 100 + 32 * k, 170, 24);
  }
  t.list(10, 40, 200, 360, 7, 13);
  // 91 is the list's height, 7 rows of 13, so the strip beside it ends level with the last row.
  t.set(23, 408, 200, 16, 91);
  return t;
}
RECTS game_page() {
  // The highest place used is 66, hence 67 entries; the gap between 34 and 64 keeps the
  // constructor's default.
  RECTS t(67);
  t.set(3, 140, BACK_Y, BUTTON_W, BUTTON_H);
  for (int k = 0; k < 3; ++k) {
    t.set(size_t(32 + k), 40, 60 + 48 * k, 170, 24);
    t.set(size_t(64 + k), 220, 60 + 48 * k, 220, 24);
  }
  return t;
}
RECTS display_page() {
  RECTS t(10);
  t.set(3, 140, BACK_Y, BUTTON_W, BUTTON_H);
  for (int k = 0; k < 3; ++k) {
    // Left and right parts of a line are neighbours here: 4 and 5, 6 and 7, 8 and 9.
    t.set(size_t(4 + 2 * k), 40, 60 + 48 * k, 170, 24);
    t.set(size_t(5 + 2 * k), 220, 60 + 48 * k, 220, 24);
  }
  return t;
}
RECTS quit_page() {
  RECTS t(7);
  for (int k = 0; k < 4; ++k) t.set(size_t(3 + k), 140, 60 + 48 * k, BUTTON_W, BUTTON_H);
  return t;
}
// Pages 6 and 7 share it.
RECTS save_page() {
  RECTS t(19);
  t.set(3, 40, BACK_Y, 128, BUTTON_H);
  t.set(4, 176, BACK_Y, 128, BUTTON_H);
  t.set(5, 312, BACK_Y, 128, BUTTON_H);
  // Takes places 11 to 18, the table's last. Its 7 rows of 24 make 168, the height given to entry
  // 6 beside it.
  t.list(11, 40, 40, 368, 7, 24);
  t.set(6, 416, 40, 16, 168);
  t.set(9, 40, 216, 32, 16);
  t.set(10, 80, 240, 328, 24);
  return t;
}
RECTS briefing_page() {
  RECTS t(17);
  t.set(3, 140, BACK_Y, BUTTON_W, BUTTON_H);
  // Takes places 7 to 16; 9 rows of 26 make the 234 given to entry 4.
  t.list(7, 40, 36, 368, 9, 26);
  t.set(4, 416, 36, 16, 234);
  return t;
}

// A plain box whose dx and dy travel inside the encoded picture, so an edge piece can carry its
// own place in the panel.
std::vector<uint8_t> sprite(int w, int h, uint8_t fill, int dx = 0, int dy = 0, bool framed = false) {
  CANVAS c(w, h, fill);
  if (framed) c.frame(0, 0, w - 1, h - 1, 2, LIGHT, DARK);
  RleImage image;
  image.width = w;
  image.height = h;
  image.dx = int16_t(dx);
  image.dy = int16_t(dy);
  image.index = c.index;
  image.transparent = -1;
  return rle_encode(image, RLE_TAG_OPAQUE);
}

// A check box: bit 1 of the index enabled, bit 0 ticked.
std::vector<uint8_t> check_picture(int index) {
  CANVAS c(16, 16, index & 2 ? FACE : DEEP);
  // Dark is passed as the light colour, so the box looks sunk.
  c.frame(0, 0, 15, 15, 1, DARK, LIGHT);
  if (index & 1) c.fill(4, 4, 11, 11, DEMO_GREY + 15);
  return c.encode();
}

// Fills records 1 to 24 and 34 to 44 of the caller's pack, which must already hold at least 45.
// Records 25 to 33 belong to menu_pack.
bool game_menu_records(std::vector<std::vector<uint8_t>>& pack, std::string& error) {
  pack[1] = sprite(MENU_W, MENU_H, DEMO_STONE + 3, 0, 0, true);
  pack[2] = sprite(MENU_W, 6, DARK, 0, 0);
  pack[3] = sprite(MENU_W, 6, DARK, 0, MENU_H - 6);
  // The side strips are 340 tall and start at y = 6, so they meet the 6-pixel top and bottom
  // strips without overlapping.
  pack[4] = sprite(6, MENU_H - 12, DARK, 0, 6);
  pack[5] = sprite(6, MENU_H - 12, DARK, MENU_W - 6, 6);
  pack[6] = sprite(MENU_W - 32, MENU_H - 32, DEMO_STONE + 4);
  pack[7] = sprite(8, 8, LIGHT);
  pack[8] = sprite(4, FRAME_AREA[3] - FRAME_AREA[1] + 1, LIGHT);
  pack[9] = sprite(4, FRAME_AREA[3] - FRAME_AREA[1] + 1, DARK);
  pack[10] = sprite(MENU_W, MENU_H, DEMO_STONE + 4, 0, 0, true);
  pack[11] = sprite(MENU_W, MENU_H, DEMO_STONE + 5, 0, 0, true);
  pack[12] = sprite(MENU_W, MENU_H, DEEP);
  // Three pixels tall with dy = -1, so the line is centred on the y it is drawn at.
  pack[13] = sprite(FRAME_AREA[2] - FRAME_AREA[0] + 1, 3, LIGHT, 0, -1);
  pack[14] = sprite(FRAME_AREA[2] - FRAME_AREA[0] + 1, 3, DARK, 0, -1);
  pack[15] = sprite(6, FRAME_AREA[3] - FRAME_AREA[1] + 1, DEMO_GREY + 8);
  if (!demo_font(1, pack[16], error)) return false;
  // Copies the encoded font, so record 16 must be filled first.
  pack[19] = pack[16];
  pack[17] = palette_encode(text_colours(255, 220, 90));
  pack[18] = palette_encode(text_colours(220, 220, 225));
  pack[20] = palette_encode(text_colours(235, 235, 200));
  for (int k = 0; k < 4; ++k) pack[size_t(21 + k)] = check_picture(k);
  for (int k = 0; k < 4; ++k) pack[size_t(34 + k)] = sprite(32, 16, DEMO_GREY + 6 + k, 0, 0, true);
  // Records 38 to 44: pages 3, 2, 4, 1, 5, 6 (and 7), 8.
  const RECTS tables[] = {game_page(), sound_page(), display_page(), main_page(), quit_page(), save_page(),
                          briefing_page()};
  for (size_t k = 0; k < 7; ++k) pack[38 + k] = tables[k].encode();
  // The gap at 25 to 33 is left out because menu_pack checks those itself, after this returns.
  for (size_t i = 1; i <= 37; ++i)
    if (pack[i].empty() && (i < 25 || i > 33)) {
      error = "a menu record does not encode: " + std::to_string(i);
      return false;
    }
  return true;
}

// pdrop.dat: 0 palette, 1 the name font, 2 the rows' rectangles (name 16 i + 1, toggle
// of voter j 16 i + 3 + j), 3 the panel, 4 to 7 its frame, 8 the toggles' palette and 9
// to 12 their pictures.
constexpr int DROP_W = 448, DROP_H = 320;
bool player_drop_pack(std::vector<uint8_t>& out, std::string& error) {
  std::vector<std::vector<uint8_t>> pack(13);
  std::vector<uint16_t> palette = demo_game_palette();
  palette[0] = 0;
  pack[0] = palette_encode(palette);
  if (!demo_font(1, pack[1], error)) return false;
  // Sixteen places for each of 12 rows. For row 1, voter 2 the toggle is entry 21, at {240, 50,
  // 255, 65}.
  RECTS rects(16 * 12);
  // Replaces the menu's frame area, which the constructor put here, with an empty rectangle: with
  // inclusive corners, a right edge of -1 gives width 0. The rows' loop does not touch entry 2.
  rects.r[2] = {0, 0, -1, -1};
  for (int i = 0; i < 12; ++i) {
    const int32_t y = 24 + 24 * i;
    rects.set(size_t(16 * i + 1), 16, y, 176, 20);
    for (int j = 0; j < 12; ++j) rects.set(size_t(16 * i + 3 + j), 200 + 20 * j, y + 2, 16, 16);
  }
  pack[2] = rects.encode();
  pack[3] = sprite(DROP_W, DROP_H, DEMO_STONE + 3, 0, 0, true);
  pack[4] = sprite(DROP_W, 4, DARK, 0, 0);
  pack[5] = sprite(DROP_W, 4, DARK, 0, DROP_H - 4);
  pack[6] = sprite(4, DROP_H - 8, DARK, 0, 4);
  pack[7] = sprite(4, DROP_H - 8, DARK, DROP_W - 4, 4);
  pack[8] = pack[0];
  for (int k = 0; k < 4; ++k) pack[size_t(9 + k)] = check_picture(k);
  for (size_t i = 3; i < 13; ++i)
    if (pack[i].empty()) {
      error = "a player-drop picture does not encode";
      return false;
    }
  return rs2_encode(pack, out, error, 4);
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
  // Marks every 20 pixels, from x = 0 to 500, below the groove on rows 7 and 8.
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
  // The font comes first, and a failure there skips the menu records. Both get the same error
  // string, so the first failure is the one left in it.
  if (!demo_font(1, pack[45], error) || !game_menu_records(pack, error)) return false;
  pack[46] = palette_encode(text_colours(255, 220, 90));
  pack[47] = palette_encode(text_colours(200, 200, 205));
  for (size_t i = 25; i <= 33; ++i)
    if (pack[i].empty()) {
      error = "a menu picture does not encode";
      return false;
    }
  return rs2_encode(pack, out, error, 4);
}

// The single button is 96 wide and centred, (320 - 96) / 2 = 112. The pair is as wide, with 40
// pixels outside each and 48 between them.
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

// Stops at the first pack that fails, leaving its error; the later packs are then not built.
// Naming a file in the map creates its entry, so a failed pack's entry exists, and callers must go
// by the result.
bool demo_widget_files(std::map<std::string, std::vector<uint8_t>>& files, std::string& error) {
  return menu_pack(files["menu.dat"], error) && message_box_pack(files["msgb.dat"], error) &&
         player_drop_pack(files["pdrop.dat"], error);
}
