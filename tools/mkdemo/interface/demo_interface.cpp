// The demo's interface data.
#include "tools/mkdemo/interface/demo_interface.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "engine/pictures/font_writer.h"
#include "engine/pictures/palette_writer.h"
#include "tools/mkdemo/pictures/demo_font.h"
#include "tools/mkdemo/pictures/demo_pictures.h"
#include "tools/rle/rle_codec.h"
#include "world/descriptions/desc_list_writer.h"

namespace {

// Draws the panel, hint line, buttons, cursors, order markers and minimap pings as small indexed
// images and run-length encodes them. demo_interface_records puts the panel's pictures into
// numbered records of a pack, sizing each button from the same rectangle table that it stores.
// demo_interface_files packs lists of frames into .ani files, pairs them with .col palettes, and
// writes the descriptions that name them and the lists that name the descriptions. Index 0 is the
// clear one wherever a picture has clear parts, so the palettes made here set colours from index 1
// up. An empty encoding counts as a failure where it is tested.
typedef std::map<std::string, std::vector<uint8_t>> FILES;

std::vector<uint8_t> bytes_of(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Lowest byte first, whatever the byte order of the host.
void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void put_i32(std::vector<uint8_t>& out, int32_t v) { put_u32(out, uint32_t(v)); }

// The bottom panel: at the lower left of the screen, whole cells.
constexpr int PANEL_W = DEMO_PANEL_W, PANEL_H = DEMO_PANEL_H;
static_assert(DEMO_PANEL_FILL == DEMO_STONE + 5, "the panel's background colour");

// Rectangles of the panel (panel pixels): 1 menu, 2 spy, 3 to 6 plane kinds, 7 and 8 the
// hold toggles, 9 spare, 10 the minimap's place, 32 to 40 the order grid in rows.
std::vector<std::array<int32_t, 4>> panel_rects() {
  // Entries not set below, such as 11 to 31, stay empty rectangles but keep their place, since a
  // rectangle is found by its index. Right and bottom edges are inclusive.
  std::vector<std::array<int32_t, 4>> r(41, {0, 0, 0, 0});
  r[0] = {0, 0, PANEL_W - 1, PANEL_H - 1};
  r[1] = {704, 8, 783, 31};
  r[2] = {328, 8, 367, 25};
  for (int k = 0; k < 4; ++k) r[3 + size_t(k)] = {280, 6 + 22 * k, 319, 23 + 22 * k};
  r[7] = {216, 16, 263, 35};
  r[8] = {216, 48, 263, 67};
  r[9] = {704, 40, 783, 63};
  r[10] = {DEMO_MINIMAP_X, 4, 199, 91};   // its x: the minimap's top corner, cell (0, 0)
  for (int i = 0; i < 9; ++i) {
    // Cells are 48 by 27 pixels at steps of 52 and 29, which leaves gaps of 4 and 2. Cell 4, in
    // the middle, is {452, 35, 499, 61}.
    const int32_t x = 400 + 52 * (i % 3), y = 6 + 29 * (i / 3);
    r[32 + size_t(i)] = {x, y, x + 47, y + 26};
  }
  return r;
}

// The button pictures 17 to 84: the rectangle each is drawn for and its word; two looks
// per button (up, down), three for the hold toggles (all, some, none).
struct BUTTON {
  uint32_t first;
  int looks;
  uint32_t rect;
  const char* word;
};
// The runs of pictures must follow each other without a gap, because demo_interface_records fails
// on an empty record between 17 and 84: HOLD has three looks from 29, so CEASE starts at 32.
// Several buttons share a rectangle, such as "1" and MOVE in 32. The AIR buttons take rectangles
// 4, 6, 5 and 3, so the order of the records is not that on the screen.
constexpr BUTTON kButtons[] = {
    {17, 2, 1, "MENU"}, {19, 2, 2, "SPY"},  {21, 2, 4, "AIR1"}, {23, 2, 6, "AIR2"}, {25, 2, 5, "AIR3"},
    {27, 2, 3, "AIR4"}, {29, 3, 7, "HOLD"}, {32, 3, 8, "CEASE"}, {35, 2, 39, "SEND"}, {37, 2, 40, "BACK"},
    {39, 2, 37, "UNDO"}, {41, 2, 32, "1"},   {43, 2, 33, "2"},   {45, 2, 34, "3"},   {47, 2, 35, "4"},
    {49, 2, 36, "5"},   {51, 2, 32, "MOVE"}, {53, 2, 33, "ATK"}, {55, 2, 34, "AMOVE"}, {57, 2, 37, "FIRE"},
    {59, 2, 36, "OUT"}, {61, 2, 40, "STOP"}, {63, 2, 38, "COVER"}, {65, 2, 39, "SCAT"}, {67, 2, 35, "BLD1"},
    {69, 2, 36, "BLD2"}, {71, 2, 37, "BLD3"}, {73, 2, 33, "SERVE"}, {75, 2, 38, "BRIDGE"}, {77, 2, 35, "MINE"},
    {79, 2, 36, "CLEAR"}, {81, 2, 35, "TURN"}, {83, 2, 38, "HOOK"},
};

// A framed button with a word in it; look 1 is pressed, look 2 a toggle partly on.
std::vector<uint8_t> button_picture(int width, int height, int look, const char* word) {
  RleImage image;
  image.width = width;
  image.height = height;
  image.index.assign(size_t(width) * height, 0);
  const uint8_t fill = look == 1 ? DEMO_STONE + 4 : look == 2 ? DEMO_STONE + 10 : DEMO_STONE + 7;
  // A pressed button swaps the bright and dark edges, which makes it look sunk; its word also
  // moves one pixel right and down.
  const uint8_t light = look == 1 ? DEMO_GREY + 4 : DEMO_GREY + 15, dark = look == 1 ? DEMO_GREY + 15 : DEMO_GREY + 2;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t c = fill;
      if (x < 2 || y < 2) c = light;
      // Tested last, so the dark edge wins in the two corners where both edges meet.
      if (x >= width - 2 || y >= height - 2) c = dark;
      image.index[size_t(y) * width + x] = c;
    }
  const int shift = look == 1 ? 1 : 0;
  // A glyph is 5 pixels wide and takes a step of 6, so n letters cover 6n - 1 pixels. MENU covers
  // 23 of its button's 80 and starts at (80 - 24 + 1) / 2 = 28.
  const int length = int(std::strlen(word)), left = (width - 6 * length + 1) / 2, top = (height - 7) / 2;
  for (int k = 0; word[k]; ++k) {
    const uint8_t* rows = demo_glyph_rows(uint8_t(word[k]));
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 5; ++x) {
        const int px = left + k * 6 + x + shift, py = top + y + shift;
        // Bit 0x10 is the glyph's left column. Pixels beyond the sides or the bottom are dropped;
        // there is no test at the top, so a button must be at least as tall as a glyph.
        if ((rows[y] & (0x10 >> x)) && px >= 0 && px < width && py < height)
          image.index[size_t(py) * width + px] = DEMO_GREY + 15;
      }
  }
  image.transparent = -1;
  return rle_encode(image, RLE_TAG_OPAQUE);
}

