// The units' display bench: the unit test world with a recording renderer, the screen
// grid at camera (0, 0) over a 1024 x 768 view, a draw list, a user palette whose entry n
// is the colour 1000 + n, an interface pack whose record 13 has the digit glyphs 0 to 8,
// and tank, tank2 and carrier descriptions whose pictures, hot tables and firing
// animations are made here (no rows: the recording renderer never reads them); a unit's
// queued records and the calls of one layer read back, and the bench again with a rifleman
// whose frames are test pictures in soldier colours of its own.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/input/input.h"
#include "engine/maths/dirty_grid.h"
#include "engine/module/module_globals.h"
#include "engine/pictures/font.h"
#include "interface/resources/interface_desc.h"
#include "interface/resources/user_palette.h"
#include "controls/field/field_view.h"
#include "interface/windows/window_manager.h"
#include "renderer/draw_interface.h"
#include "tests/units/units_fixture.h"
#include "units/display/unit_display.h"
#include "units/unit_draw_seam.h"
#include "world/descriptions/animat_desc.h"
#include "world/descriptions/units/soldier_desc.h"
#include "world/descriptions/units/vehicle_desc.h"
#include "units/unit_services.h"
#include "world/view/row_draw_list.h"

namespace display_fixture {

// One renderer call: name, integer arguments, palette and picture.
struct CALL {
  std::string op;
  std::vector<int> args;
  const void* palette = nullptr;
  const void* picture = nullptr;
};
inline std::vector<CALL>& calls() {
  static std::vector<CALL> recorded;
  return recorded;
}
inline std::vector<CALL> calls_of(const std::string& op) {
  std::vector<CALL> out;
  for (const CALL& c : calls())
    if (c.op == op) out.push_back(c);
  return out;
}

inline DRAW_INTERFACE* recording_renderer() {
  static DRAW_INTERFACE draw = [] {
    DRAW_INTERFACE d{};
    d.width = 1024;
    d.height = 768;
    d.op.blit_sprite_blend_depth = [](int x, int y, int depth, const uint16_t* p, const RLE_SPRITE* s) {
      calls().push_back({"picture", {x, y, depth}, p, s});
    };
    d.op.blit_sprite_blend_depth_checker = [](int x, int y, int depth, const uint16_t* p, const RLE_SPRITE* s) {
      calls().push_back({"checker", {x, y, depth}, p, s});
    };
    d.op.blit_shadow = [](int x, int y, int flag, const RLE_SPRITE* s) {
      calls().push_back({"shadow", {x, y, flag}, nullptr, s});
    };
    d.op.blit_sprite = [](int x, int y, const uint16_t* p, const RLE_SPRITE* s) {
      calls().push_back({"glyph", {x, y}, p, s});
    };
    d.op.draw_hline = [](int x, int y, int n, uint32_t c) { calls().push_back({"hline", {x, y, n, int(c)}}); };
    d.op.draw_rect = [](int x, int y, int w, int h, uint32_t c) { calls().push_back({"rect", {x, y, w, h, int(c)}}); };
    d.op.fill_rect = [](int x, int y, int w, int h, uint32_t c) { calls().push_back({"fill", {x, y, w, h, int(c)}}); };
    return d;
  }();
  return &draw;
}

// A picture header of w x h pixels with its hot spot at (-dx, -dy).
struct PICTURE {
  alignas(8) uint8_t bytes[16] = {};
  PICTURE() = default;
  void set(int dx, int dy, int w, int h) {
    RLE_SPRITE* s = sprite();
    s->dx = int16_t(dx);
    s->dy = int16_t(dy);
    s->width_m1 = uint16_t(w - 1);
    s->height = uint16_t(h);
    s->format = RLE_BLEND;
  }
  RLE_SPRITE* sprite() { return reinterpret_cast<RLE_SPRITE*>(bytes); }
};

constexpr int NO_HOT = 0x7fffffff;
// The test tables: the mount 64 pixels right of the unit's point (so that turret and hull
// cover different cells), the muzzle 16 further, the hull weapon 8 left, none in facing 9.
constexpr int MOUNT_X = 64, MUZZLE_X = 16, HULL_WEAPON_X = -8;
constexpr int NO_HULL_WEAPON_FACING = 9;

// An animation file of 32 groups of 4 frames at one frame per tick, drawing by recording.
struct FLASH {
  PICTURE pictures[128];
  RLE_SPRITE* frames[128];
  ANI_FILE file{};
  ANIMAT_DESC desc{"flash"};
  FLASH() {
    for (int i = 0; i < 128; ++i) {
      pictures[i].set(-2, -2, 4, 4);
      frames[i] = pictures[i].sprite();
    }
    file.frames = frames;
    file.frame_count = 128;
    file.groups = 32;
    file.frames_per_group = 4;
    file.speed = ANI_SPEED_ONE;
    file.ticks_per_loop = 4;
    file.dirty_bits = 2;
    file.header_read = 1;
    file.draw_routine = [](int x, int y, int depth, const void* p, const RLE_SPRITE* s) {
      calls().push_back({"flash", {x, y, depth}, p, s});
    };
    desc.file_count = 1;
    desc.files[0] = &file;
  }
  int index_of(const void* picture) const {
    for (int i = 0; i < 128; ++i)
      if (frames[i] == picture) return i;
    return -1;
  }
};

// The pictures of a tank description: every picture 16 x 8 at its point (one screen cell
// when the point is cell-aligned), the hot tables above.
struct TANK_PICTURES {
  PICTURE pictures[TANK_SPRITES];
  void fill(TANK_DESC* d, uint16_t* colours) {
    for (uint32_t i = 0; i < TANK_SPRITES; ++i) {
      pictures[i].set(0, 0, 16, 8);
      d->graphics.sprites[i] = pictures[i].sprite();
    }
    for (int f = 0; f < 32; ++f) {
      d->graphics.hot[0][f] = {MOUNT_X, 0};
      d->graphics.hot[1][f] = {MUZZLE_X, f};
      d->graphics.hot[2][f] = f == NO_HULL_WEAPON_FACING ? HOT_POINT{NO_HOT, 0} : HOT_POINT{HULL_WEAPON_X, 0};
    }
    d->graphics.colours = colours;
    d->graphics_loaded = 1;
    d->health = 400;
    d->moving_damage = 60;
    d->selector = 16;
    d->ammo1 = 40;
    d->ammo2 = 400;
    std::snprintf(d->display_name, sizeof d->display_name, "%s", d->name);
  }
};

// A soldier kind whose 80 sets hold 4 frames each (set 79 none), the frames 16 x 8
// pictures at a size of their own so that each is told apart by its pointer.
struct SOLDIER_PICTURES {
  PICTURE pictures[SOLDIER_GROUPS][4];
  RLE_SPRITE* frames[SOLDIER_GROUPS][4];
  void fill(SOLDIER_DESC* d) {
    for (int g = 0; g < SOLDIER_GROUPS; ++g) {
      for (int f = 0; f < 4; ++f) {
        pictures[g][f].set(-8, -16, 16, 16);
        frames[g][f] = pictures[g][f].sprite();
      }
      d->graphics.counts[g] = g == 79 ? 0 : 4;
      d->graphics.groups[g] = g == 79 ? nullptr : frames[g];
    }
  }
  // "s<set>/<frame>" for one of its frames, else "".
  std::string name_of(const void* picture) const {
    for (int g = 0; g < SOLDIER_GROUPS; ++g)
      for (int f = 0; f < 4; ++f)
        if (frames[g][f] == picture) return "s" + std::to_string(g) + "/" + std::to_string(f);
    return "";
  }
};

// The unit's queued records, in bucket order.
inline std::vector<const DRAW_RECORD*> records_of(const UNIT* u) {
  std::vector<const DRAW_RECORD*> out;
  for (int b = 0; b < DRAW_BUCKETS; ++b)
    for (const DRAW_RECORD* n = draw_list_bucket(b); n; n = n->next)
      if (n->id == u->id) out.push_back(n);
  return out;
}

// The unit's first queued record, or null.
inline const DRAW_RECORD* record_of(const UNIT* u) {
  const std::vector<const DRAW_RECORD*> records = records_of(u);
  return records.empty() ? nullptr : records.front();
}

// Layer k (0 to 4) of a record drawn alone: the calls it makes are all that calls() holds.
inline void draw_layer(UNIT* u, const DRAW_RECORD* node, int k) {
  calls().clear();
  switch (k) {
    case 0: u->draw_layer_0(node); break;
    case 1: u->draw_layer_1(node); break;
    case 2: u->draw_layer_2(node); break;
    case 3: u->draw_layer_3(node); break;
    default: u->draw_layer_4(node); break;
  }
}

// The calls of layer k as "op x y index", the index among the count sprites; a frame of one
// of the flashes as "<name>N".
inline std::vector<std::string> layer_calls(UNIT* u, const DRAW_RECORD* node, int k, RLE_SPRITE* const* sprites,
                                            int count,
                                            const std::vector<std::pair<const FLASH*, std::string>>& flashes) {
  draw_layer(u, node, k);
  std::vector<std::string> out;
  for (const CALL& c : calls()) {
    std::string what = c.op + " " + std::to_string(c.args[0]) + " " + std::to_string(c.args[1]);
    for (int i = 0; i < count; ++i)
      if (sprites[i] == c.picture) what += " " + std::to_string(i);
    for (const auto& f : flashes)
      if (f.first->index_of(c.picture) >= 0) what += " " + f.second + std::to_string(f.first->index_of(c.picture));
    out.push_back(what);
  }
  return out;
}

class DISPLAYED_RIFLE : public GUNER_DESC {
 public:
  DISPLAYED_RIFLE() : GUNER_DESC("rifle") { std::snprintf(display_name, sizeof display_name, "rifle"); }
  UNIT* make_unit() override { return unit_object_create("guner", display_name); }
  int load_graphics() override { return 1; }
};

class DisplayTest : public units_test::UnitsTest {
 protected:
  void SetUp() override {
    UnitsTest::SetUp();
    g_draw_interface = recording_renderer();
    calls().clear();
    FIELD_VIEW& v = g_field_view;
    v.camera_x = v.camera_y = 0;
    v.view_width = 1024;
    v.view_height = 768;
    g_window_manager.screen_grid.columns = 64;
    g_window_manager.screen_grid.rows = 96;
    dirty_grid_clear(&g_window_manager.screen_grid);
    g_game.local_side_bit = 1;
    g_game.local_player = 0;
    g_pointer_x = g_pointer_y = -10000;   // far from every unit: no see-through
    for (int i = 0; i < USER_PALETTE_COLOURS; ++i) g_user_palette[i] = uint16_t(1000 + i);
    ASSERT_EQ(alloc_draw_list(DRAW_LIST_NODES), 1);
    pictures_.fill(&tank_, colours_);
    tank2_pictures_.fill(&tank2_, colours_);
    tank2_.base = &tank_;
    apc_pictures_.fill(&apc_, colours_);
    apc_.stock = 3;
    for (TANK_DESC* d : {static_cast<TANK_DESC*>(&tank_), static_cast<TANK_DESC*>(&tank2_), static_cast<TANK_DESC*>(&apc_)}) {
      d->weapons[0].animation = &gun_flash_.desc;
      d->weapons[1].animation = &hull_flash_.desc;
    }
    install_digits();
  }
  void TearDown() override {
    set_unit_draw_doubles(nullptr);
    free_draw_list();
    g_interface_pack = INTERFACE_PACK{};
    g_draw_interface = nullptr;
    UnitsTest::TearDown();
  }

