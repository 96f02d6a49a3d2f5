// The map's layers, the object-record pool with its eviction, chain walks and the cell
// services.
#include "world/map/map_state.h"

#include <algorithm>
#include <cstring>

#include "engine/module/error_report.h"
#include "engine/module/memory.h"
#include "engine/maths/random.h"
#include "game/game_state.h"
#include "units/unit_services.h"
#include "world/map/land_base.h"
#include "world/map/mines.h"
#include "world/players/phrases.h"
#include "world/view/view_sprites.h"

MAP_STATE g_map = {};

namespace {

constexpr uint32_t TEXT_NO_MEMORY = 22;
constexpr uint32_t EVICT_CLASSES = 32;    // class values below this may be evicted
constexpr uint32_t EVICT_TARGET = 1024;   // the threshold is where the counted records reach this

// Beside each record a serial number that changes whenever the record is taken, so that a
// chain walk can tell a record it saw from one freed and taken again meanwhile. It lives
// in the pool's block, after the records; it is not part of the map's saved state.
uint32_t* g_serials = nullptr;
uint32_t g_serial_counter = 0;

size_t serials_offset(int32_t n) { return ((size_t)n * sizeof(MAP_OBJECT_RECORD) + 3) & ~(size_t)3; }

bool valid_index(uint32_t index) { return g_map.pool && index < (uint32_t)g_map.pool_capacity; }

// Finds index in the chain of cell (x, y): true with *before the record that links to it
// (65535 when it heads the chain); false when it is not in that chain.
bool find_in_chain(int x, int y, uint16_t index, uint16_t* before) {
  *before = MAP_NO_RECORD;
  uint16_t at = g_map.cells[map_cell_index(x, y)].objects;
  for (int32_t steps = 0; steps < g_map.pool_capacity && valid_index(at); ++steps) {
    if (at == index) return true;
    *before = at;
    at = g_map.pool[at].next;
  }
  return false;
}

// Unlinks index from the chain of cell (x, y); false when it is not in that chain.
bool unlink_from_cell(int x, int y, uint16_t index) {
  uint16_t before;
  if (!find_in_chain(x, y, index, &before)) return false;
  if (before == MAP_NO_RECORD) g_map.cells[map_cell_index(x, y)].objects = g_map.pool[index].next;
  else g_map.pool[before].next = g_map.pool[index].next;
  return true;
}

// The class value of a record for eviction; -1 for one whose kind is not registered
// (never counted, never evicted). Negative answers count as 0.
int eviction_value(int x, int y, MAP_OBJECT_RECORD* r) {
  LAND_BASE* kind = land_kind_of(r->code);
  if (!kind) return -1;
  int value = kind->class_value(x, y, r);
  return value < 0 ? 0 : value;
}

template <class VISIT>
void for_each_map_record(VISIT visit) {
  for (int y = 0; y < g_map.height; ++y) {
    for (int x = 0; x < g_map.width; ++x) {
      for (CELL_RECORD_WALK walk(x, y); MAP_OBJECT_RECORD* r = walk.next();) visit(x, y, r);
    }
  }
}

}  // namespace

void map_init_cells() {
  for (int y = 0; y < g_map.height; ++y) {
    for (int x = 0; x < g_map.width; ++x) {
      int i = map_cell_index(x, y);
      g_map.cells[i] = CELL_RECORD{0xF800, MAP_NO_RECORD};
      g_map.flags[i] = 0;
      g_map.occupancy[i] = 0;
      for (uint16_t& count : g_map.occupancy_counts[i]) count = 0;
      g_map.unit_ids[i] = 0;
      g_map.effect_heads[i] = MAP_NO_EFFECT;
      g_map.fog[i] = 0;
      g_map.buildings[i] = 0;
      g_map.planning[i] = 0;
    }
  }
}

void map_init_alert_times(uint32_t now) {
  for (uint32_t& time : g_map.area_alert_times) time = now - ((random_local_step() >> 17) & 0x3FFF);
}

void map_mark_border() {
  // The border rule clears bits 13-29; the water bit is map data that only the map file
  // writes, so it stays.
  constexpr uint32_t kKept = 0xC0001FFFu | CELL_WATER;
  for (int y = 0; y < g_map.height; ++y) {
    for (int x = 0; x < g_map.width; ++x) {
      int ring = std::min(std::min(x, y), std::min(g_map.width - 1 - x, g_map.height - 1 - y));
      if (ring >= MAP_BORDER_RINGS) continue;
      uint32_t& f = g_map.flags[map_cell_index(x, y)];
      f = (f & kKept) | CELL_BORDER | CELL_BLOCKED_QUARTERS;
      if (ring < MAP_BORDER_RINGS - 1) f |= CELL_BLOCKS_FIRE;
    }
  }
}

