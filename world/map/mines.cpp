// Mines on the map cells: the description, laying, removing, beliefs per side, setting
// off by entry and by impact, and the local side's mine marks.
#include "world/map/mines.h"

#include <cstdlib>
#include <cstring>

#include "engine/maths/math.h"
#include "engine/module/error_report.h"
#include "game/game_state.h"
#include "controls/field/field_view.h"
#include "units/unit.h"
#include "world/descriptions/desc_collections.h"
#include "world/descriptions/desc_reader.h"
#include "world/descriptions/shot_desc.h"
#include "world/effects/effect_pools.h"
#include "world/land/kinds/picture_kinds.h"
#include "world/land/land_registry.h"
#include "world/map/map_state.h"
#include "world/players/sides.h"
#include "world/view/view_sprites.h"

// Keeps mines as bits in the cell flag words of g_map: one for the mine and one for each side that
// believes in it. Laying, removing and exploding change the mine bit first and then call
// update_mine_knowledge, which brings the given sides' beliefs in line and adds or removes the
// local side's mark. Entry and impact both lead to explode_mine, which sends the shot named in
// g_mines_desc.
MINES_DESC g_mines_desc = {};

namespace {
constexpr const char* TAG = "MAP_MINES";
constexpr uint32_t DESTROYS_MINES = 1u << 15;   // of a shot's destroy-land mask

// Moves a side mask into the belief bits and drops anything above four sides: mask 5 gives the
// first and third belief bit.
uint32_t known_bits(uint32_t sides) { return (sides & 15) << CELL_MINE_KNOWN_SHIFT; }

int invalid_line(const char* line) {
  report_error(TAG, "invalid minesdesc line\n%s", line);
  return 0;
}

// One key line of misc\mines; 0 after a report.
int take_mines_line(MINES_DESC& d, const LINE_TOKENIZER& t, const char* line, int got) {
  if (got != DESC_LINE_KEY) return invalid_line(line);
  const char* key = t.lower_text[0];
  const int32_t value = t.int_value[1];
  if (!strcmp(key, "vor")) d.mark_picture = value;
  else if (!strcmp(key, "damage")) d.damage = value;
  else if (!strcmp(key, "destroyobjs")) d.kept = value;
  else if (!strcmp(key, "radius")) d.radius = value;
  else if (!strcmp(key, "level")) {
    if (value < 0 || value >= VIEW_PENDING_LAYERS) return invalid_line(line);
    d.level = value;
  } else if (!strcmp(key, "shot")) {
    DESC* found = nullptr;
    if (!find_desc(&g_shots, t.lower_text[1], &found, 0, 0)) return 0;
    d.shot = static_cast<SHOT_DESC*>(found);
  } else {
    return invalid_line(line);
  }
  return 1;
}

uint32_t mark_layers() { return 1u << (uint32_t(g_mines_desc.level) & 7); }
}  // namespace

int load_mines_desc() {
  g_mines_desc = MINES_DESC{};
  // Lines are collected in a local copy, so a failed read leaves the defaults set above and not a
  // half-filled description.
  MINES_DESC read{};
  const int ok = read_desc_lines("misc\\mines", [&](const LINE_TOKENIZER& t, const char* line, int got) {
    return take_mines_line(read, t, line, got);
  });
  if (!ok) return 0;
  g_mines_desc = read;
  return 1;
}

int lay_mine(int x, int y, uint32_t sides) {
  if (!map_cell_on_map(x, y)) return 0;
  uint32_t& f = g_map.flags[map_cell_index(x, y)];
  // One mine per cell, and none where a quarter is blocked or a crossing lies.
  if (f & (CELL_MINE | CELL_BLOCKED_QUARTERS | CELL_CROSSING_MASK)) return 0;
  f |= CELL_MINE;
  update_mine_knowledge(x, y, sides);
  return 1;
}

int remove_mine(int x, int y, uint32_t sides) {
  if (!map_cell_on_map(x, y)) return 0;
  uint32_t& f = g_map.flags[map_cell_index(x, y)];
  if (!(f & CELL_MINE)) return 0;
  f &= ~CELL_MINE;
  // The mine bit is already clear, so this drops the belief of the given sides; the others go on
  // believing in the mine.
  update_mine_knowledge(x, y, sides);
  return 1;
}