// The panel's background: a stone plate with a darker well around the minimap.
std::vector<uint8_t> panel_picture() {
  RleImage image;
  image.width = PANEL_W;
  image.height = PANEL_H;
  image.index.assign(size_t(PANEL_W) * PANEL_H, DEMO_PANEL_FILL);
  for (int y = 0; y < PANEL_H; ++y)
    for (int x = 0; x < PANEL_W; ++x) {
      uint8_t& c = image.index[size_t(y) * PANEL_W + x];
      // The bright edge is tested first and wins in the shared corners. The well covers columns 8
      // to 199 and rows 4 to 91, the same rows and right edge as rectangle 10, so the two must be
      // moved together.
      if (y < 3 || x < 3) c = DEMO_GREY + 12;
      else if (y >= PANEL_H - 3 || x >= PANEL_W - 3) c = DEMO_GREY + 3;
      else if (x >= 8 && x < 200 && y >= 4 && y < 92) c = DEMO_STONE + 1;
    }
  image.transparent = -1;
  return rle_encode(image, RLE_TAG_OPAQUE);
}

// The two decorations above the panel: a bright rim along its top and a rivet in each
// upper corner.
std::vector<uint8_t> decoration(int which) {
  RleImage image;
  if (which == 0) {
    image.width = PANEL_W;
    image.height = 2;
    image.index.assign(size_t(PANEL_W) * 2, DEMO_GREY + 15);
  } else {
    image.width = PANEL_W;
    image.height = 8;
    image.index.assign(size_t(PANEL_W) * 8, 0);
    // Each rivet is 4 by 4 pixels, and the rest of the strip stays clear.
    for (int y = 3; y < 7; ++y)
      for (int x : {4, 5, 6, 7, PANEL_W - 8, PANEL_W - 7, PANEL_W - 6, PANEL_W - 5})
        image.index[size_t(y) * PANEL_W + x] = DEMO_GREY + 8;
  }
  image.transparent = which == 0 ? -1 : 0;
  return rle_encode(image, which == 0 ? RLE_TAG_OPAQUE : RLE_TAG_OPAQUE);
}

