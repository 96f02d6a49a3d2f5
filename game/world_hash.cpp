// The world hash: the units' save blocks, the map layers the units write, the waiting and
// flying shots, the wings, and what the engineers and the rules change.
#include "game/world_hash.h"

#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "engine/maths/random.h"
#include "game/game_state.h"
#include "game/save/relocator.h"
#include "game/save/save_stream.h"
#include "game/mission/rule_state_hash.h"
#include "game/save/save_sections.h"
#include "units/classes/unit_classes.h"
#include "units/unit_save.h"
#include "units/unit_services.h"
#include "world/descriptions/desc_collections.h"
#include "world/descriptions/shot_desc.h"
#include "world/descriptions/unit_desc.h"
#include "world/effects/effect_pools.h"
#include "world/land/buildings/houses.h"
#include "world/land/buildings/building_sites.h"
#include "world/map/map_state.h"
#include "world/descriptions/plane_desc.h"
#include "world/players/players.h"

namespace {

constexpr uint64_t kFnvStart = 1469598103934665603ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

struct HASH {
  uint64_t h = kFnvStart;
  void byte(uint8_t b) { h = (h ^ b) * kFnvPrime; }
  void u8(uint8_t v) { byte(v); }
  void u16(uint16_t v) { byte(uint8_t(v)), byte(uint8_t(v >> 8)); }
  void u32(uint32_t v) { u16(uint16_t(v)), u16(uint16_t(v >> 16)); }
  void u64(uint64_t v) { u32(uint32_t(v)), u32(uint32_t(v >> 32)); }
  void i16(int16_t v) { u16(uint16_t(v)); }
  void i32(int32_t v) { u32(uint32_t(v)); }
  void f64(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    u64(bits);
  }
  void f32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    u32(bits);
  }
  void unit(const UNIT* u) { u16(u ? u->id : 0); }
  void text(const char* s) {
    for (; *s; ++s) byte(uint8_t(*s));
    byte(0);
  }
  void bytes(const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) byte(p[i]);
  }
  void words(const uint16_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) u16(p[i]);
  }
  void dwords(const uint32_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) u32(p[i]);
  }
};

// What the engineers change on the map besides the flag layer (the blocked quarters of
// obstacles, the bridged cells): the bridges' hit points and states, the building layer,
// and where land objects stand (their kinds by chain; the rest of a code may hold what
// the local side last saw).
void hash_land(HASH& h) {
  for (int site = 0; site < BRIDGE_SITES; ++site) {
    int32_t hp = 0, state = 0;
    if (bridge_site_state(site, &hp, &state)) h.u8(uint8_t(site)), h.i32(hp), h.i32(state);
  }
  for (int site = 0; site < HOUSE_SITES; ++site)
    if (house_site_used(site)) h.u8(uint8_t(site)), h.i32(house_state(site));
  h.bytes(g_map.buildings, MAP_CELLS);
  if (!g_map.pool) return;
  h.u16(g_map.free_head);
  for (uint32_t i = 0; i < MAP_CELLS; ++i) h.u16(g_map.cells[i].objects);
  for (int32_t i = 0; i < g_map.pool_capacity; ++i) {
    const MAP_OBJECT_RECORD& r = g_map.pool[i];
    h.u16(r.next), h.u8(uint8_t(r.code == MAP_FREE_CODE ? 0xFF : map_object_kind(r.code)));
  }
}

// The units as the unit section writes them: per unit its identity, its description's
// and its class's write_state block, every identity numbered as a save numbers it (units
// in list order, descriptions in catalogue order, planes wing by wing), with flag bits 8
// to 13 masked, so that every saved field is compared. The save's own numbering is kept
// aside meanwhile.
void hash_units(HASH& h) {
  static std::vector<uint8_t> bytes;
  static std::vector<uint32_t> starts;
  SAVE_IDENTITIES kept;
  std::swap(kept, g_save_ids);
  g_save_ids.clear();
  uint32_t n = 0;
  for (const UNIT* u = g_unit_table.first; u && n <= UNIT_TABLE_SIZE; u = u->next_unit, ++n)
    g_save_ids.number(SAVE_UNITS, u);
  for (const DESC* d = g_units.first; d; d = d->next) g_save_ids.number(SAVE_UNIT_DESCS, d);
  for (const WING* w = g_wings; w; w = w->next)
    for (const PLANE* p = w->planes; p; p = p->next) g_save_ids.number(SAVE_PLANES, p);
  bytes.clear();
  starts.clear();
  SAVE_STREAM s;
  save_stream_open_memory(&s, &bytes);
  uint32_t i = 0;
  for (UNIT* u = g_unit_table.first; u && i < n; u = u->next_unit, ++i) {
    save_u32(&s, g_save_ids.of(SAVE_UNITS, u));
    save_u32(&s, g_save_ids.of(SAVE_UNIT_DESCS, u->description));
    starts.push_back(s.written);
    u->write_state(&s);
  }
  save_stream_close(&s);
  std::swap(kept, g_save_ids);
  for (uint32_t start : starts) bytes[start + UNIT_FLAGS_OFFSET + 1] &= uint8_t(~0x3Fu);
  h.u32(n);
  h.bytes(bytes.data(), bytes.size());
}

void hash_shots(HASH& h) {
  if (!g_shot_pool.records) return;
  for (uint16_t head : {g_shot_pool.waiting_head, g_shot_pool.flying_head}) {
    h.u16(0xFFFF);   // list boundary
    // A list longer than the pool is a corrupt chain: stop instead of looping.
    uint32_t n = 0;
    for (const SHOT_RECORD* r = shot_at(head); r && n < SHOT_POOL_SIZE; r = shot_at(r->next), ++n) {
      h.u16(shot_index(r)), h.text(r->description ? r->description->name : "");
      h.u16(r->shooter), h.u16(r->target), h.u16(r->target_x), h.u16(r->target_y), h.u16(r->damage);
      h.u8(r->step), h.u8(r->steps), h.u16(r->start_x), h.u16(r->start_y), h.u8(r->direction);
      h.u8(r->counter), h.u8(r->owner);
    }
  }
}

// The wings and their planes as the wing section writes them (identities as a save
// numbers them, so a game and its reload agree; the save's own numbering is kept aside),
// then the countdowns of every player's planes at base.
void hash_wing_blocks(HASH& h) {
  static std::vector<uint8_t> bytes;
  SAVE_IDENTITIES kept;
  std::swap(kept, g_save_ids);
  g_save_ids.clear();
  bytes.clear();
  SAVE_STREAM stream;
  save_stream_open_memory(&stream, &bytes);
  wings_save(&stream);
  save_stream_close(&stream);
  std::swap(kept, g_save_ids);
  h.u16(0xFFFF);
  h.bytes(bytes.data(), bytes.size());
  for (const PLAYER_RECORD& player : g_players)
    for (const PLANE_SLOT& slot : player.planes) {
      h.i32(slot.limit);
      for (const PLANE_NODE* node = slot.planes; node; node = node->next) h.u16(node->countdown);
      h.u16(0xFFFF);
    }
}

}  // namespace

uint64_t world_state_hash() {
  HASH h;
  h.u32(g_game.game_tick);
  h.u32(random_sync_state());
  hash_units(h);
  h.dwords(g_map.occupancy, MAP_CELLS);
  h.words(g_map.unit_ids, MAP_CELLS);
  h.bytes(g_map.planning, MAP_CELLS);
  h.dwords(g_map.flags, MAP_CELLS);
  hash_shots(h);
  hash_wing_blocks(h);
  hash_land(h);
  return rule_state_hash(h.h);
}
