// The demo's interface data.
#include "tools/mkdemo/demo_interface.h"

#include <cmath>
#include <cstdlib>

#include "engine/pictures/font_writer.h"
#include "engine/pictures/palette_writer.h"
#include "tools/mkdemo/demo_font.h"
#include "tools/mkdemo/demo_pictures.h"
#include "tools/rle/rle_codec.h"
#include "world/descriptions/desc_list_writer.h"

namespace {

// Draws and encodes the demo's interface pictures and texts in memory, without reading any file.
// demo_interface_records fills numbered records of a pack, and demo_interface_files fills a map
// from file name to bytes. Both draw pictures as palette indices and pass them through rle_encode,
// where an empty result for a button or an animation frame ends the work with an error. Animation
// colours are kept apart in .col files, so each drawing function and its colour table must agree
// on what every index means.
typedef std::map<std::string, std::vector<uint8_t>> FILES;

std::vector<uint8_t> bytes_of(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Appends the value lowest byte first, whatever the byte order of the machine.
void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void put_i32(std::vector<uint8_t>& out, int32_t v) { put_u32(out, uint32_t(v)); }

// Panel rectangles in panel pixels: the panel, then its button.
constexpr int32_t kPanelRects[][4] = {{0, 0, 287, 63}, {200, 16, 263, 47}};
// Must match the second rectangle above, whose edges are inclusive: 263 - 200 + 1 = 64 and 47 - 16
// + 1 = 32.
constexpr int BUTTON_W = 64, BUTTON_H = 32;

// A framed button with a word in it; the look changes with the state.
std::vector<uint8_t> button_picture(int look) {
  RleImage image;
  image.width = BUTTON_W;
  image.height = BUTTON_H;
  image.index.assign(size_t(BUTTON_W) * BUTTON_H, 0);
  const uint8_t fill = look == 1 ? DEMO_STONE + 4 : look == 2 ? DEMO_STONE + 10 : DEMO_STONE + 7;
  // Look 1 trades the light and dark edges, which together with the shifted word makes the button
  // seem pushed in.
  const uint8_t light = look == 1 ? DEMO_GREY + 4 : DEMO_GREY + 15, dark = look == 1 ? DEMO_GREY + 15 : DEMO_GREY + 2;
  for (int y = 0; y < BUTTON_H; ++y)
    for (int x = 0; x < BUTTON_W; ++x) {
      uint8_t c = fill;
      if (x < 2 || y < 2) c = light;
      // Tested after the light edge, so dark wins in the top right and bottom left corners.
      if (x >= BUTTON_W - 2 || y >= BUTTON_H - 2) c = dark;
      image.index[size_t(y) * BUTTON_W + x] = c;
    }
  const char* word = "SHOW";
  // Four letters six pixels apart are 23 pixels wide, so starting at column 20 and row 12 centres
  // them in 64 by 32. Look 1 moves the word one pixel right and down. In a glyph row, bit 0x10 is
  // the leftmost of five pixels.
  const int shift = look == 1 ? 1 : 0;
  for (int k = 0; word[k]; ++k) {
    const uint8_t* rows = demo_glyph_rows(uint8_t(word[k]));
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 5; ++x)
        if (rows[y] & (0x10 >> x)) image.index[size_t(12 + y + shift) * BUTTON_W + 20 + k * 6 + x + shift] = DEMO_GREY + 15;
  }
  // An 8-bit index cannot equal -1, so no colour of the button is treated as transparent.
  image.transparent = -1;
  return rle_encode(image, RLE_TAG_OPAQUE);
}

// The cursors' colours: 1 outline, 2 to 9 a ramp from yellow to white.
std::vector<uint16_t> cursor_colours() {
  std::vector<uint16_t> c(256, 0);
  c[1] = rgb565(16, 16, 16);
  // Runs from (255, 200, 40) at index 2 to (255, 249, 250) at index 9. The drawing functions add a
  // shade of 0 to 7 to 2, so a larger shade would leave the ramp.
  for (int i = 0; i < 8; ++i) c[2 + i] = rgb565(255, 200 + i * 7, 40 + i * 30);
  return c;
}

// One animation picture, stored row by row with width * height indices, where 0 is transparent. dx
// and dy place its top left pixel relative to the hot spot: a 25 by 25 picture with -12, -12 is
// centred on it.
struct FRAME {
  int width, height, dx, dy;
  std::vector<uint8_t> index;
};

// An arrow with its tip at the hot spot; shade picks the fill colour.
FRAME arrow(int shade, bool hand) {
  FRAME f{20, 28, 0, 0, std::vector<uint8_t>(20 * 28, 0)};
  for (int y = 0; y < 28; ++y)
    for (int x = 0; x < 20; ++x) {
      // The head widens by two pixels every three rows, up to columns 0 to 12 in row 19; the stem
      // below takes columns 5 to 8 of rows 20 to 26.
      const bool body = y < 20 ? x <= y * 2 / 3 : (x >= 5 && x <= 8 && y < 27);
      const bool edge = body && (x == 0 || (y < 20 && x == y * 2 / 3) || y == 19 || y == 26 || x == 5 || x == 8);
      // With hand set the ramp runs backwards: shades 0, 2, 4, 6 give indices 9, 7, 5, 3 instead
      // of 2, 4, 6, 8.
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
      // Turns each pixel back into the arrow's own axes, u along it and v across it. Going over
      // the target pixels leaves no holes in a turned shape. For d = 2, u is y - 12, so the tip
      // points towards +y.
      const double u = (x - 12) * cx + (y - 12) * sy, v = -(x - 12) * sy + (y - 12) * cx;
      // The head is 8.8 pixels wide to each side at u = 0 and narrows to a point at u = 11.
      const bool head = u >= 0 && u <= 11 && std::abs(v) <= (11 - u) * 0.8;
      const bool shaft = u < 0 && u >= -10 && std::abs(v) <= 2.5;
      if (head || shaft) f.index[size_t(y) * 25 + x] = uint8_t(2 + shade);
    }
  return f;
}

// A cross-hair for every other kind.
FRAME cross(int shade) {
  FRAME f{21, 21, -10, -10, std::vector<uint8_t>(21 * 21, 0)};
  // Skipping 8 to 12 leaves a gap around the centre pixel 10, so the target stays visible.
  for (int i = 0; i < 21; ++i)
    if (i < 8 || i > 12) {
      f.index[size_t(10) * 21 + i] = uint8_t(2 + shade);
      f.index[size_t(i) * 21 + 10] = uint8_t(2 + shade);
    }
  // Drawn after the arms, so the outline colour replaces the shade where the two strokes cross the
  // vertical arm.
  for (int i = 7; i <= 13; ++i) f.index[size_t(7) * 21 + i] = f.index[size_t(13) * 21 + i] = 1;
  return f;
}

// Writes a marker word, the frame count, one offset per frame counted from the start of the file,
// then the frames. All frames are encoded first because the offsets depend on their sizes, and out
// is left as it was if one fails. With two frames, the first 100 bytes long, the offsets are 16
// and 116.
bool ani_file(const std::vector<FRAME>& frames, std::vector<uint8_t>& out, std::string& error) {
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
  // Four colours for the four steps: order_mark draws step n with index 2 + n, so more steps need
  // more entries here.
  for (int i = 0; i < 4; ++i) c[2 + i] = attack ? rgb565(255, 40 + i * 40, 30) : rgb565(40 + i * 40, 230, 60);
  return c;
}

// The radius shrinks with the step: 15, 12, 9, 6. Doubling the vertical distance makes the shape
// half as high as it is wide, which gives the look of lying on the ground. The ring takes pixels
// within 1.5 of the radius; the cross takes those near the diagonals, cut off at the radius.
FRAME order_mark(bool attack, int step) {
  FRAME f{33, 17, -16, -8, std::vector<uint8_t>(33 * 17, 0)};
  const double r = 15.0 - step * 3.0;
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 33; ++x) {
      const double u = x - 16, v = (y - 8) * 2.0;
      bool on = false;
      if (attack) on = (std::abs(std::abs(u) - std::abs(v)) < 2.0) && std::abs(u) <= r;
      else on = std::abs(std::sqrt(u * u + v * v) - r) < 1.5;
      if (on) f.index[size_t(y) * 33 + x] = uint8_t(2 + step);
    }
  return f;
}

