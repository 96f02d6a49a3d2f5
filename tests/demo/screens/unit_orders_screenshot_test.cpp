// The units as a running session shows them while they carry out orders: the demo mission
// in process through the real renderer library, the units selected and ordered through the
// controls' selection and command queue, a few frames of the primary written as the capture
// does (screenshots/unit_orders_*.png) and read back. Each check computes its point from
// the units' own state and the camera and looks for the demo's own colours there (key
// colours, ramps, the user palette's bar entries), never at a stored picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "controls/commands/command_queue.h"
#include "controls/field/field_view.h"
#include "controls/selection.h"
#include "game/game_state.h"
#include "platform/display/display.h"
#include "platform/display/window.h"
#include "platform/system/library.h"
#include "tests/demo/screens/screens_fixture.h"
#include "tests/demo/session_fixture.h"
#include "tools/mkdemo/interface/demo_interface.h"
#include "tools/mkdemo/missions/demo_mission.h"
#include "tools/mkdemo/pictures/demo_pictures.h"
#include "tools/mkdemo/units/demo_armour_pictures.h"
#include "tools/mkdemo/units/demo_unit_colours.h"
#include "units/classes/guns/gun_units.h"
#include "units/classes/house_unit.h"
#include "units/classes/unit_classes.h"
#include "units/unit_services.h"
#include "world/descriptions/units/light_desc.h"
#include "world/descriptions/units/soldier_desc.h"
#include "world/descriptions/units/vehicle_desc.h"
#include "world/map/map_state.h"

namespace {

using screens_fixture::pixel_565;
using screens_fixture::VIEW_H;
using screens_fixture::VIEW_W;
using session_fixture::g_now;
using session_fixture::SessionTest;
namespace fs = std::filesystem;

// Where the field shows units: inside the view's edges, above the bottom panel.
constexpr int MARGIN = 24;
// The anchors of a soldier's four cell quarters, from the cell's top corner.
constexpr int QUARTER_ANCHOR[4][2] = {{0, 8}, {16, 16}, {-16, 16}, {0, 24}};

// The renderer library as the launcher loads it, its display open on a window of its own.
DRAW_INTERFACE* real_renderer() {
  static DRAW_INTERFACE* draw = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    plat_library library = plat_load_library((demo_fixture::bin_dir() + "/zrd1024.so").c_str());
    auto init = library ? reinterpret_cast<ZRDRAW_INIT_FN>(plat_find_symbol(library, "ZRDraw_Init")) : nullptr;
    if (!init) return (DRAW_INTERFACE*)nullptr;
    plat_window_class window_class = {};
    window_class.procedure = plat_def_window_proc;
    window_class.class_name = "UnitOrdersShots";
    plat_register_class(&window_class);
    static plat_hwnd window = plat_create_window("UnitOrdersShots", "unit orders", WINDOW_STYLE_POPUP, 0, 0, VIEW_W,
                                                 VIEW_H, nullptr, nullptr);
    DRAW_INTERFACE* d = init();
    return window && d && d->op.open_display(window, 0) ? d : (DRAW_INTERFACE*)nullptr;
  }();
  return draw;
}

// Whether a pixel shows the colour through some fog: each channel between the colour's
// half (unseen) and the colour.
bool shade_of(uint16_t p, uint16_t colour) {
  const uint16_t half = screens_fixture::halved(colour);
  for (const auto& [shift, mask] : {std::pair{11, 31}, {5, 63}, {0, 31}})
    if ((p >> shift & mask) < (half >> shift & mask) || (p >> shift & mask) > (colour >> shift & mask)) return false;
  return true;
}