// The hint line's records, in its own pixels: 4 the rectangle table (1 the text, 3 + 2i
// and 4 + 2i bar i's frame and fill), 5 its background, 6 a rim along its top, 7 to 10 the
// bar frames. The pictures' x offset places the line: its right edge is 639 plus it.
std::vector<std::array<int32_t, 4>> hint_rects() {
  // The last bar's fill is entry 4 + 2 * 3 = 10, hence 11 entries; 0 and 2 stay empty.
  std::vector<std::array<int32_t, 4>> r(11, {0, 0, 0, 0});
  r[1] = {4, 2, DEMO_HINT_W - 5, 9};
  for (int i = 0; i < 4; ++i) {
    const int32_t x = 4 + 54 * i;
    // A frame is 50 by 5 pixels, the size bar_frame draws, and its fill lies one pixel inside at
    // 48 by 3. Bar 0 has the frame {4, 13, 53, 17}.
    r[3 + 2 * size_t(i)] = {x, 13, x + 49, 17};
    r[4 + 2 * size_t(i)] = {x + 1, 14, x + 48, 16};
  }
  return r;
}

std::vector<uint8_t> hint_picture(int height, uint8_t fill, uint8_t rim) {
  RleImage image;
  image.width = DEMO_HINT_W;
  image.height = height;
  // Moves the picture so that its right edge lands on DEMO_HINT_RIGHT; a value of 639 would need
  // no offset.
  image.dx = int16_t(DEMO_HINT_RIGHT - 639);
  image.index.assign(size_t(DEMO_HINT_W) * size_t(height), fill);
  // Only the first row gets the rim colour, so a picture of height 1 is all rim.
  for (int x = 0; x < DEMO_HINT_W; ++x) image.index[size_t(x)] = rim;
  image.transparent = -1;
  return rle_encode(image, RLE_TAG_OPAQUE);
}

// A bar's frame: a dark outline, clear inside.
std::vector<uint8_t> bar_frame() {
  RleImage image;
  image.width = 50;
  image.height = 5;
  image.index.assign(250, 0);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 50; ++x)
      if (y == 0 || y == 4 || x == 0 || x == 49) image.index[size_t(y) * 50 + x] = DEMO_GREY + 3;
  image.transparent = 0;
  return rle_encode(image, RLE_TAG_OPAQUE);
}

// The cursors' colours: 1 outline, 2 to 9 a ramp from yellow to white.
std::vector<uint16_t> cursor_colours() {
  std::vector<uint16_t> c(256, 0);
  c[1] = rgb565(16, 16, 16);
  // From (255, 200, 40) at index 2 to (255, 249, 250) at index 9. Cursor frames pick one of these
  // eight by adding a shade of 0 to 7 to 2.
  for (int i = 0; i < 8; ++i) c[2 + i] = rgb565(255, 200 + i * 7, 40 + i * 30);
  return c;
}

// One animation frame before encoding: width * height palette indices row by row, with 0 for
// clear. dx and dy place its top left corner relative to the hot spot, so a centred frame of 25
// pixels has -12.
struct FRAME {
  int width, height, dx, dy;
  std::vector<uint8_t> index;
};

