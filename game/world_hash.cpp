// The world hash: each unit's synchronised fields by family, the map layers the units
// write, and the waiting and flying shots.
#include "game/world_hash.h"

#include <cstring>
#include <initializer_list>
#include <vector>

#include "engine/maths/random.h"
#include "game/game_state.h"
#include "game/mission/rule_state_hash.h"
#include "game/save/save_sections.h"
#include "game/save/save_stream.h"
#include "units/ai/car_rocket_links.h"
#include "units/ai/van_engineer_links.h"
#include "units/classes/unit_classes.h"
#include "units/unit_services.h"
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

// Flag bits 0 to 7; selection, drawing and highlights are each machine's own.
constexpr uint16_t kSynchronisedFlags = 0xFF;

// A unit argument by its id, a cell or point by its coordinates.
void hash_arg(HASH& h, const UNIT_ARG& arg) {
  if (const UNIT* u = arg.unit()) h.u8(1), h.unit(u);
  else h.u8(0), h.i16(arg.x()), h.i16(arg.y());
}

void hash_path(HASH& h, const PATH_STATE& p) {
  h.u8(p.status), h.u16(p.wait_count), h.i32(p.base_length), h.f64(p.base_progress);
  h.u8(p.ring_head), h.u8(p.ring_tail), h.u8(uint8_t(p.ring_mark));
  h.bytes(p.steps, sizeof p.steps);
  h.u8(p.retry_count), h.u8(p.retry_delay), h.u32(p.search_count);
}

void hash_snapshot(HASH& h, const UNIT_SNAPSHOT& s) {
  if (!s.description) {
    h.u8(0);
    return;
  }
  h.u8(1), h.text(s.description->name);
  h.u16(s.health), h.u16(s.ammunition[0]), h.u16(s.ammunition[1]), h.u16(s.experience);
  h.u8(s.state[0]), h.u8(s.state[1]);
}

void hash_common(HASH& h, const UNIT* u) {
  h.u16(u->id), h.u8(u->owner), h.u16(uint16_t(u->flags & kSynchronisedFlags)), h.u8(u->action);
  hash_arg(h, u->action_arg);
  h.unit(u->target), h.unit(u->retaliation_target), h.u8(u->retaliation_age), h.u16(u->retaliation_damage);
  h.u16(u->ticks_since_hit), h.u8(u->team_sight), h.u8(u->sight_phase);
  h.u8(u->orders.head), h.u8(u->orders.tail);
  // The waiting entries only: spent ones (outside head .. tail) are never read again, and a
  // load keeps no unit of theirs.
  const int waiting = (u->orders.tail - u->orders.head) & (ORDER_RING_SIZE - 1);
  for (int k = 0; k < waiting; ++k) {
    const ORDER_ENTRY& e = u->orders.entries[(u->orders.head + k) & (ORDER_RING_SIZE - 1)];
    h.u8(e.code);
    hash_arg(h, e.arg);
  }
  h.i16(u->cell_x), h.i16(u->cell_y), h.i16(u->offset_x), h.i16(u->offset_y);
  h.i16(u->health), h.u16(u->ammunition[0]), h.u16(u->ammunition[1]), h.u16(u->experience);
  h.u8(u->return_count), h.u8(u->group_key), h.u8(u->last_damage), h.u32(u->last_hit_tick);
  h.dwords(u->sound_cooldowns, 5);
  h.u8(u->mis_group), h.u32(u->ai_flags), h.unit(u->ai_target);
}

// A plane by its place in the wings: wing index and plane index (0, 0 none).
void hash_plane(HASH& h, const PLANE* plane) {
  uint16_t wing_index = 0, plane_index = 0;
  uint16_t wi = 1;
  for (const WING* w = g_wings; plane && w && !wing_index; w = w->next, ++wi) {
    uint16_t pi = 1;
    for (const PLANE* p = w->planes; p; p = p->next, ++pi)
      if (p == plane) {
        wing_index = wi, plane_index = pi;
        break;
      }
  }
  h.u16(wing_index), h.u16(plane_index);
}