// The group digits 0 to 9, three by five pixels, in glyph index 1.
constexpr uint8_t kDigits[10][5] = {{7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 3, 1, 7}, {5, 5, 7, 1, 1},
                                    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}};

// Only the codes of '0' to '9' get a glyph; the other entries stay empty. The pictures are four
// wide though the digits use three columns, so the last one keeps neighbours apart. In a digit
// row, 4 is the left pixel: 2, 6, 2, 2, 7 draws a 1.
bool digit_font(std::vector<uint8_t>& out, std::string& error) {
  std::vector<std::vector<uint8_t>> glyphs(256);
  for (int d = 0; d < 10; ++d) {
    RleImage image;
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

// The kinds that share the cross-hair; interface and scroll are left out because they get their
// own animations in misc\mouse.
const char* const kOtherKinds[] = {"field", "gaubfire", "katyafire", "attackunit", "pickup", "pricep", "goin",
                                   "reload", "move", "attackpoint", "unload", "amove", "rotate", "avia", "build",
                                   "giveunits"};

}  // namespace

uint16_t demo_player_colour(int player) {
  static const uint16_t colours[13] = {rgb565(40, 90, 230),  rgb565(230, 40, 40),  rgb565(40, 200, 60),
                                       rgb565(230, 210, 40), rgb565(200, 60, 220), rgb565(40, 210, 220),
                                       rgb565(240, 140, 30), rgb565(160, 160, 160), rgb565(120, 70, 30),
                                       rgb565(255, 255, 255), rgb565(90, 40, 160), rgb565(0, 120, 90),
                                       rgb565(60, 60, 60)};
  // A player outside 0 to 12 gets 0, which is black.
  return player >= 0 && player < 13 ? colours[player] : 0;
}

// Works on a copy of the game's palette, padded with 0 or cut to 256 entries. Only 1 to 8, 63 and
// 64 to 76 are replaced; player p has index 64 + p.
std::vector<uint16_t> demo_user_colours(const std::vector<uint16_t>& game) {
  std::vector<uint16_t> c = game;
  c.resize(256);
  const uint16_t overlay[8] = {rgb565(24, 24, 24),  rgb565(40, 220, 40),  rgb565(240, 220, 40), rgb565(230, 40, 30),
                               rgb565(60, 140, 255), rgb565(120, 200, 255), rgb565(255, 90, 40),  rgb565(250, 250, 250)};
  for (int i = 0; i < 8; ++i) c[1 + size_t(i)] = overlay[i];
  c[63] = rgb565(255, 255, 255);
  for (int p = 0; p < 13; ++p) c[64 + size_t(p)] = demo_player_colour(p);
  return c;
}

bool demo_interface_records(std::vector<std::vector<uint8_t>>& pack, std::string& error) {
  // Only ever grows the pack, so records beyond the first 20 are kept.
  if (pack.size() < 20) pack.resize(20);
  if (!digit_font(pack[13], error)) return false;
  // put_i32 appends, so old contents must go first. The two rectangles then make 8 values, 32
  // bytes.
  pack[0].clear();
  for (const auto& r : kPanelRects)
    for (int32_t v : r) put_i32(pack[0], v);
  // Looks 0, 1 and 2 go to records 17, 18 and 19.
  for (int look = 0; look < 3; ++look) {
    pack[17 + size_t(look)] = button_picture(look);
    if (pack[17 + size_t(look)].empty()) {
      error = "button picture does not encode";
      return false;
    }
  }
  return true;
}

bool demo_interface_files(FILES& files, std::string& error) {
  // Cursor animations: an arrow in two variants, a scroll arrow per direction, a cross-hair.
  std::vector<FRAME> arrow0, arrow1, scroll, crosshair;
  for (int s = 0; s < 4; ++s) {
    arrow0.push_back(arrow(s * 2, false));
    arrow1.push_back(arrow(s * 2, true));
  }
  // Direction is the outer loop, so the two frames of a direction lie together: direction d has
  // frames 2d and 2d + 1, which the eight groups named in cur_scroll's text rely on.
  for (int d = 0; d < 8; ++d)
    for (int s = 0; s < 2; ++s) scroll.push_back(scroll_arrow(d, s * 6));
  for (int s = 0; s < 2; ++s) crosshair.push_back(cross(s * 7));
  const struct {
    const char* name;
    const std::vector<FRAME>* frames;
  } anis[] = {{"cur_arrow0", &arrow0}, {"cur_arrow1", &arrow1}, {"cur_scroll", &scroll}, {"cur_cross", &crosshair}};
  const std::vector<uint8_t> colours = palette_encode(cursor_colours());
  for (const auto& a : anis) {
    // The map entry is created before encoding, so a failure can leave an empty file entry behind.
    if (!ani_file(*a.frames, files[std::string(a.name) + ".ani"], error)) return false;
    files[std::string(a.name) + ".col"] = colours;
  }
  files["animat\\cur_arrow"] = bytes_of("- the interface cursor: plain and over buttons\ncur_arrow0 1 0.25\ncur_arrow1 1 0.25\n");
  files["animat\\cur_scroll"] = bytes_of("- edge scrolling: one group per direction\ncur_scroll 8 0.5\n");
  files["animat\\cur_cross"] = bytes_of("- every other cursor kind\ncur_cross 1 0.5\n");
  for (int variant = 0; variant < 2; ++variant) {
    std::vector<FRAME> frames;
    // The variant number chooses shape, colours and file name alike, and must agree with the order
    // of the lines in the ordermark text below.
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
  // The lookup creates the list if it is missing. Since the lines are added at the end, a second
  // call on the same map would list the four animations twice.
  std::vector<uint8_t>& animat = files["animat\\animat"];
  animat.insert(animat.end(), list.begin(), list.end());

  std::string mouse = "- cursor kinds and their animations\nmouse interface cur_arrow\nmouse scroll cur_scroll\n";
  // Adds one line per remaining kind, so a new cursor kind needs only its name in kOtherKinds.
  for (const char* kind : kOtherKinds) mouse += std::string("mouse ") + kind + " cur_cross\n";
  files["misc\\mouse"] = bytes_of(mouse);
  // miniani and mapacklevel name animations registered in the animat list above; renaming one
  // there means changing it here too.
  files["misc\\interface"] = bytes_of(
      "- the interface's sounds and animations\n"
      "clicksound click 0.5\n"
      "sayunderattack russian radio\nsayunderattack german radio\nsayunderattack allied radio\n"
      "saychatmessage russian none\nsayaviation allied none\n"
      "sayplanes_sel russian 0 radio\nsayplanes_go german 3 none\nsayspy_nextwp russian none\n"
      "snd_checkgamesound click\nsnd_checkinterfacesound click\nsnd_menuopen click\nsnd_menuclose click\n"
      "miniani cur_cross\nmapacklevel ordermark\nunderattackinterval 10\n"
      "mapack fl_lay fl_shadow fl_tank fl_gun fl_select fl_smoke\n");
  return true;
}