// An arrow with its tip at the hot spot; shade picks the fill colour.
FRAME arrow(int shade, bool hand) {
  FRAME f{20, 28, 0, 0, std::vector<uint8_t>(20 * 28, 0)};
  for (int y = 0; y < 28; ++y)
    for (int x = 0; x < 20; ++x) {
      // The head widens by two pixels for every three rows, to column 12 in row 19; below it the
      // stem takes columns 5 to 8.
      const bool body = y < 20 ? x <= y * 2 / 3 : (x >= 5 && x <= 8 && y < 27);
      const bool edge = body && (x == 0 || (y < 20 && x == y * 2 / 3) || y == 19 || y == 26 || x == 5 || x == 8);
      // The hand variant runs through the ramp backwards: shade 0 gives index 9 instead of 2, so
      // it darkens over the frames in which the plain arrow brightens.
      if (body) f.index[size_t(y) * 20 + x] = edge ? 1 : uint8_t(2 + (hand ? 7 - shade : shade));
    }
  return f;
}

// An arrow pointing in direction d (0 towards +x, then in eighths of a turn towards +y).
FRAME scroll_arrow(int d, int shade) {
  FRAME f{25, 25, -12, -12, std::vector<uint8_t>(25 * 25, 0)};
  const double pi = 3.14159265358979, a = d * pi / 4;
  const double cx = std::cos(a), sy = std::sin(a);
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 25; ++x) {
      // Turns the pixel into the arrow's own axes, u along it and v across it. Testing every pixel
      // this way leaves no holes, as turning a drawn arrow could. For d = 2, u is y - 12, so the
      // tip points down the screen.
      const double u = (x - 12) * cx + (y - 12) * sy, v = -(x - 12) * sy + (y - 12) * cx;
      // The head is 8.8 pixels to either side at its base and narrows to nothing at u = 11.
      const bool head = u >= 0 && u <= 11 && std::abs(v) <= (11 - u) * 0.8;
      const bool shaft = u < 0 && u >= -10 && std::abs(v) <= 2.5;
      if (head || shaft) f.index[size_t(y) * 25 + x] = uint8_t(2 + shade);
    }
  return f;
}

// A cross-hair for every other kind.
FRAME cross(int shade) {
  FRAME f{21, 21, -10, -10, std::vector<uint8_t>(21 * 21, 0)};
  // Pixels 8 to 12 are left out, so the point under the cursor stays visible.
  for (int i = 0; i < 21; ++i)
    if (i < 8 || i > 12) {
      f.index[size_t(10) * 21 + i] = uint8_t(2 + shade);
      f.index[size_t(i) * 21 + 10] = uint8_t(2 + shade);
    }
  // Drawn after the arms, so the dark bars replace the arm's pixels in rows 7 and 13.
  for (int i = 7; i <= 13; ++i) f.index[size_t(7) * 21 + i] = f.index[size_t(13) * 21 + i] = 1;
  return f;
}

bool ani_file(const std::vector<FRAME>& frames, std::vector<uint8_t>& out, std::string& error) {
  // All frames are encoded before anything is written, because the offset table needs their sizes;
  // a frame that fails leaves out untouched.
  std::vector<std::vector<uint8_t>> coded;
  for (const FRAME& f : frames) {
    RleImage image;
    image.width = f.width;
    image.height = f.height;
    image.dx = int16_t(f.dx);
    image.dy = int16_t(f.dy);
    image.index = f.index;
    image.transparent = 0;
    coded.push_back(rle_encode(image, RLE_TAG_OPAQUE));
    if (coded.back().empty()) {
      error = "cursor frame does not encode";
      return false;
    }
  }
  out.clear();
  put_u32(out, 0xB5000000u);   // colour format 0
  put_u32(out, uint32_t(coded.size()));
  // Offsets count from the start of the file, past two words and one word per frame. With two
  // frames the first begins at byte 16 and the second at 16 plus the size of the first.
  uint32_t offset = 8 + 4 * uint32_t(coded.size());
  for (const auto& c : coded) {
    put_u32(out, offset);
    offset += uint32_t(c.size());
  }
  for (const auto& c : coded) out.insert(out.end(), c.begin(), c.end());
  return true;
}

// The order markers: variant 0 (moves, turns, building) a green ring closing in on the
// point, variant 1 (attacks on a point) a red cross; flattened to lie on the ground.
std::vector<uint16_t> marker_colours(bool attack) {
  std::vector<uint16_t> c(256, 0);
  c[1] = rgb565(16, 16, 16);
  for (int i = 0; i < 4; ++i) c[2 + i] = attack ? rgb565(255, 40 + i * 40, 30) : rgb565(40 + i * 40, 230, 60);
  return c;
}