void hash_float(HASH& h, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  h.u32(bits);
}

// The crew places are hashed with every unit's.
void hash_gun(HASH& h, const GUN_UNIT* g) {
  h.unit(g->tractor), h.u8(g->fire_anim), h.u8(g->barrel_facing), h.u8(g->wanted_barrel), h.u8(g->barrel_delay);
  h.i16(g->work_timer), h.u8(g->burst_left), h.u8(g->limber), h.u8(g->step_dir[0]), h.u8(g->step_dir[1]);
  hash_float(h, g->tow_x), hash_float(h, g->tow_y);
  h.u8(g->ai_tractor_wait), h.u8(g->ai_pick_delay);
  if (const auto* a = dynamic_cast<const ATG_UNIT*>(g)) h.unit(a->fire_target), h.u16(a->rescan_delay);
  if (const auto* z = dynamic_cast<const SZENIT_UNIT*>(g)) {
    h.u16(z->air_rescan_delay), h.u8(z->elevation);
    hash_plane(h, z->air_target);
  }
}

void hash_large(HASH& h, const LARGE_UNIT* l) {
  h.u8(l->facing), h.u8(l->wanted_facing), h.u8(l->turn_delay);
  h.i16(l->footprint.x), h.i16(l->footprint.y), h.u8(l->footprint.direction), h.u8(l->footprint.mode);
  h.u8(l->destination_kind);
  hash_arg(h, l->destination);
  h.i16(l->waypoint_x), h.i16(l->waypoint_y), h.u16(l->crush_meter);
  if (const auto* m = dynamic_cast<const MOVING_UNIT*>(l)) h.u8(m->immobile), h.bytes(m->step_history, 3);
  if (const auto* g = dynamic_cast<const GUN_UNIT*>(l)) hash_gun(h, g);
  if (const auto* a = dynamic_cast<const ARMOUR_UNIT*>(l)) {
    h.u8(a->turret_facing), h.u8(a->turret_wanted), h.u8(a->turret_hold), h.bytes(a->flash_timers, 2);
    for (int w = 0; w < 2; ++w)
      h.unit(a->weapon_target[w]), h.i16(a->weapon_burst[w].timer), h.u8(a->weapon_burst[w].shots);
    h.u16(a->rescan_timer), h.u8(a->ai_state), h.u8(a->ai_start_delay), h.u8(a->ai_zone_delay);
    h.u16(a->ai_wander_delay);
  }
}

// The emplacement's gun, timers and target; its crew goes with every unit's crew places.
void hash_machine(HASH& h, const MACHINE_UNIT* m) {
  h.u8(m->flash_timer), h.u8(m->gun_facing), h.u8(m->wanted_gun_facing), h.u8(m->gun_turn_delay);
  h.i16(m->weapon_timer.timer), h.u8(m->weapon_timer.shots), h.u16(m->rescan_delay), h.unit(m->chosen_target);
  h.u8(m->ai_pick_delay);
}

void hash_para(HASH& h, const PARA_UNIT* p) {
  hash_snapshot(h, p->landing);
  h.u32(p->fall_height), h.u8(p->canopy_frame), h.u8(p->canopy_delay), h.u8(p->facing), h.u8(p->anim_phase);
}

void hash_house(HASH& h, const HOUSE_UNIT* house) {
  h.u8(house->site_index);
  for (int p = 0; p < HOUSE_PLACES; ++p) {
    hash_snapshot(h, house->places[p]);
    h.u8(house->window_countdowns[p]), h.i16(house->fire_timers[p].timer), h.u8(house->fire_timers[p].shots);
    h.unit(house->place_targets[p]);
  }
  h.u16(house->rescan_delay), h.u8(house->known_garrison), h.u8(house->spotted_by), h.u8(house->unload_countdown);
  h.u8(house->ai_pressure), h.u8(house->ai_pick_delay);
  const int site = house->site();
  h.i32(site < 0 ? -1 : house_state(site));
}

