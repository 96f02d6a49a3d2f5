// The rule state's part of the world hash, each field by value in a fixed order.
#include "game/mission/rule_state_hash.h"

#include "game/census.h"
#include "game/game_state.h"
#include "game/mission/mission_groups.h"
#include "game/mission/mission_state.h"
#include "game/modes/cgame_modes.h"
#include "world/map/zones.h"

namespace {

// Folds the rule state into one running 64-bit value, so two machines with equal state get equal
// results. rule_state_hash passes a single FNV through the sections, starting from the caller's
// hash. The order of the calls and of the fields within them is part of the result: moving, adding
// or dropping one changes the hash on that machine. Fields are fed as numbers, never as raw
// structs, so padding and pointers stay out.
struct FNV {
  uint64_t h;
  void byte(uint8_t b) { h = (h ^ b) * 1099511628211ull; }
  void u32(uint32_t v) {
    // The low byte goes first whatever the processor's byte order.
    for (int i = 0; i < 4; ++i) byte(uint8_t(v >> (8 * i)));
  }
  void i32(int32_t v) { u32(uint32_t(v)); }
};

void statistics(FNV& f, const cgame& mode) {
  for (int p = 0; p < CGAME_PLAYERS; ++p) {
    for (int c = 0; c < CGAME_CATEGORIES; ++c) f.i32(mode.kills[p][c]), f.i32(mode.losses[p][c]);
    f.i32(mode.score[p]);
  }
}

void flag_state(FNV& f, const cgame_flags& m) {
  f.i32(m.once);
  for (uint32_t s : m.side_flags) f.u32(s);
  for (int32_t e : m.start_entry) f.i32(e);
  for (int i = 0; i < FLAG_OBJECTS; ++i) f.i32(m.group_of_flag[i]), f.i32(m.flag_owner[i]);
  f.i32(m.group_count);
  // The count is hashed before the entries, and entries beyond it are left out because their
  // contents carry no meaning for the comparison.
  for (int g = 0; g < m.group_count; ++g) {
    const FLAG_GROUP& fg = m.groups[g];
    f.i32(fg.flags), f.i32(fg.open_sides), f.i32(fg.reserve_count);
    for (int k = 0; k < fg.reserve_count; ++k) f.i32(fg.reserve_delay[k]);
    f.i32(fg.plane_count), f.i32(fg.bomb_count), f.i32(fg.phrase_count);
  }
}

void mission_state(FNV& f) {
  f.i32(g_mission.outcome), f.i32(g_mission.detail), f.i32(g_mission.script_count);
  // Addresses differ between machines, so a script adds only whether it still has words; one that
  // finishes turns its 1 into 0.
  for (int32_t i = 0; i < g_mission.script_count; ++i) f.u32(g_mission.scripts[i].words ? 1 : 0);
  const SCRIPT_MEMORY& m = g_script_memory;
  for (uint32_t t : m.timers) f.u32(t);
  for (int32_t v : m.variables) f.i32(v);
  f.i32(m.countdown);
  f.u32(m.waypoint_count);
  // The second bound keeps the loop inside the array whatever the count says.
  for (uint32_t i = 0; i < m.waypoint_count && i < SCRIPT_WAYPOINTS; ++i)
    f.byte(m.waypoints[i].type), f.u32(m.waypoints[i].x), f.u32(m.waypoints[i].y);
}

void groups(FNV& f) {
  for (const MIS_GROUP& g : g_mis_groups) {
    f.byte(g.owner), f.byte(g.mode), f.u32(g.flags);
    f.byte(g.target_group[0]), f.byte(g.target_group[1]), f.byte(g.zone[0]), f.byte(g.zone[1]);
    f.u32(g.support_last), f.u32(g.member_count), f.i32(g.point_x), f.i32(g.point_y), f.byte(g.point_flag);
    f.u32(g.census_units), f.u32(g.census_weapons), f.u32(g.census_queued), f.u32(g.census_pending);
    for (uint16_t z : g.census_zone) f.u32(z);
  }
}

void census(FNV& f) {
  for (const CENSUS_ROW& r : g_census.rows) {
    f.u32(r.units), f.u32(r.weapons), f.u32(r.queued), f.u32(r.pending);
    for (uint16_t z : r.zone_units) f.u32(z);
  }
  for (const MAP_ZONE& z : g_map_zones)
    for (uint32_t c : z.unit_counts) f.u32(c);
}

}  // namespace

uint64_t rule_state_hash(uint64_t h) {
  FNV f{h};
  if (const cgame* mode = g_game.game_mode) {
    statistics(f, *mode);
    // Only a mode that is a cgame_flags has this extra state; other modes add just their
    // statistics.
    if (const cgame_flags* flags = dynamic_cast<const cgame_flags*>(mode)) flag_state(f, *flags);
  }
  mission_state(f);
  groups(f);
  census(f);
  return f.h;
}