FRAME order_mark(bool attack, int step) {
  FRAME f{33, 17, -16, -8, std::vector<uint8_t>(33 * 17, 0)};
  // Steps 0 to 3 give radii of 15, 12, 9 and 6, which closes the mark in on its point.
  const double r = 15.0 - step * 3.0;
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 33; ++x) {
      // Doubling the vertical distance flattens the shape to half its width: the ring of radius 15
      // reaches only about 7 rows up and down.
      const double u = x - 16, v = (y - 8) * 2.0;
      bool on = false;
      if (attack) on = (std::abs(std::abs(u) - std::abs(v)) < 2.0) && std::abs(u) <= r;
      else on = std::abs(std::sqrt(u * u + v * v) - r) < 1.5;
      // Each step has its own index, so the mark also changes its shade as it shrinks.
      // marker_colours must have a colour for every step.
      if (on) f.index[size_t(y) * 33 + x] = uint8_t(2 + step);
    }
  return f;
}

// The minimap's pings, one animation a kind (0 messages, 1 the under-attack alert, 2
// spare): a ring that widens and fades, on a flat diamond as the minimap shows cells.
std::vector<uint16_t> ping_colours(int kind) {
  static const int rgb[3][3] = {{255, 230, 60}, {255, 50, 40}, {80, 220, 255}};
  std::vector<uint16_t> c(256, 0);
  for (int i = 0; i < 8; ++i) {
    // Brightness falls from 255 for the first step to 101 for the eighth. ping_frame draws step n
    // in index 2 + n, so the fading lies in the palette alone and all kinds can share the same
    // frames.
    const int k = 255 - i * 22;
    c[2 + size_t(i)] = rgb565(rgb[kind][0] * k / 255, rgb[kind][1] * k / 255, rgb[kind][2] * k / 255);
  }
  return c;
}

FRAME ping_frame(int step) {
  FRAME f{25, 13, -12, -6, std::vector<uint8_t>(25 * 13, 0)};
  // The radius grows from 2 to 11.8 over eight steps, which just fits the 12 pixels on either side
  // of the centre.
  const double r = 2.0 + step * 1.4;
  for (int y = 0; y < 13; ++y)
    for (int x = 0; x < 25; ++x) {
      const double u = x - 12, v = (y - 6) * 2.0;
      if (std::abs(std::sqrt(u * u + v * v) - r) < 1.0) f.index[size_t(y) * 25 + x] = uint8_t(2 + step);
    }
  return f;
}

// The cursor kinds of the field and the modes, each with the animation of its variants:
// the field's (none, own, ally, enemy), an order's (no, must approach, possible), the
// building orders' (three kinds, each no or possible), the aviation points' (a way point,
// then the four plane kinds).
const struct {
  const char* kind;
  // Must be a name that demo_interface_files describes and puts in the animat list.
  const char* animation;
} kCursorKinds[] = {{"field", "cur_field"},    {"gaubfire", "cur_order"}, {"katyafire", "cur_order"},
                    {"attackunit", "cur_order"}, {"pickup", "cur_order"},   {"pricep", "cur_order"},
                    {"goin", "cur_order"},     {"reload", "cur_order"},   {"move", "cur_order"},
                    {"attackpoint", "cur_order"}, {"unload", "cur_order"}, {"amove", "cur_order"},
                    {"rotate", "cur_order"},   {"avia", "cur_avia"},      {"build", "cur_build"},
                    {"giveunits", "cur_order"}};
// The cross-hairs' colours: white, green, yellow, red, blue, orange.
constexpr uint8_t kCrossColours[6][3] = {{255, 255, 255}, {60, 230, 60}, {250, 220, 40},
                                         {240, 50, 40},   {70, 120, 250}, {250, 150, 40}};
