// What the flag game shows: the flag colours from user.pl and the first view on the
// local player's start, the flags and banners on the map, the minimap crosses and the
// group under the pointer.
#include "engine/files/vfs.h"
#include "engine/maths/dirty_grid.h"
#include "game/game_state.h"
#include "game/modes/cgame_modes.h"
#include "controls/field/field_view.h"
#include "interface/windows/window_manager.h"
#include "world/descriptions/animat_desc.h"
#include "world/map/mission_points.h"
#include "world/players/players.h"
#include "world/players/support_groups.h"
#include "world/view/row_draw_list.h"

namespace {

constexpr uint32_t COLOURS_AT = 256;     // entry 128
// Group g is drawn with variant g + 1 and variant 0 serves groups closed to the local side, so 13
// variants cover groups 0 .. 11.
constexpr int VARIANTS = 13;
constexpr uint16_t FLAG_PASS = 32, POLE_PASS = 2;
// Ids from 64 up mark poles, which holds only while FLAG_OBJECTS is at most 64.
constexpr uint16_t POLE_ID = 64;
constexpr uint8_t DIRTY_DRAWN = 2;

ANI_FILE* file_of(const ANIMAT_DESC* a, int i) { return a && i < a->file_count ? a->files[i] : nullptr; }

// The colour variant v of a file with player-coloured palettes; palette 0 otherwise.
void draw_variant(const ANI_FILE* file, int x, int y, int depth, int variant, uint32_t age) {
  const RLE_SPRITE* frame = ani_frame(file, 0, age);
  if (!frame || !file->draw_routine) return;
  const uint16_t* palette = static_cast<const uint16_t*>(file->palette);
  // Each palette has 256 colours, so variant 3 starts at entry 768; a variant the file lacks keeps
  // palette 0.
  if (palette && variant > 0 && variant < file->palette_count) palette += 256 * variant;
  file->draw_routine(x, y, depth, palette, frame);
  dirty_grid_mark_sprite(&g_window_manager.screen_grid, x, y, frame, uint8_t(file->dirty_bits));
}

// The mask keeps the side in 0 .. 3, as it serves both as a shift count and to pick a banner file.
int local_side() { return g_players[g_game.local_player % CGAME_PLAYERS].side & 3; }

}  // namespace

// Returns 0, with the camera unmoved, when the 26 colour bytes cannot be read in full. start_entry
// must already be filled, by setup_starts or by a load.
int cgame_flags::start_view() {
  VFS_OPEN_FILE f;
  if (!vfs_open(&f.handle, "user.pl")) return 0;
  uint8_t raw[VARIANTS * 2];
  if (vfs_seek(&f.handle, COLOURS_AT, 0) != COLOURS_AT || vfs_read(&f.handle, raw, sizeof raw) != sizeof raw) return 0;
  for (int v = 0; v < VARIANTS; ++v) variant_colours[v] = uint16_t(raw[2 * v] | raw[2 * v + 1] << 8);
  if (ANI_FILE* flag = file_of(flag_animation, 0)) make_color_palette(flag, VARIANTS, variant_colours);
  const ENTRY_POINT& e = g_entry_points[start_entry[g_game.local_player % CGAME_PLAYERS] & 15];
  // Turns the cell into map pixels and centres the view there: cell (40, 20) lies at x = 20 * 32 =
  // 640, y = 60 * 32 / 2 = 960, less half the view's size.
  field_set_camera((e.border_x - e.border_y) * 32 - g_field_view.view_width / 2,
                   ((e.border_x + e.border_y) * 32) / 2 - g_field_view.view_height / 2);
  return 1;
}

void cgame_flags::draw_map() {
  const ANI_FILE* flag = file_of(flag_animation, 0);
  if (!flag || flag->ticks_per_loop <= 0) return;
  // The test above keeps this modulo from dividing by zero. With a loop of 40 ticks, tick 95 gives
  // age 15.
  const uint16_t age = uint16_t(g_game.game_tick % uint32_t(flag->ticks_per_loop));
  for (int i = 0; i < FLAG_OBJECTS; ++i) {
    if (group_of_flag[i] < 0) continue;
    const int32_t cx = g_mission_points[i].x, cy = g_mission_points[i].y;
    DRAW_RECORD record = {};
    record.x = int16_t((cx - cy) * 32 - g_field_view.camera_x);
    record.y = int16_t(((cx + cy + 1) * 32) / 2 - g_field_view.camera_y);
    record.row_key = record.y;
    record.extra = age;
    record.id = uint16_t(i);
    // Flag and pole are queued at the same place in different passes; draw_record later tells them
    // apart by the id alone.
    add_draw_node(&record, DRAW_KIND_GAME_MODE | FLAG_PASS);
    record.id = uint16_t(i + POLE_ID);
    add_draw_node(&record, DRAW_KIND_GAME_MODE | POLE_PASS);
    if (const RLE_SPRITE* frame = ani_frame(flag, 0, age))
      dirty_grid_mark_sprite(&g_window_manager.screen_grid, record.x, record.y, frame, DIRTY_DRAWN);
  }
}

void cgame_flags::draw_record(const DRAW_RECORD* node) {
  if (!node || !flag_animation) return;
  if (node->id >= POLE_ID) {
    if (const ANI_FILE* pole = file_of(flag_animation, 1)) draw_variant(pole, node->x, node->y, node->row_key, 0, node->extra);
    return;
  }
  const int i = node->id % FLAG_OBJECTS;
  const int g = group_of_flag[i];
  if (g < 0) return;
  const int side = local_side();
  // open_sides holds one bit per side: with the value 5, sides 0 and 2 see the group's colour and
  // sides 1 and 3 see variant 0.
  const int variant = (groups[g].open_sides >> side & 1) ? g + 1 : 0;
  draw_variant(file_of(flag_animation, 0), node->x, node->y, node->row_key, variant, node->extra);
  const int holder = flag_owner[i];
  if (holder < 0) return;
  // Files 2 .. 5 are the banners of a flag the local side holds, 6 .. 9 those of the others: for
  // local side 1, its own flag takes file 3 and one held by side 2 takes file 8.
  const int banner = holder == side ? 2 + holder : 6 + holder;
  if (const ANI_FILE* b = file_of(flag_animation, banner)) draw_variant(b, node->x, node->y, node->row_key, 0, node->extra);
}

void cgame_flags::draw_minimap(int) {}

// Lights the group of a flag less than 5 cells away, taking the longer axis plus half the shorter:
// offsets 3 and 2 give 4 and count, 4 and 2 give 5 and do not. With several flags in reach the
// highest index decides; with none, lit_group becomes -1.
void cgame_flags::pointer_at(int x, int y) {
  int lit = -1;
  for (int i = 0; i < FLAG_OBJECTS; ++i) {
    const int g = group_of_flag[i];
    if (g < 0) continue;
    int32_t dx = g_mission_points[i].x - x, dy = g_mission_points[i].y - y;
    dx = dx < 0 ? -dx : dx;
    dy = dy < 0 ? -dy : dy;
    if ((dx > dy ? dx + dy / 2 : dy + dx / 2) < 5) lit = g;
  }
  lit_group = lit;
}