int alloc_map_objects(int32_t n) {
  free_map_objects();
  if (n < 0 || n > MAP_POOL_MAX) {
    report_error("ZR_MAP_OBJLIST", "Bad object record count %d (at most %d)\n", n, MAP_POOL_MAX);
    return 0;
  }
  g_map.free_head = MAP_NO_RECORD;
  if (n == 0) return 1;
  size_t bytes = serials_offset(n) + (size_t)n * sizeof(uint32_t);
  void* block = mem_alloc(bytes, "mapobjects");
  if (!block) {
    report_error_id("ZR_MAP_OBJLIST", TEXT_NO_MEMORY);
    return 0;
  }
  memset(block, 0, bytes);
  g_map.pool = static_cast<MAP_OBJECT_RECORD*>(block);
  g_serials = reinterpret_cast<uint32_t*>(static_cast<char*>(block) + serials_offset(n));
  g_map.pool_capacity = n;
  for (int32_t i = 0; i < n; ++i) {
    g_map.pool[i].next = (uint16_t)(i + 1 < n ? i + 1 : MAP_NO_RECORD);
    g_map.pool[i].code = MAP_FREE_CODE;
  }
  g_map.free_head = 0;
  return 1;
}

void free_map_objects() {
  mem_free(g_map.pool);
  g_map.pool = nullptr;
  g_serials = nullptr;
  g_map.pool_capacity = 0;
  g_map.free_head = MAP_NO_RECORD;
}

MAP_OBJECT_RECORD* map_object(uint16_t index) { return valid_index(index) ? &g_map.pool[index] : nullptr; }

uint16_t map_object_index(const MAP_OBJECT_RECORD* record) {
  uintptr_t at = reinterpret_cast<uintptr_t>(record);
  uintptr_t base = reinterpret_cast<uintptr_t>(g_map.pool);
  if (!g_map.pool || at < base) return MAP_NO_RECORD;
  uintptr_t offset = at - base;
  if (offset % sizeof(MAP_OBJECT_RECORD)) return MAP_NO_RECORD;
  uintptr_t index = offset / sizeof(MAP_OBJECT_RECORD);
  return index < (uintptr_t)g_map.pool_capacity ? (uint16_t)index : MAP_NO_RECORD;
}

uint16_t take_map_object() {
  uint16_t index = g_map.free_head;
  if (!valid_index(index)) return MAP_NO_RECORD;
  g_map.free_head = g_map.pool[index].next;
  g_map.pool[index].next = MAP_NO_RECORD;
  g_serials[index] = ++g_serial_counter;
  return index;
}

uint16_t add_map_object(int pixel_x, int pixel_y, uint16_t code, uint32_t sides) {
  int x = pixel_x >> 5, y = pixel_y >> 5;
  if (!map_cell_on_map(x, y) || code == MAP_FREE_CODE) return MAP_NO_RECORD;
  uint16_t index = take_map_object();
  if (index == MAP_NO_RECORD) {
    evict_map_objects();
    index = take_map_object();
    if (index == MAP_NO_RECORD) return MAP_NO_RECORD;
  }
  MAP_OBJECT_RECORD& r = g_map.pool[index];
  r.position = (uint8_t)((sides & 0xF) | ((pixel_x >> 3) & 3) << 4 | ((pixel_y >> 3) & 3) << 6);
  r.code = code;
  CELL_RECORD& cell = g_map.cells[map_cell_index(x, y)];
  r.next = cell.objects;
  cell.objects = index;
  return index;
}

void remove_map_object(int x, int y, MAP_OBJECT_RECORD* record) {
  uint16_t index = map_object_index(record);
  if (index == MAP_NO_RECORD || record->code == MAP_FREE_CODE || !map_cell_on_map(x, y)) return;
  // Only a record of this cell's chain may go; anything else would tangle the chains.
  uint16_t before;
  if (!find_in_chain(x, y, index, &before)) return;
  if (record->position & g_game.local_side_bit & 0xF) remove_view_sprites(map_object_owner(index), ALL_VIEW_LAYERS);
  if (LAND_BASE* kind = land_kind_of(record->code)) kind->removal_notice(x, y, record);
  // The notice may have taken the record off already.
  if (record->code == MAP_FREE_CODE || !unlink_from_cell(x, y, index)) return;
  record->code = MAP_FREE_CODE;
  record->next = g_map.free_head;
  g_map.free_head = index;
}

void evict_map_objects() {
  uint32_t counters[EVICT_CLASSES] = {};
  for_each_map_record([&](int x, int y, MAP_OBJECT_RECORD* r) {
    int value = eviction_value(x, y, r);
    if (value >= 0 && value < (int)EVICT_CLASSES) ++counters[value];
  });
  int threshold = 0;
  for (uint32_t sum = 0; threshold < (int)EVICT_CLASSES; ++threshold) {
    sum += counters[threshold];
    if (sum >= EVICT_TARGET) break;
  }
  if (threshold == (int)EVICT_CLASSES) --threshold;
  while (threshold >= 0 && counters[threshold] == 0) --threshold;
  if (threshold < 0) return;   // no record may be evicted at all
  for_each_map_record([&](int x, int y, MAP_OBJECT_RECORD* r) {
    int value = eviction_value(x, y, r);
    if (value < 0 || value > threshold) return;
    // Every record at the threshold steps the generator once, removed or not.
    if (value == threshold && (random_sync_step() & 0x30000u) != 0) return;
    remove_map_object(x, y, r);
  });
}