  // Record 13 of the interface pack: a font with the glyphs of '0' to '8' (groups 1 to 9).
  void install_digits() {
    font_bytes_.assign(FONT_HEADER_SIZE + 16, 0);
    PICTURE glyph;
    glyph.set(0, 0, 4, 5);
    std::memcpy(&font_bytes_[FONT_HEADER_SIZE], glyph.bytes, 16);
    for (int c = '0'; c <= '8'; ++c) {
      const uint32_t offset = FONT_HEADER_SIZE;
      std::memcpy(&font_bytes_[4 * size_t(c)], &offset, 4);
    }
    for (PACK_ENTRY& e : pack_entries_) e = PACK_ENTRY{};
    pack_entries_[INTR_GROUP_FONT] = {PACK_FONT, uint32_t(font_bytes_.size()), font_bytes_.data(), nullptr};
    g_interface_pack.count = INTR_GROUP_FONT + 1;
    g_interface_pack.entries = pack_entries_;
  }

  // A unit of a description at cell (x, y) with offsets 0, seen by the local side.
  template <class U = TURRET_UNIT>
  U* armour(UNIT_DESC* d, int player, int x, int y) {
    UNIT* u = create_unit(d, player);
    if (!u) return nullptr;
    u->cell_x = int16_t(x);
    u->cell_y = int16_t(y);
    u->offset_x = u->offset_y = 0;
    u->team_sight = 1;
    u->health = 400;
    return static_cast<U*>(u);
  }