// The anti-aircraft vehicle's, command car's and rocket truck's own fields (their think
// fields: hash_truck_ai; the carrier's passengers: its places).
void hash_vehicle_classes(HASH& h, const LARGE_UNIT* l) {
  if (const auto* m = dynamic_cast<const MZENIT_UNIT*>(l)) {
    h.u16(m->air_rescan_timer);
    hash_plane(h, m->air_target);
    h.u8(m->air_engaged), h.bytes(m->barrel_flash, 2);
  }
  if (const auto* j = dynamic_cast<const JEEP_UNIT*>(l)) {
    h.bytes(j->window_timers, JEEP_PASSENGERS), h.bytes(j->fire_directions, JEEP_PASSENGERS);
    for (int i = 0; i < JEEP_PASSENGERS; ++i)
      h.i16(j->fire_timers[i].timer), h.u8(j->fire_timers[i].shots), h.unit(j->place_targets[i]);
    h.u16(j->rescan_delay);
  }
  if (const auto* k = dynamic_cast<const KATYA_UNIT*>(l)) {
    h.i16(k->weapon_burst.timer), h.u8(k->weapon_burst.shots), h.u8(k->deploy_level), h.u8(k->deploy_wish);
  }
}

void hash_small(HASH& h, const SMALL_UNIT* s) {
  h.i16(s->spot.x), h.i16(s->spot.y), h.u8(s->spot.quarter), h.u8(s->spot.side_mask);
  h.u8(s->quarter), h.u8(s->occupancy_mask);
  if (const auto* g = dynamic_cast<const GUNER_UNIT*>(s)) {
    h.u8(g->destination_kind);
    hash_arg(h, g->destination);
    hash_path(h, g->path);
    h.u8(g->move_state);
    h.i16(g->step.x), h.i16(g->step.y), h.u8(g->step.direction), h.u8(g->step.quarter), h.u8(g->step.crosses);
    h.u8(g->heading), h.u8(g->posture), h.u8(g->wanted_posture), h.u8(g->anim), h.u8(g->anim_phase);
    h.unit(g->chosen_target), h.u16(g->rescan_delay), h.i16(g->work_timer), h.u8(g->burst_left);
    h.u8(g->ai_state), h.u8(g->ai_start_delay), h.u8(g->ai_enter_near_delay), h.u8(g->ai_enter_delay);
    h.u8(g->ai_enter_far_delay), h.u8(g->ai_zone_delay), h.u16(g->ai_wander_delay);
  }
  if (const auto* m = dynamic_cast<const MACHINE_UNIT*>(s)) hash_machine(h, m);
  if (const auto* p = dynamic_cast<const PARA_UNIT*>(s)) hash_para(h, p);
  if (const auto* c = dynamic_cast<const CRATE_UNIT*>(s)) h.u8(c->facing), h.u8(c->anim_phase);
}

// The engineer truck's counters and work; its workers are game state too.
void hash_gruz(HASH& h, const GRUZ_UNIT* g) {
  h.unit(g->serve_target), h.u16(g->scan_delay), h.i32(g->work_timer);
  for (int i = 0; i < 2; ++i) {
    h.i16(g->worker_offset[i][0]), h.i16(g->worker_offset[i][1]), h.u8(g->worker_direction[i]);
    h.u8(g->worker_anim[i][0]), h.u8(g->worker_anim[i][1]);
  }
  h.u8(g->build_kind);
}

