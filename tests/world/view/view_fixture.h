// The map view's test bench: a recording renderer, a 64 by 64 map seen by the local side,
// the field at camera (0, 0) over a 1024 x 768 view, an empty screen grid, sprite layers
// and draw list, and unit doubles that record what they are asked.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/module/error_report.h"
#include "engine/module/module_globals.h"
#include "game/game_state.h"
#include "interface/windows/compositor.h"
#include "controls/field/field_view.h"
#include "interface/windows/window_manager.h"
#include "renderer/draw_interface.h"
#include "units/unit_draw_seam.h"
#include "units/unit_services.h"
#include "world/land/buildings/building_sites.h"
#include "world/land/buildings/building_sites_seam.h"
#include "world/land/terrain_tiles.h"
#include "world/map/map_state.h"
#include "world/players/sides.h"
#include "world/view/fog_shade.h"
#include "world/view/row_draw_list.h"
#include "world/view/view_sprites.h"

namespace view_fixture {

// One renderer call: its name, its integer arguments and the pointers it was given.
struct CALL {
  std::string op;
  std::vector<int> args;
  // The sprite calls put the 16-bit table in p1 and the sprite in p2, with p1 null for a shadow; a
  // rhomb puts its tile in p1.
  const void* p1 = nullptr;
  const void* p2 = nullptr;
};
inline std::vector<CALL>& calls() {
  // A static inside an inline function is one object for the whole program, so the renderer's
  // lambdas and the tests see the same list.
  static std::vector<CALL> recorded;
  return recorded;
}
inline std::vector<CALL> calls_of(const std::string& op) {
  std::vector<CALL> out;
  for (const CALL& c : calls())
    if (c.op == op) out.push_back(c);
  return out;
}

// What the unit and air-wing doubles were asked, in order ("draw 5 2" = unit 5, pass 2).
inline std::vector<std::string>& events() {
  static std::vector<std::string> recorded;
  return recorded;
}

inline DRAW_INTERFACE* view_renderer() {
  static std::vector<uint16_t> depth(1024 * 768);
  // Built once and kept for all tests, so what a test changes in it lasts unless SetUp sets it
  // back. Code that calls an operation not assigned here needs a recorder for it first.
  static DRAW_INTERFACE draw = [] {
    DRAW_INTERFACE d{};
    d.width = 1024;
    d.height = 768;
    d.ring_rows = 768;
    // The 5-6-5 layout of a 16-bit pixel. The shifts count down from red at the top: green starts
    // 5 bits lower, and blue 5 + 6 = 11 bits lower.
    d.red_mask[0] = 0xF800, d.green_mask[0] = 0x07E0, d.blue_mask[0] = 0x001F;
    d.red_shift = 0, d.green_shift = 5, d.blue_shift = 11;
    d.op.draw_rhomb_back = [](int x, int y, int l, int r, int t, int b, const uint8_t* tile) {
      calls().push_back({"rhomb", {x, y, l, r, t, b}, tile});
    };
    d.op.blit_sprite_blend_back = [](int x, int y, const uint16_t* p, const RLE_SPRITE* s) {
      calls().push_back({"blend_back", {x, y}, p, s});
    };
    d.op.blit_shadow_back = [](int x, int y, int flag, const RLE_SPRITE* s) {
      calls().push_back({"shadow_back", {x, y, flag}, nullptr, s});
    };
    d.op.blit_object_back = [](int x, int y, int depth, const uint16_t* p, const RLE_SPRITE* s) {
      calls().push_back({"object_back", {x, y, depth}, p, s});
    };
    d.op.restore_from_back = [](int x, int y, int w, int h) { calls().push_back({"restore", {x, y, w, h}}); };
    d.op.clear_depth_flag = [](int x, int y, int w, int h) { calls().push_back({"clear_depth_flag", {x, y, w, h}}); };
    d.op.reset_depth = [] { calls().push_back({"reset_depth", {}}); };
    // The colour is kept as an int, so a test must convert its expected value the same way;
    // 0xFFFFFFFF is recorded as -1.
    d.op.blend_rhomb = [](int x, int y, uint32_t c) { calls().push_back({"blend_rhomb", {x, y, int(c)}}); };
    d.op.draw_rect_signed = [](int x, int y, int w, int h, uint32_t c) {
      calls().push_back({"rect", {x, y, w, h, int(c)}});
    };
    d.op.scroll_screen = [](int dx, int dy) { calls().push_back({"scroll", {dx, dy}}); };
    return d;
  }();
  draw.depth = depth.data();
  return &draw;
}

// A picture header (no rows: the recording renderer never reads them).
struct PICTURE {
  // Holds the header itself. sprite() points into these bytes, so a PICTURE must outlive the
  // records that refer to it.
  alignas(8) uint8_t bytes[16] = {};
  PICTURE(int dx, int dy, int w, int h, uint8_t format) {
    RLE_SPRITE* s = sprite();
    s->dx = int16_t(dx);
    s->dy = int16_t(dy);
    // Stored as the width minus one: a picture 16 wide has 15 here, while the height is stored as
    // it is.
    s->width_m1 = uint16_t(w - 1);
    s->height = uint16_t(h);
    s->format = format;
  }
  RLE_SPRITE* sprite() { return reinterpret_cast<RLE_SPRITE*>(bytes); }
};

// Owner 0 marks a free record, so the default owner is 1.
inline VIEW_SPRITE view_sprite(int x, int y, int depth, PICTURE& picture, uint32_t owner = 1) {
  VIEW_SPRITE s{};
  s.x = int16_t(x);
  s.y = int16_t(y);
  s.depth = int16_t(depth);
  s.owner = owner;
  s.picture = picture.sprite();
  return s;
}

// Units of the test, placed in the table and the unit list.
struct TEST_UNIT {
  UNIT unit{};
  // Enters the unit at the head of the list, so units made as 5 then 6 are listed as 6, 5. The
  // globals keep a pointer into this object, so it must not be copied or moved, and it must live
  // as long as calls walk the units.
  TEST_UNIT(UNIT_ID id, int cell_x = 0, int cell_y = 0) {
    unit.id = id;
    unit.cell_x = int16_t(cell_x);
    unit.cell_y = int16_t(cell_y);
    g_unit_table.units[id] = &unit;
    unit.next_unit = g_unit_table.first;
    g_unit_table.first = &unit;
  }
};

inline const UNIT_DRAW_DOUBLES& recording_doubles() {
  // Static because SetUp hands out its address, and the doubles have to stay valid while they are
  // set.
  static const UNIT_DRAW_DOUBLES doubles = [] {
    UNIT_DRAW_DOUBLES d{};
    d.refresh_screen_area = [](UNIT* u) { events().push_back("refresh " + std::to_string(u->id)); };
    d.queue_draw = [](UNIT* u) { events().push_back("queue " + std::to_string(u->id)); };
    d.draw_layer = [](UNIT* u, int pass, const DRAW_RECORD*) {
      events().push_back("draw " + std::to_string(u->id) + " " + std::to_string(pass));
    };
    d.air_wings_refresh = [] { events().push_back("air refresh"); };
    d.air_wings_draw_marks = [] { events().push_back("air marks"); };
    d.air_wings_draw = [] { events().push_back("air draw"); };
    return d;
  }();
  return doubles;
}

// A grid cell covers 16 by 8 pixels: (200, 200) is column 12, row 25. x must lie in 0 to 1023 and
// y in 0 to 767, as nothing is checked.
inline uint8_t& screen_cell(int x, int y) { return g_window_manager.screen_grid.cells[y >> 3][x >> 4]; }

class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    error_report_trace_reset();
    // The cells are initialised with the map at its full side, and only then is the size cut to 64
    // by 64.
    g_map.width = g_map.height = MAP_SIDE;
    map_init_cells();
    g_map.width = g_map.height = 64;
    // Bit 0x01 is the local side's, as set in local_side_bit below, so it sees each cell.
    std::memset(g_map.fog, 0x01, sizeof g_map.fog);
    std::memset(g_map.unit_ids, 0, sizeof g_map.unit_ids);
    g_game = GAME_STATE{};
    g_game.local_side_bit = 1;
    g_unit_table = UNIT_TABLE{};
    FIELD_VIEW& v = g_field_view;
    v.camera_x = v.camera_y = v.target_x = v.target_y = 0;
    v.view_width = 1024;
    v.view_height = 768;
    v.bound_left = -2048, v.bound_right = 2048, v.bound_top = 0, v.bound_bottom = 2048;
    v.band_x1 = -1;
    v.crossing_display = 0;
    g_window_manager.screen_grid.columns = 64;
    g_window_manager.screen_grid.rows = 96;
    dirty_grid_clear(&g_window_manager.screen_grid);
    g_draw_interface = view_renderer();
    g_draw_interface->ring_origin = 0;
    g_draw_interface->ring_rows = 768;
    std::memset(g_draw_interface->fog_map, 0, sizeof g_draw_interface->fog_map);
    calls().clear();
    events().clear();
    reset_view_sprites();
    // The corners are inclusive, so 1023 and 767 are the last column and row of the view.
    rect_set(g_map_fill_area, 0, 0, 1023, 767);
    ASSERT_EQ(alloc_draw_list(DRAW_LIST_NODES), 1);
    set_unit_draw_doubles(&recording_doubles());
  }
  void TearDown() override {
    set_unit_draw_doubles(nullptr);
    // Drops the units a test placed on the sites, since those objects ended with the test body.
    for (int site = 0; site < HOUSE_SITES; ++site) set_house_site_unit(site, nullptr);
    free_draw_list();
    free_map_objects();
    reset_view_sprites();
    g_unit_table = UNIT_TABLE{};
    g_draw_interface = nullptr;
    g_game = GAME_STATE{};
    g_map.width = g_map.height = 0;
  }
  // Counts the cells that have at least one of the bits; 0xFF therefore finds any mark.
  static int grid_count(uint8_t bits) {
    int n = 0;
    for (int r = 0; r < 96; ++r)
      for (int c = 0; c < 64; ++c) n += (g_window_manager.screen_grid.cells[r][c] & bits) != 0;
    return n;
  }
};

}  // namespace view_fixture