CELL_RECORD_WALK::CELL_RECORD_WALK(int x, int y) : x_(x), y_(y) {
  if (!map_cell_on_map(x, y) || !g_map.pool) return;
  take_part(g_map.cells[map_cell_index(x, y)].objects);
}

bool CELL_RECORD_WALK::alive(const ENTRY& e) const {
  return valid_index(e.index) && g_map.pool[e.index].code != MAP_FREE_CODE && g_serials[e.index] == e.serial;
}

void CELL_RECORD_WALK::take_part(uint16_t first) {
  count_ = at_ = 0;
  successor_seen_ = false;
  // A chain never holds more records than the pool; a longer one is damaged and cut.
  for (uint16_t i = first; valid_index(i) && count_ < PART_ENTRIES && taken_ < (uint32_t)g_map.pool_capacity;
       i = g_map.pool[i].next, ++taken_) {
    entries_[count_++] = ENTRY{i, g_serials[i]};
  }
}

bool CELL_RECORD_WALK::next_part_start(uint16_t* first) const {
  // The successor seen when the part's last record was handed out, unless the caller
  // removed it since (then it is not to be handed out anyway, but its place is lost).
  if (successor_seen_ && !valid_index(successor_.index)) {
    *first = MAP_NO_RECORD;
    return true;
  }
  if (successor_seen_ && alive(successor_)) {
    *first = successor_.index;
    return true;
  }
  // Else the last record of the part still in the chain leads past the removed ones;
  // records are only ever linked at a chain's head, never after it.
  for (uint32_t k = count_; k-- > 0;) {
    if (alive(entries_[k])) {
      *first = g_map.pool[entries_[k].index].next;
      return true;
    }
  }
  return false;
}

MAP_OBJECT_RECORD* CELL_RECORD_WALK::next() {
  for (;;) {
    while (at_ < count_) {
      const ENTRY& e = entries_[at_++];
      if (!alive(e)) continue;
      if (at_ == count_) {
        const uint16_t after = g_map.pool[e.index].next;
        successor_ = valid_index(after) ? ENTRY{after, g_serials[after]} : ENTRY{MAP_NO_RECORD, 0};
        successor_seen_ = true;
      }
      return &g_map.pool[e.index];
    }
    if (count_ < PART_ENTRIES || taken_ >= (uint32_t)g_map.pool_capacity) return nullptr;
    uint16_t first;
    if (!next_part_start(&first)) {
      report_error("ZR_MAP_OBJLIST", "Walk of cell %d,%d lost its place: its records were removed\n", x_, y_);
      count_ = at_ = 0;
      return nullptr;
    }
    take_part(first);
    if (count_ == 0) return nullptr;
  }
}

void set_cell_block_flag(int x, int y, int value) {
  if (!map_cell_interior(x, y)) return;
  uint32_t& f = g_map.flags[map_cell_index(x, y)];
  f = (f & ~CELL_BLOCKS_FIRE) | ((uint32_t)value & 1) << 11;
}

int is_crossing_site(int x, int y) {
  if (!map_cell_interior(x, y)) return 0;
  return (g_map.flags[map_cell_index(x, y)] & CELL_CROSSING_MASK) != 0;
}

void check_cell_entry(int x, int y, UNIT* unit) {
  if (!map_cell_on_map(x, y)) return;
  mine_check_entry(x, y, unit);
  land_cell_entered(x, y, unit);
}

void wipe_cell(int x, int y, int kind, int flag, int player) {
  if (!map_cell_on_map(x, y)) return;
  g_map.flags[map_cell_index(x, y)] &= ~(CELL_MINE | CELL_MINE_KNOWN_MASK);
  kill_units_on_cell(x, y, kind, flag, player);
  land_cell_wiped(x, y, player);
}

void notify_cell_seen(int x, int y, uint32_t sides) {
  if (!map_cell_on_map(x, y)) return;
  building_cell_seen(x, y, sides);
  for (CELL_RECORD_WALK walk(x, y); MAP_OBJECT_RECORD* r = walk.next();) {
    if (LAND_BASE* kind = land_kind_of(r->code)) kind->record_event(x, y, r, sides);
  }
}

int map_impact_type(int x, int y, SHOT_RECORD* shot) {
  int ground = map_cell_on_map(x, y) ? (int)((g_map.flags[map_cell_index(x, y)] & CELL_GROUND_MASK) >> CELL_GROUND_SHIFT) : 0;
  int building = building_impact(shot);
  int value = building > ground ? building : ground;
  for (int cy = y - 2; cy <= y + 2; ++cy) {
    for (int cx = x - 2; cx <= x + 2; ++cx) {
      if (!map_cell_on_map(cx, cy)) continue;
      mine_check_impact(cx, cy, shot);
      value = land_cell_value(cx, cy, shot, value);
    }
  }
  return value;
}

void free_map() {
  phrases_free();
  free_map_objects();
}