// A captured frame read back from its PNG, in 565 pixels.
struct FRAME {
  std::string name;
  std::vector<uint16_t> pixels;
  uint16_t at(int x, int y) const {
    return x >= 0 && y >= 0 && x < VIEW_W && y < VIEW_H ? pixels[size_t(y) * VIEW_W + size_t(x)] : 0;
  }
  // Whether the colour shows within the key core round (x, y).
  bool near(int x, int y, uint16_t colour, int rx = DEMO_KEY_CORE, int ry = 1) const {
    for (int dy = -ry; dy <= ry; ++dy)
      for (int dx = -rx; dx <= rx; ++dx)
        if (at(x + dx, y + dy) == colour) return true;
    return false;
  }
  // The same round a fogged cell.
  bool near_shade(int x, int y, uint16_t colour) const {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -DEMO_KEY_CORE; dx <= DEMO_KEY_CORE; ++dx)
        if (shade_of(at(x + dx, y + dy), colour)) return true;
    return false;
  }
  int count(int x0, int y0, int x1, int y1, uint16_t colour) const {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) n += at(x, y) == colour;
    return n;
  }
};

struct POINT {
  int x, y;
};
// A map pixel point on the screen under the camera.
POINT screen_of(int32_t px, int32_t py) {
  return {px - py - g_field_view.camera_x, ((px + py) >> 1) - g_field_view.camera_y};
}
POINT screen_of(const UNIT* u) { return screen_of(u->pixel_x(), u->pixel_y()); }
bool on_field(POINT p, int margin = MARGIN) {
  return p.x >= margin && p.x < VIEW_W - margin && p.y >= margin && p.y < VIEW_H - DEMO_PANEL_H - margin;
}
// A soldier is drawn at the anchor of the quarter it stands on.
POINT anchor_of(const SMALL_UNIT* s) {
  const int q = s->quarter & 3;
  return {(s->cell_x - s->cell_y) * 32 + QUARTER_ANCHOR[q][0] - g_field_view.camera_x,
          (s->cell_x + s->cell_y) * 16 + QUARTER_ANCHOR[q][1] - g_field_view.camera_y};
}

// The soldier figures' key colour in the normal palette of a camouflage.
uint16_t soldier_key(int camouflage) {
  return g_soldier_colours ? g_soldier_colours[256 * (2 * (camouflage & 15)) + DEMO_SOLDIER_KEY_INDEX] : 0;
}

bool named(const UNIT* u, const char* name) { return u->description && !std::strcmp(u->description->name, name); }

UNIT* unit_at(const char* name, int owner, int x, int y) {
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
    if (u->owner == owner && u->cell_x == x && u->cell_y == y && named(u, name)) return u;
  return nullptr;
}

// The user palette's overlay entries as the demo writes them.
const std::vector<uint16_t>& user_colours() {
  static const std::vector<uint16_t> c = demo_user_colours(demo_game_palette());
  return c;
}

// The entry of an own unit's health bar: bad below a quarter of the maximum, middling
// below the immobility threshold (vehicles) or half the maximum (the others).
int own_health_entry(const UNIT* u) {
  const UNIT_DESC* d = u->description;
  const int threshold = (d->flags & VEHICLE_DESC_CLASS_BIT) ? d->immobility_threshold() : d->health >> 1;
  return u->health < (d->health >> 2) ? 4 : u->health < threshold ? 3 : 2;
}

// The bar block of a selected own unit as its state gives it, at the unit's point: from
// the top, the ammunition rows, the experience row (bars of 63 or more take none), then
// two health rows; each filled from the left in its entry, the rest in entry 1.
struct BARS {
  POINT at;
  int half_width;
  std::vector<std::pair<int, int>> rows;   // (length, entry)
};
BARS bars_of(const UNIT* u, POINT at) {
  const UNIT_DESC* d = u->description;
  const int w = std::clamp(d->selector, 0, 127), full = 2 * w;
  BARS b{at, w, {}};
  const auto scaled = [&](int64_t value, int64_t most) {
    return int(std::clamp<int64_t>(value * full / most, 0, full));
  };
  if (d->ammo1) b.rows.push_back({scaled(u->ammunition[0], d->ammo1), 5});
  if (d->ammo2) b.rows.push_back({scaled(u->ammunition[1], d->ammo2), 5});
  b.rows.push_back({int((int64_t(u->experience) * full) >> 15), 8});
  const int health = scaled(u->health, std::max(1, d->health));
  b.rows.push_back({health, own_health_entry(u)});
  b.rows.push_back({health, own_health_entry(u)});
  return b;
}
// Pixels of the block that differ from what it should show; the first one in *where.
int bar_mismatches(const FRAME& f, const BARS& b, bool fogged, std::string* where) {
  const int top = b.at.y + ((3 * b.half_width) >> 2), left = b.at.x - b.half_width;
  int wrong = 0;
  for (size_t r = 0; r < b.rows.size(); ++r)
    for (int i = 0; i < 2 * b.half_width; ++i) {
      const int entry = i < b.rows[r].first ? b.rows[r].second : 1;
      const uint16_t got = f.at(left + i, top + int(r));
      const uint16_t want = user_colours()[size_t(entry)];
      if (got == want || (fogged && shade_of(got, want))) continue;
      if (!wrong++ && where)
        *where = "row " + std::to_string(r) + " pixel " + std::to_string(i) + " wants entry " + std::to_string(entry);
    }
  return wrong;
}