std::vector<uint16_t> cross_colours(int c) {
  std::vector<uint16_t> out(256, 0);
  out[1] = rgb565(16, 16, 16);
  // Runs from 8/15 of the colour to all of it. The cross-hair's two frames use the first and last
  // of these, so it pulses between about half and full brightness.
  for (int i = 0; i < 8; ++i)
    out[2 + i] = rgb565(kCrossColours[c][0] * (8 + i) / 15, kCrossColours[c][1] * (8 + i) / 15,
                        kCrossColours[c][2] * (8 + i) / 15);
  return out;
}
const struct {
  const char* name;
  // Indices into kCrossColours; the place in the list is the variant's number. An order's {3, 2,
  // 1} is thus red for no, yellow for must approach and green for possible.
  std::vector<int> crosses;
} kVariantAnimations[] = {{"cur_field", {0, 1, 2, 3}},
                          {"cur_order", {3, 2, 1}},
                          {"cur_build", {3, 1, 3, 1, 3, 1}},
                          {"cur_avia", {4, 5, 5, 5, 5}}};

// The group digits 0 to 9, three by five pixels, in glyph index 1.
constexpr uint8_t kDigits[10][5] = {{7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 3, 1, 7}, {5, 5, 7, 1, 1},
                                    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}};

bool digit_font(std::vector<uint8_t>& out, std::string& error) {
  // Glyphs are found by character code, so the digits go to '0' and up and the other slots stay
  // empty.
  std::vector<std::vector<uint8_t>> glyphs(256);
  for (int d = 0; d < 10; ++d) {
    RleImage image;
    // One column wider than the digit, as a gap to the next one.
    image.width = 4;
    image.height = 5;
    image.index.assign(20, 0);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 3; ++x)
        if (kDigits[d][y] & (4 >> x)) image.index[size_t(y) * 4 + x] = 1;
    glyphs['0' + d] = rle_encode(image, RLE_TAG_OPAQUE);
  }
  return font_encode(glyphs, out, error);
}

}  // namespace

uint16_t demo_player_colour(int player) {
  static const uint16_t colours[13] = {rgb565(40, 90, 230),  rgb565(230, 40, 40),  rgb565(40, 200, 60),
                                       rgb565(230, 210, 40), rgb565(200, 60, 220), rgb565(40, 210, 220),
                                       rgb565(240, 140, 30), rgb565(160, 160, 160), rgb565(120, 70, 30),
                                       rgb565(255, 255, 255), rgb565(90, 40, 160), rgb565(0, 120, 90),
                                       rgb565(60, 60, 60)};
  // A player outside 0 to 12 gets colour 0 instead of a read past the table.
  return player >= 0 && player < 13 ? colours[player] : 0;
}

std::vector<uint16_t> demo_user_colours(const std::vector<uint16_t>& game) {
  std::vector<uint16_t> c = game;
  // Brings the palette to 256 entries first, so that the indices written below exist even if the
  // game's palette is shorter.
  c.resize(256);
  const uint16_t overlay[8] = {rgb565(24, 24, 24),  rgb565(40, 220, 40),  rgb565(240, 220, 40), rgb565(230, 40, 30),
                               rgb565(60, 140, 255), rgb565(120, 200, 255), rgb565(255, 90, 40),  rgb565(250, 250, 250)};
  for (int i = 0; i < 8; ++i) c[1 + size_t(i)] = overlay[i];
  c[63] = rgb565(255, 255, 255);
  // The players' colours take indices 64 to 76.
  for (int p = 0; p < 13; ++p) c[64 + size_t(p)] = demo_player_colour(p);
  return c;
}

bool demo_interface_records(std::vector<std::vector<uint8_t>>& pack, std::string& error) {
  // A larger pack is not cut, and records not filled here, such as 11, 12 and 14 to 16, keep what
  // they hold.
  if (pack.size() < 85) pack.resize(85);
  if (!digit_font(pack[13], error)) return false;
  const std::vector<std::array<int32_t, 4>> rects = panel_rects();
  // put_i32 only appends, so a table left from before would stay in front of the new one and shift
  // every rectangle. The same holds for record 4.
  pack[0].clear();
  for (const auto& r : rects)
    for (int32_t v : r) put_i32(pack[0], v);
  pack[1] = panel_picture();
  pack[2] = decoration(0);
  pack[3] = decoration(1);
  pack[4].clear();
  for (const auto& r : hint_rects())
    for (int32_t v : r) put_i32(pack[4], v);
  pack[5] = hint_picture(DEMO_HINT_H, DEMO_GREY + 90, DEMO_GREY + 40);   // light grey, a darker rim
  pack[6] = hint_picture(1, DEMO_GREY + 111, DEMO_GREY + 111);
  for (size_t i = 7; i <= 10; ++i) pack[i] = bar_frame();
  for (const BUTTON& b : kButtons) {
    // The edges are inclusive, hence the + 1: the menu button from 704 to 783 is 80 pixels wide.
    const auto& r = rects[b.rect];
    for (int look = 0; look < b.looks; ++look)
      pack[b.first + size_t(look)] = button_picture(r[2] - r[0] + 1, r[3] - r[1] + 1, look, b.word);
  }
  // Record 7 stands for 7 to 10, which hold the same picture.
  for (size_t i : {size_t(1), size_t(2), size_t(3), size_t(5), size_t(6), size_t(7)})
    if (pack[i].empty()) {
      error = "panel picture does not encode";
      return false;
    }
  for (size_t i = 17; i <= 84; ++i)
    if (pack[i].empty()) {
      error = "button picture " + std::to_string(i) + " does not encode";
      return false;
    }
  return true;
}