// What the engineers change on the map besides the flag layer (the blocked quarters of
// obstacles, the bridged cells): the bridges' hit points and states, the building layer,
// and where land objects stand (their kinds by chain; the rest of a code may hold what
// the local side last saw).
void hash_land(HASH& h) {
  for (int site = 0; site < BRIDGE_SITES; ++site) {
    int32_t hp = 0, state = 0;
    if (bridge_site_state(site, &hp, &state)) h.u8(uint8_t(site)), h.i32(hp), h.i32(state);
  }
  h.bytes(g_map.buildings, MAP_CELLS);
  if (!g_map.pool) return;
  h.u16(g_map.free_head);
  for (uint32_t i = 0; i < MAP_CELLS; ++i) h.u16(g_map.cells[i].objects);
  for (int32_t i = 0; i < g_map.pool_capacity; ++i) {
    const MAP_OBJECT_RECORD& r = g_map.pool[i];
    h.u16(r.next), h.u8(uint8_t(r.code == MAP_FREE_CODE ? 0xFF : map_object_kind(r.code)));
  }
}

// The truck classes' computer-player think fields, in their records' order.
void hash_truck_ai(HASH& h, const UNIT* u) {
  if (const JEEP_AI* a = jeep_ai_state(u))
    h.u8(a->ai_state), h.u8(a->ai_start_delay), h.u8(a->ai_zone_delay), h.u16(a->ai_wander_delay);
  if (const FURG_AI* a = furg_ai_state(u)) h.u8(a->ai_zone_delay), h.u8(a->ai_scan_delay), h.u16(a->ai_wander_delay);
  if (const GRUZ_AI* a = gruz_ai_state(u)) h.u8(a->ai_scan_delay), h.u8(a->ai_zone_delay), h.u16(a->ai_wander_delay);
  if (const KATYA_AI* a = katya_ai_state(u)) h.u16(a->ai_fire_delay), h.u8(a->ai_zone_delay), h.u16(a->ai_wander_delay);
}

void hash_unit(HASH& h, UNIT* u) {
  hash_common(h, u);
  if (const auto* l = dynamic_cast<const LARGE_UNIT*>(u)) hash_large(h, l), hash_vehicle_classes(h, l);
  else if (const auto* s = dynamic_cast<const SMALL_UNIT*>(u)) hash_small(h, s);
  else if (const auto* house = dynamic_cast<const HOUSE_UNIT*>(u)) hash_house(h, house);
  if (const auto* g = dynamic_cast<const GRUZ_UNIT*>(u)) hash_gruz(h, g);
  if (const auto* v = dynamic_cast<const FURG_UNIT*>(u)) h.unit(v->towed_gun), h.u8(v->heal_countdown);
  hash_truck_ai(h, u);
  if (const PATH_STATE* p = u->path_record()) hash_path(h, *p);
  int crew = 0;
  if (const CREW_RECORD* places = u->crew_places(&crew))
    for (int i = 0; i < crew; ++i) hash_snapshot(h, places[i].snapshot), h.u8(places[i].extra[0]), h.u8(places[i].extra[1]);
  int capacity = 0;
  uint8_t* count = nullptr;
  if (const UNIT_SNAPSHOT* places = u->passenger_places(&capacity, &count)) {
    h.u8(count ? *count : 0);
    for (int i = 0; i < capacity; ++i) hash_snapshot(h, places[i]);
  }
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

// The wings and their planes as the save writes them (identities as a save numbers them,
// so a game and its reload agree), then the countdowns of every player's planes at base.
void hash_wing_blocks(HASH& h) {
  save_number_objects();
  std::vector<uint8_t> bytes;
  SAVE_STREAM stream;
  save_stream_open_memory(&stream, &bytes);
  wings_save(&stream);
  save_stream_close(&stream);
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
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit) hash_unit(h, u);
  h.dwords(g_map.occupancy, MAP_CELLS);
  h.words(g_map.unit_ids, MAP_CELLS);
  h.bytes(g_map.planning, MAP_CELLS);
  h.dwords(g_map.flags, MAP_CELLS);
  hash_shots(h);
  hash_wing_blocks(h);
  hash_land(h);
  return rule_state_hash(h.h);
}