class UnitOrdersScreenshot : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    setting("EdgeScrollSpeed", "0");   // the headless pointer rests in the corner
    context_.draw = real_renderer();
    ASSERT_NE(context_.draw, nullptr) << "zrd1024.so beside the test program, and its display";
    shots_ = screens_fixture::screenshots_folder();
  }

  // One frame of the running session, a tick's time later.
  void frame() {
    g_now += 40;
    ASSERT_EQ(KorModule_Play(), 1);
  }
  // While ticks run the field is drawn every third tick: frames until one draws it.
  static bool field_drawn() { return g_field_view.last_drawn_tick == g_game.game_tick; }
  void drawn() {
    for (int i = 0; i < 8; ++i) {
      ASSERT_NO_FATAL_FAILURE(frame());
      if (field_drawn()) return;
    }
    FAIL() << "no frame drew the field";
  }
  // Frames until one that drew the field finds the condition true, at most n; whether one did.
  template <class COND>
  bool frames_until(int n, COND cond) {
    for (int i = 0; i < n; ++i) {
      frame();
      if (HasFatalFailure()) return false;
      if (field_drawn() && cond()) return true;
    }
    return false;
  }
  // The camera with the map point in the middle of the field; the view repainted.
  void centre_on(int32_t px, int32_t py) {
    field_set_camera(px - py - VIEW_W / 2, ((px + py) >> 1) - (VIEW_H - DEMO_PANEL_H) / 2);
    ASSERT_NO_FATAL_FAILURE(drawn());
    ASSERT_NO_FATAL_FAILURE(drawn());
  }
  void select_only(std::initializer_list<UNIT*> units) {
    selection_clear();
    for (UNIT* u : units) selection_set_unit(u, true);
    selection_update_summary();
  }

  // The primary as the capture writes it, then read back.
  FRAME capture(const std::string& name) {
    FRAME f{name, {}};
    DRAW_INTERFACE* d = g_draw_interface;
    const fs::path path = shots_ / ("unit_orders_" + name + ".png");
    fs::remove(path);
    uint32_t red = 0, green = 0, blue = 0;
    EXPECT_EQ(plat_surface_get_masks(d->primary, &red, &green, &blue), DISPLAY_OK);
    EXPECT_TRUE(d->op.lock_primary());
    EXPECT_EQ(plat_write_png16(path.string().c_str(), static_cast<const uint16_t*>(d->locked_surface), VIEW_W, VIEW_H,
                               d->locked_pitch, red, green, blue),
              1);
    d->op.unlock_primary();
    PngPicture png;
    EXPECT_TRUE(read_png(path.string(), &png)) << path;
    if (png.width != VIEW_W || png.height != VIEW_H) {
      ADD_FAILURE() << name << ": " << png.width << " x " << png.height;
      f.pixels.assign(size_t(VIEW_W) * VIEW_H, 0);
      return f;
    }
    f.pixels.resize(size_t(VIEW_W) * VIEW_H);
    for (int y = 0; y < VIEW_H; ++y)
      for (int x = 0; x < VIEW_W; ++x) f.pixels[size_t(y) * VIEW_W + size_t(x)] = pixel_565(png, x, y);
    check_soldiers(f);
    return f;
  }

  // Every living soldier of ours or the ally's standing on the field shows its key colour
  // at its quarter's anchor, whether it stands there or runs towards it; counted.
  void check_soldiers(const FRAME& f) {
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit) {
      auto* s = dynamic_cast<GUNER_UNIT*>(u);
      if (!s || !s->is_alive() || (s->owner != 0 && s->owner != 2) || !(s->team_sight & g_game.local_side_bit))
        continue;
      const POINT a = anchor_of(s), t = screen_of(s);
      if (!on_field(a) || covered(s, a)) continue;
      ++soldiers_checked_;
      soldiers_off_anchor_ += std::abs(t.x - a.x) + std::abs(t.y - a.y) >= 4;
      EXPECT_TRUE(f.near(a.x, a.y, soldier_key(s->description->camouflage)))
          << f.name << ": soldier " << s->id << " at its anchor " << a.x << "," << a.y << " (true point " << t.x << ","
          << t.y << ")";
    }
  }
  // Whether another unit's body stands over the point (in front of it or on it).
  static bool covered(const UNIT* self, POINT p) {
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit) {
      if (u == self || !u->is_shown() || dynamic_cast<HOUSE_UNIT*>(u)) continue;
      const POINT q = dynamic_cast<GUNER_UNIT*>(u) ? anchor_of(static_cast<SMALL_UNIT*>(u)) : screen_of(u);
      const int reach = dynamic_cast<SMALL_UNIT*>(u) && !dynamic_cast<MACHINE_UNIT*>(u) ? 8 : 20;
      if (q.y >= p.y && std::abs(q.x - p.x) < reach && q.y - p.y < reach) return true;
    }
    return false;
  }

  void check_bars(const FRAME& f, const BARS& b, const char* what, bool fogged = false) {
    std::string where;
    EXPECT_EQ(bar_mismatches(f, b, fogged, &where), 0)
        << f.name << ": " << what << "'s bars at " << b.at.x << "," << b.at.y << ", first at " << where;
  }

  // The session to the running game, the start view's set found.
  void load() {
    ASSERT_EQ(KorModule_Init(&profile_), 1) << last_report();
    ASSERT_TRUE(play_until_running());
    for (int i = 0; i < 8; ++i) ASSERT_NO_FATAL_FAILURE(frame());   // the units see

    // The start view's set: the rocket truck and the engineer truck two columns apart, the
    // rifleman, the manned anti-tank gun and the emplacement.
    const int sx = DEMO_VIEW_SET_X, sy = DEMO_VIEW_SET_Y;
    katya_ = dynamic_cast<KATYA_UNIT*>(unit_at("katya", 0, sx + 4, sy + 4));
    gruz_ = dynamic_cast<GRUZ_UNIT*>(unit_at("engineer", 0, sx + 6, sy + 4));
    rifle_ = dynamic_cast<GUNER_UNIT*>(unit_at("rifle", 0, sx, sy));
    atg_ = dynamic_cast<GUN_UNIT*>(unit_at("atg", 0, sx + 2, sy + 2));
    nest_ = dynamic_cast<MACHINE_UNIT*>(unit_at("mg", 0, sx + 8, sy + 2));
    samo_ = unit_at("su85", 0, sx + 8, sy + 4);
    ASSERT_TRUE(katya_ && gruz_ && rifle_ && atg_ && nest_ && samo_) << "the start view's set";
    ASSERT_EQ(gun_crew_count(atg_), 2);
    ASSERT_TRUE(nest_->manned());
  }

  // The start view before the orders, its set selected: pictures at their points, crews
  // at their offsets, bars.
  void start_view() {
    select_only({katya_, gruz_, rifle_, atg_, nest_, samo_});
    ASSERT_NO_FATAL_FAILURE(drawn());
    before_ = capture("start");
    EXPECT_GE(soldiers_checked_, 4) << "our soldiers of the start view";
    for (UNIT* u : {static_cast<UNIT*>(katya_), static_cast<UNIT*>(gruz_)}) {
      const POINT p = screen_of(u);
      ASSERT_TRUE(on_field(p));
      EXPECT_TRUE(before_.near(p.x, p.y, demo_key_colour(u->description->name))) << u->description->name;
    }
    // The emplacement's weapon is drawn over its base at its point.
    const POINT nest_at = screen_of(nest_);
    EXPECT_TRUE(before_.near(nest_at.x, nest_at.y, demo_key_colour("mg"))) << "the emplacement's weapon";
    // The gun's crew at their offsets from the gun, those the gun's picture does not cover.
    int crews = 0;
    const POINT gun_at = screen_of(atg_);
    for (int place = 0; place < 2; ++place) {
      int32_t a = 0, b = 0;
      int heading = 0;
      gun_crew_offset(atg_, place, &a, &b, &heading);
      const POINT c = {gun_at.x + int(a - b), gun_at.y + int((a + b) >> 1)};
      if (c.y <= gun_at.y && std::abs(c.x - gun_at.x) < 10 && gun_at.y - c.y < 6) continue;
      ++crews;
      EXPECT_TRUE(before_.near(c.x, c.y, soldier_key(atg_->crew[place].snapshot.description->camouflage)))
          << "crew place " << place << " at " << c.x << "," << c.y;
    }
    EXPECT_GE(crews, 1) << "a crew soldier clear of the gun";
    // Bars: the self-propelled gun's full block, the rifleman's at its true point.
    check_bars(before_, bars_of(samo_, screen_of(samo_)), "the self-propelled gun");
    check_bars(before_, bars_of(rifle_, screen_of(rifle_)), "the rifleman");
  }

  // The orders, as the controls queue them for the selection: the engineer truck builds
  // an obstacle, the rocket truck fires a salvo (it deploys first), two riflemen enter a house.
  void give_orders() {
    select_only({gruz_});
    int32_t build_x = -1, build_y = -1;
    for (int r = 2; r <= 4 && build_x < 0; ++r)
      for (auto [dx, dy] : {std::pair{0, -r}, {-r, 0}, {r, 0}, {0, r}})
        if (build_x < 0) {
          const int32_t x = (gruz_->cell_x + dx) * 32 + 16, y = (gruz_->cell_y + dy) * 32 + 16;
          if (selection_query(QUERY_BUILD_0, x, y, nullptr) == 2) build_x = x, build_y = y;
        }
    ASSERT_GE(build_x, 0) << "a cell the engineer truck can build on";
    ASSERT_EQ(cmd_queue_add_xy(86, uint16_t(build_x), uint16_t(build_y)), 1);
    select_only({katya_});
    const int32_t salvo_x = katya_->pixel_x() + 400, salvo_y = katya_->pixel_y();
    ASSERT_EQ(selection_query(QUERY_SALVO, salvo_x, salvo_y, nullptr), 2) << "a salvo ahead of the rocket truck";
    ASSERT_EQ(cmd_queue_add_xy(76, uint16_t(salvo_x), uint16_t(salvo_y)), 1);
    // Our two riflemen beside the house_ south of the road garrison it (the smart order).
    const int bx = g_map.width * 3 / 8, by = g_map.height * 5 / 8 + 5;
    house_ = dynamic_cast<HOUSE_UNIT*>(unit_at("house", 12, bx + 4, by + 5));
    UNIT* garrison[2] = {unit_at("rifle", 0, bx + 6, by + 7), unit_at("rifle", 0, bx + 7, by + 7)};
    ASSERT_TRUE(house_ && garrison[0] && garrison[1]) << "the garrison scene's house and riflemen";
    select_only({garrison[0], garrison[1]});
    ASSERT_EQ(cmd_queue_add_xy_param(196, uint16_t(house_->pixel_x()), uint16_t(house_->pixel_y()), house_->id), 1);
    select_only({katya_, gruz_, rifle_, atg_, nest_, samo_});
  }

  // The rocket truck deployed, the engineer truck's workers out.
  void deploy_and_work() {
    const POINT katya_at = screen_of(katya_);
    const uint16_t katya_key = demo_key_colour("katya");
    const int katya_before =
        before_.count(katya_at.x - 16, katya_at.y - 12, katya_at.x + 16, katya_at.y + 12, katya_key);
    const int katya_facing = katya_->facing;
    ASSERT_TRUE(frames_until(300, [&] { return katya_->immobile != 0; })) << "the rocket truck deploys";
    EXPECT_LT(katya_->deploy_level, 240) << "caught before its first rocket";
    EXPECT_EQ(screen_of(katya_).x, katya_at.x) << "it deploys where it stood";
    EXPECT_EQ(katya_->facing, katya_facing) << "facing the salvo's point from the start";
    const FRAME deployed = capture("deployed");
    EXPECT_TRUE(deployed.near(katya_at.x, katya_at.y, katya_key));
    int changed = 0;
    for (int y = katya_at.y - 12; y <= katya_at.y + 12; ++y)
      for (int x = katya_at.x - 16; x <= katya_at.x + 16; ++x)
        changed += (before_.at(x, y) == katya_key) != (deployed.at(x, y) == katya_key);
    EXPECT_GT(changed, 0) << "the deployed pictures differ from the stowed ones (" << katya_before
                          << " key pixels before)";

    const auto workers_out = [&] {
      return gruz_->worker_anim[0][0] != GRUZ_WORKER_HIDDEN && gruz_->worker_anim[1][0] != GRUZ_WORKER_HIDDEN;
    };
    ASSERT_TRUE(frames_until(600, workers_out)) << "the engineer truck builds";
    const FRAME at_work = capture("at_work");
    const GRUZ_DESC* gd = static_cast<const GRUZ_DESC*>(gruz_->description);
    const POINT truck_at = screen_of(gruz_);
    for (int i = 0; i < 2; ++i) {
      const int a = gruz_->worker_offset[i][0], b = gruz_->worker_offset[i][1];
      const POINT w = {truck_at.x + int(int8_t(a - b)), truck_at.y + int(int8_t((a + b) >> 1))};
      if (!on_field(w)) continue;
      EXPECT_TRUE(at_work.near(w.x, w.y, soldier_key(gd->camouflage))) << "worker " << i << " at " << w.x << "," << w.y;
      EXPECT_FALSE(before_.near(w.x, w.y, soldier_key(gd->camouflage))) << "nobody stood there before the order";
    }
  }

  // The garrisoned house, selected.
  void garrisoned_house() {
    ASSERT_TRUE(frames_until(600, [&] {
      return house_occupants(house_) >= 1 && (house_->known_garrison & g_game.local_side_bit);
    })) << "our riflemen garrison the house";
    HOUSE_KIND_INFO info;
    ASSERT_TRUE(house_info(house_, &info));
    select_only({house_});
    ASSERT_NO_FATAL_FAILURE(centre_on(info.site_x, info.site_y));
    const FRAME garrisoned = capture("house");
    {
      const POINT b = screen_of(info.site_x, info.site_y);
      const int w = std::max(1, info.bar_width), left = b.x + info.bar_x, top = b.y + info.bar_y;
      const int c = info.bar_x + w >= -info.bar_x ? left + w - 10 : left;
      int r = top - 4, blocks = 0;
      for (int i = 0; i < house_place_count(info); ++i) {
        const UNIT_SNAPSHOT& s = house_->places[i];
        if (!s.description) continue;
        ++blocks;
        const int most = std::max(1, s.description->health);
        const int health = std::clamp(12 * s.health / most, 1, 12);
        // The riflemen's first weapon draws on the first ammunition counter.
        const int ammo = s.description->ammo1 ? 12 * s.ammunition[0] / s.description->ammo1 : 0;
        const int experience = std::min(12, (12 * int(s.experience)) >> 15);
        const int health_entry = s.health < (most >> 2) ? 4 : s.health < (most >> 1) ? 3 : 2;
        const struct {
          int row, length, entry;
        } rows[] = {{r, health, health_entry}, {r + 1, health, health_entry}, {r - 2, experience, 8}, {r - 3, ammo, 5}};
        for (const auto& row : rows)
          for (int x = 0; x < 12; ++x)
            EXPECT_EQ(garrisoned.at(c + x, row.row), user_colours()[size_t(x < row.length ? row.entry : 1)])
                << "occupant " << i << " row " << row.row - r << " pixel " << x;
        r -= 6;
      }
      EXPECT_EQ(blocks, house_occupants(house_));
    }
  }

  // Paratroopers of our early transports, under their canopies.
  void drop() {
    const PARA_DESC* jumper = nullptr;
    const auto falling = [&](int low, int high) -> PARA_UNIT* {
      for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
        if (auto* p = dynamic_cast<PARA_UNIT*>(u); p && p->owner == 0 && (p->team_sight & g_game.local_side_bit) &&
                                                   int(p->fall_height >> 8) >= low && int(p->fall_height >> 8) <= high)
          return p;
      return nullptr;
    };
    ASSERT_TRUE(frames_until(900, [&] { return falling(40, 120) != nullptr; })) << "our transports drop riflemen";
    {
      PARA_UNIT* first = falling(40, 120);
      ASSERT_NO_FATAL_FAILURE(centre_on(first->pixel_x(), first->pixel_y()));
      jumper = dynamic_cast<const PARA_DESC*>(first->description);
    }
    ASSERT_NE(jumper, nullptr);
    const FRAME drop = capture("drop");
    int canopies = 0;
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit) {
      auto* p = dynamic_cast<PARA_UNIT*>(u);
      if (!p || !(p->team_sight & g_game.local_side_bit)) continue;
      const int h = int(p->fall_height >> 8);
      const POINT g = screen_of(p);
      if (h < 24 || !on_field({g.x, g.y - h - 10}) || !p->landing.description) continue;
      ++canopies;
      // They fall where none of ours sees the ground yet: the fog shades them with it.
      EXPECT_TRUE(drop.near_shade(g.x, g.y - h - 10, jumper->colours[DEMO_CANOPY_KEY_INDEX]))
          << "canopy " << h << " pixels above " << g.x << "," << g.y;
      EXPECT_TRUE(drop.near_shade(g.x, g.y - h, soldier_key(p->landing.description->camouflage)))
          << "soldier " << h << " pixels above " << g.x << "," << g.y;
    }
    EXPECT_GE(canopies, 1);
    // Landed, they are riflemen who come with experience: its bar shows.
    GUNER_UNIT* landed = nullptr;
    ASSERT_TRUE(frames_until(400, [&] {
      for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
        if (auto* s = dynamic_cast<GUNER_UNIT*>(u); s && s->owner == 0 && s->is_alive() && on_field(screen_of(s)) &&
                                                    (int64_t(s->experience) * 2 * s->description->selector >> 15) > 0)
          return (landed = s) != nullptr;
      return false;
    })) << "a dropped rifleman on the ground";
    select_only({landed});
    ASSERT_NO_FATAL_FAILURE(drawn());
    // It stands on the edge of what our side sees yet: its bars show through the fog there.
    check_bars(capture("landed"), bars_of(landed, screen_of(landed)), "a dropped rifleman", true);
  }

  // The worn self-propelled gun south of the road, bad then middling as it is served.
  void worn_gun() {
    const int x0 = g_map.width / 10, y0 = g_map.height * 5 / 8 + 3;
    UNIT* worn = unit_at("su85", 0, x0 + 15, y0 + 6);
    UNIT* carrier = unit_at("carrier", 0, x0 + 15, y0 + 9);
    ASSERT_TRUE(worn && carrier) << "the worn gun and the carrier beside it";
    ASSERT_NO_FATAL_FAILURE(centre_on(worn->pixel_x(), worn->pixel_y()));
    select_only({worn, carrier});
    for (const auto& [entry, name] : {std::pair{4, "bars_bad"}, {3, "bars_middling"}}) {
      ASSERT_TRUE(frames_until(800, [&, entry = entry] { return own_health_entry(worn) == entry; }))
          << name << ": the gun's health " << worn->health;
      const FRAME f = capture(name);
      check_bars(f, bars_of(worn, screen_of(worn)), "the worn gun");
      ASSERT_EQ(own_health_entry(carrier), 2);
      check_bars(f, bars_of(carrier, screen_of(carrier)), "the carrier");
    }
  }

  // Our anti-aircraft vehicles, before and while they fire at the enemy's bombers.
  void flak() {
    std::vector<MZENIT_UNIT*> flak;
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
      if (auto* m = dynamic_cast<MZENIT_UNIT*>(u); m && m->owner == 0 && m->is_alive()) flak.push_back(m);
    ASSERT_FALSE(flak.empty());
    {
      int32_t x = 0, y = 0;
      for (const MZENIT_UNIT* m : flak) x += m->pixel_x(), y += m->pixel_y();
      ASSERT_NO_FATAL_FAILURE(centre_on(x / int32_t(flak.size()), y / int32_t(flak.size())));
    }
    select_only({});
    const MZENIT_DESC* fd = static_cast<const MZENIT_DESC*>(flak[0]->description);
    // The turret's point, and whether the colours of a turret set show round it: the ground
    // set draws the turret ramp, the air set the picture the tank's wrecks show, the wreck ramp.
    const auto turret_at = [&](const MZENIT_UNIT* m) {
      const POINT p = screen_of(m);
      const HOT_POINT mount = fd->graphics.hot[0][m->facing & 31];
      return POINT{p.x + mount.x, p.y + mount.y};
    };
    const auto turret_shows = [&](const FRAME& f, POINT t, int first, int count) {
      for (int i = first; i < first + count; ++i)
        if (f.near(t.x, t.y, fd->graphics.colours[i], 2, 2)) return true;
      return false;
    };
    ASSERT_TRUE(frames_until(400, [&] { return !flak[0]->air_engaged; }));
    const FRAME ground = capture("flak_ground");
    const POINT ground_turret = turret_at(flak[0]);
    ASSERT_TRUE(on_field(ground_turret));
    EXPECT_TRUE(turret_shows(ground, ground_turret, DEMO_ARMOUR_TURRET, 16)) << "the ground set's turret";
    EXPECT_FALSE(turret_shows(ground, ground_turret, DEMO_ARMOUR_WRECK + 1, 2));
    MZENIT_UNIT* firing = nullptr;
    const auto air_fire = [&] {
      for (MZENIT_UNIT* m : flak)
        if (m->is_alive() && m->air_engaged &&
            (m->flash_timers[0] || m->flash_timers[1] || m->barrel_flash[0] || m->barrel_flash[1]))
          return (firing = m) != nullptr;
      return false;
    };
    ASSERT_TRUE(frames_until(900, air_fire)) << "the bombers draw the anti-aircraft vehicles' fire";
    const FRAME air = capture("flak_air");
    const POINT air_turret = turret_at(firing);
    ASSERT_TRUE(on_field(air_turret));
    EXPECT_TRUE(turret_shows(air, air_turret, DEMO_ARMOUR_WRECK + 1, 2)) << "the air set's turret";
    EXPECT_FALSE(turret_shows(air, air_turret, DEMO_ARMOUR_TURRET, 16));
  }

  fs::path shots_;
  int soldiers_checked_ = 0, soldiers_off_anchor_ = 0;

  KATYA_UNIT* katya_ = nullptr;
  GRUZ_UNIT* gruz_ = nullptr;
  GUNER_UNIT* rifle_ = nullptr;
  GUN_UNIT* atg_ = nullptr;
  MACHINE_UNIT* nest_ = nullptr;
  UNIT* samo_ = nullptr;
  HOUSE_UNIT* house_ = nullptr;
  FRAME before_;   // the start view before the orders
};

TEST_F(UnitOrdersScreenshot, OrdersDropAndAirFireShowAtTheUnitsPoints) {
  ASSERT_NO_FATAL_FAILURE(load());
  // The scenes in the order the mission brings them, each by its own conditions.
  ASSERT_NO_FATAL_FAILURE(start_view());
  ASSERT_NO_FATAL_FAILURE(give_orders());
  ASSERT_NO_FATAL_FAILURE(deploy_and_work());
  ASSERT_NO_FATAL_FAILURE(garrisoned_house());
  ASSERT_NO_FATAL_FAILURE(drop());
  ASSERT_NO_FATAL_FAILURE(worn_gun());
  ASSERT_NO_FATAL_FAILURE(flak());
  // A running soldier is drawn at the anchor it runs to, its true point elsewhere.
  EXPECT_GE(soldiers_off_anchor_, 1) << "of " << soldiers_checked_ << " soldiers checked";
  KorModule_Done();
}

}  // namespace