void update_mine_knowledge(int x, int y, uint32_t sides) {
  if (!map_cell_on_map(x, y)) return;
  uint32_t& f = g_map.flags[map_cell_index(x, y)];
  const uint32_t old = f;
  // With a mine the given sides learn of it, without one they forget it; the other sides' bits
  // stay as they are.
  const uint32_t now = (old & CELL_MINE) ? old | known_bits(sides) : old & ~known_bits(sides);
  f = now;
  const uint32_t local = known_bits(g_game.local_side_bit);
  if ((old & local) && !(now & local)) remove_view_sprites(mine_mark_owner(x, y), mark_layers());
  // The flags must be stored before this call, because add_mine_mark reads the belief bit back
  // from the map. Cell (5, 3) has its corner at 64, 128 before the camera is taken off.
  if (!(old & local) && (now & local))
    add_mine_mark(x, y, 32 * (x - y) - g_field_view.camera_x, 16 * (x + y) - g_field_view.camera_y);
}

// Works on the 5 x 5 cells around the point and also clears the side's beliefs in mines that are
// gone. Cells off the map are passed over by update_mine_knowledge.
void reveal_mines_around(int x, int y, int player) {
  if (player < 0 || player > 12) return;
  const uint32_t side_bit = g_side_bits[player] & 15u;
  for (int cy = y - 2; cy <= y + 2; ++cy)
    for (int cx = x - 2; cx <= x + 2; ++cx) update_mine_knowledge(cx, cy, side_bit);
}

void explode_mine(int x, int y, uint16_t target, uint32_t sides) {
  if (!map_cell_on_map(x, y) || !(g_map.flags[map_cell_index(x, y)] & CELL_MINE)) return;
  SHOT_DESC* shot = g_mines_desc.shot;
  // Without a shot or a record for it the mine stays in place.
  if (!shot) return;
  SHOT_RECORD* record = shot->take_record(0);
  if (!record) return;
  record->shooter = SHOT_NO_SHOOTER;
  record->target = target;
  record->target_x = uint16_t(32 * x + 16);
  record->target_y = uint16_t(32 * y + 16);
  record->damage = uint16_t(g_mines_desc.damage);
  record->start_x = uint16_t(32 * x);
  record->start_y = uint16_t(32 * y);
  record->owner = UNIT_OWNER_NOBODY;
  record->spare = 0;
  shot->scatter_shot(record, 4, 0, 0, 1);
  // The cell is read again after the shot, so a mine gone by then is not taken away twice.
  uint32_t& f = g_map.flags[map_cell_index(x, y)];
  if (!(f & CELL_MINE)) return;
  f &= ~CELL_MINE;
  update_mine_knowledge(x, y, sides);
}

void mine_check_entry(int x, int y, UNIT* unit) {
  if (!map_cell_on_map(x, y) || !(g_map.flags[map_cell_index(x, y)] & CELL_MINE)) return;
  explode_mine(x, y, unit ? unit->id : 0, g_map.fog[map_cell_index(x, y)] & 15u);
}

int mine_check_impact(int x, int y, SHOT_RECORD* shot) {
  if (!map_cell_on_map(x, y) || !shot || !shot->description) return -1;
  if (!(g_map.flags[map_cell_index(x, y)] & CELL_MINE) || !(shot->description->land_mask & DESTROYS_MINES)) return -1;
  int sx, sy;
  shot_position(shot, &sx, &sy);
  // Cell (2, 3) has its centre at 80, 112; a distance equal to the radius still sets the mine off.
  if (math_octagonal(sx - (32 * x + 16), sy - (32 * y + 16)) <= g_mines_desc.radius) explode_mine(x, y, 0, g_map.fog[map_cell_index(x, y)] & 15u);
  return -1;
}

bool mine_mark_sprite(int x, int y, int view_x, int view_y, VIEW_SPRITE* sprite) {
  auto* craters = dynamic_cast<LAND_PICTURE_KIND*>(g_land_registry[LAND_KIND_VOR]);
  const uint8_t* picture = craters ? craters->record_of(g_mines_desc.mark_picture) : nullptr;
  if (!picture) return false;
  *sprite = VIEW_SPRITE{};
  // The low bits of the cell's coordinates vary the mark's place from cell to cell: x adds -3 to 4
  // pixels, y adds 13 to 16.
  sprite->x = int16_t(view_x + (x & 7) - 3);
  sprite->y = int16_t(view_y + (y & 3) + 13);
  sprite->depth = sprite->y;
  sprite->owner = mine_mark_owner(x, y);
  sprite->picture = reinterpret_cast<const RLE_SPRITE*>(picture);
  sprite->palette = craters->colours;
  return true;
}

void add_mine_mark(int x, int y, int view_x, int view_y) {
  if (!map_cell_on_map(x, y)) return;
  // The belief bit decides, not the mine bit, so a mine that is gone keeps its mark until the
  // local side learns of it.
  if (!(g_map.flags[map_cell_index(x, y)] & known_bits(g_game.local_side_bit))) return;
  VIEW_SPRITE sprite;
  if (mine_mark_sprite(x, y, view_x, view_y, &sprite)) add_view_sprite(int(g_mines_desc.level & 7), &sprite);
}