void demo_panel_texts(std::vector<std::string>& texts) {
  static const char* const kHints[] = {
      "Send the planes", "Back to the orders", "Stop", "Repair the bridge", "Lay mines", "Collect mines",
      "Hold position", "Hold fire", "Move", "Attack", "Attack on the way", "Shell a point", "Salvo at a point",
      "Let out", "Serve a unit", "Turn to a point", "Take cover", "Scatter", "Hook up the guns",
      "Build a trench", "Build a barrier", "Lay a pontoon", "Menu", "Map", "Fighters: %i of %i ready, %i more",
      "Bombers: %i of %i ready, %i more", "Spotter: %i of %i ready, %i more", "Paratroops: %i of %i ready, %i more",
      "Planes to send", "Remove the last point", "The spotter's next way point"};
  // The 31 hints fill texts 2 to 32, hence 33 entries. A longer list needs this number raised, or
  // the loop below would write past the end.
  if (texts.size() < 33) texts.resize(33);
  for (size_t i = 0; i < std::size(kHints); ++i) texts[2 + i] = kHints[i];
}

bool demo_interface_files(FILES& files, std::string& error) {
  // Cursor animations: an arrow in two variants, a scroll arrow per direction, a cross-hair.
  std::vector<FRAME> arrow0, arrow1, scroll, crosshair;
  for (int s = 0; s < 4; ++s) {
    arrow0.push_back(arrow(s * 2, false));
    arrow1.push_back(arrow(s * 2, true));
  }
  // Frames are stored direction by direction, two each: direction d has frames 2d and 2d + 1. The
  // 8 in the description of cur_scroll must match the number of directions.
  for (int d = 0; d < 8; ++d)
    for (int s = 0; s < 2; ++s) scroll.push_back(scroll_arrow(d, s * 6));
  for (int s = 0; s < 2; ++s) crosshair.push_back(cross(s * 7));
  const struct {
    const char* name;
    const std::vector<FRAME>* frames;
  } anis[] = {{"cur_arrow0", &arrow0}, {"cur_arrow1", &arrow1}, {"cur_scroll", &scroll}, {"cur_cross", &crosshair}};
  const std::vector<uint8_t> colours = palette_encode(cursor_colours());
  for (const auto& a : anis) {
    if (!ani_file(*a.frames, files[std::string(a.name) + ".ani"], error)) return false;
    files[std::string(a.name) + ".col"] = colours;
  }
  // Lines are in the order of the variants, so the plain arrow must come before the one over
  // buttons.
  files["animat\\cur_arrow"] = bytes_of("- the interface cursor: plain and over buttons\ncur_arrow0 1 0.25\ncur_arrow1 1 0.25\n");
  files["animat\\cur_scroll"] = bytes_of("- edge scrolling: one group per direction\ncur_scroll 8 0.5\n");
  files["animat\\cur_cross"] = bytes_of("- every other cursor kind\ncur_cross 1 0.5\n");
  for (int variant = 0; variant < 2; ++variant) {
    std::vector<FRAME> frames;
    for (int step = 0; step < 4; ++step) frames.push_back(order_mark(variant == 1, step));
    const std::string name = "ordermark" + std::to_string(variant);
    if (!ani_file(frames, files[name + ".ani"], error)) return false;
    files[name + ".col"] = palette_encode(marker_colours(variant == 1));
  }
  files["animat\\ordermark"] = bytes_of("- the order markers: 0 moves, turns and building; 1 attacks\nordermark0 1 0.5\nordermark1 1 0.5\n");
  // Appended to whatever the animat list already names.
  std::string list;
  if (!desc_list_encode("animat", {{"animat", "cur_arrow"}, {"animat", "cur_scroll"}, {"animat", "cur_cross"}, {"animat", "ordermark"}},
                        list,
                        error))
    return false;
  // The reference is used again further down. Adding files to a std::map in between does not
  // invalidate it.
  std::vector<uint8_t>& animat = files["animat\\animat"];
  animat.insert(animat.end(), list.begin(), list.end());

  std::vector<std::pair<std::string, std::string>> variant_list;
  for (int c = 0; c < 6; ++c) {
    const std::string name = "cur_cross" + std::to_string(c);
    // The six cross-hairs share their frames and differ only in colours. cur_cross.ani has to
    // exist by now, as the loop over anis above makes it; otherwise an empty file would be copied.
    files[name + ".ani"] = files["cur_cross.ani"];
    files[name + ".col"] = palette_encode(cross_colours(c));
  }
  for (const auto& a : kVariantAnimations) {
    std::string text = "- the cursor's variants\n";
    for (int c : a.crosses) text += "cur_cross" + std::to_string(c) + " 1 0.5\n";
    files[std::string("animat\\") + a.name] = bytes_of(text);
    variant_list.push_back({"animat", a.name});
  }
  if (!desc_list_encode("animat", variant_list, list, error)) return false;
  animat.insert(animat.end(), list.begin(), list.end());

  std::vector<FRAME> ping;
  // Eight steps, one for each of the colours that ping_colours sets.
  for (int step = 0; step < 8; ++step) ping.push_back(ping_frame(step));
  std::string pings = "- the minimap's pings: messages, the under-attack alert, spare\n";
  for (int kind = 0; kind < 3; ++kind) {
    const std::string name = "ping" + std::to_string(kind);
    if (!ani_file(ping, files[name + ".ani"], error)) return false;
    files[name + ".col"] = palette_encode(ping_colours(kind));
    pings += name + " 1 0.125 1\n";
  }
  files["animat\\miniping"] = bytes_of(pings);
  if (!desc_list_encode("animat", {{"animat", "miniping"}}, list, error)) return false;
  animat.insert(animat.end(), list.begin(), list.end());

  std::string mouse = "- cursor kinds and their animations\nmouse interface cur_arrow\nmouse scroll cur_scroll\n";
  for (const auto& k : kCursorKinds) mouse += std::string("mouse ") + k.kind + " " + k.animation + "\n";
  files["misc\\mouse"] = bytes_of(mouse);
  // Ties together names made elsewhere: click and radio are schemes of the demo's sound bank, and
  // miniping and ordermark are animations described above. Renaming one means changing it here
  // too.
  files["misc\\interface"] = bytes_of(
      "- the interface's sounds and animations\n"
      "clicksound click 0.5\n"
      "sayunderattack russian radio\nsayunderattack german radio\nsayunderattack allied radio\n"
      "saychatmessage russian click\nsaychatmessage german click\nsaychatmessage allied click\n"
      "sayaviation allied none\n"
      "sayplanes_sel russian 0 radio\nsayplanes_sel russian 1 radio\nsayplanes_sel german 0 radio\n"
      "sayplanes_sel german 1 radio\nsayplanes_sel allied 0 radio\nsayplanes_sel allied 1 radio\n"
      "sayplanes_go russian 0 radio\nsayplanes_go russian 1 radio\nsayplanes_go german 0 radio\n"
      "sayplanes_go german 1 radio\nsayplanes_go allied 0 radio\nsayplanes_go allied 1 radio\n"
      "sayplanes_go german 3 none\n"
      "sayspy_nextwp russian radio\nsayspy_nextwp german radio\nsayspy_nextwp allied radio\n"
      "snd_checkgamesound click\nsnd_checkinterfacesound click\nsnd_menuopen click\nsnd_menuclose click\n"
      "miniani miniping\nmapacklevel ordermark\nunderattackinterval 10\n"
      "mapack fl_lay fl_shadow fl_tank fl_gun fl_select fl_smoke\n");
  return true;
}