  // An empty draw list of its full size.
  void fresh_list() {
    free_draw_list();
    ASSERT_EQ(alloc_draw_list(DRAW_LIST_NODES), 1);
  }

  static int screen_x(int cx, int cy) { return (cx - cy) * 32; }
  static int screen_y(int cx, int cy) { return (cx + cy) * 16; }
  static uint8_t cell(int x, int y) { return g_window_manager.screen_grid.cells[y >> 3][x >> 4]; }
  static int count_cells(uint8_t bits) {
    int n = 0;
    for (auto& row : g_window_manager.screen_grid.cells)
      for (uint8_t c : row) n += (c & bits) != 0;
    return n;
  }
  static void clear_grid() { dirty_grid_clear(&g_window_manager.screen_grid); }

  // The picture of the description at an index.
  const RLE_SPRITE* pic(TANK_DESC* d, int index) { return d->graphics.sprites[index]; }

  uint16_t colours_[COLOURS_FADED] = {};
  TANK_DESC tank_{"t34"};
  TANK2_DESC tank2_{"t34cmd"};
  APC_DESC apc_{"carrier"};
  TANK_PICTURES pictures_, tank2_pictures_, apc_pictures_;
  FLASH gun_flash_, hull_flash_;
  std::vector<uint8_t> font_bytes_;
  PACK_ENTRY pack_entries_[INTR_GROUP_FONT + 1] = {};
};

// The bench with a rifleman kind whose frames are the soldier pictures above, drawn in
// soldier colours of its own.
class SoldierFramesTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    soldier_pictures_.fill(&rifle_);
    g_soldier_colours = soldier_colours_;
  }
  void TearDown() override {
    rifle_.graphics = SOLDIER_GRAPHICS{};
    g_soldier_colours = nullptr;
    DisplayTest::TearDown();
  }

  DISPLAYED_RIFLE rifle_;
  SOLDIER_PICTURES soldier_pictures_;
  uint16_t soldier_colours_[SOLDIER_COLOUR_BYTES / 2] = {};
};

}  // namespace display_fixture
