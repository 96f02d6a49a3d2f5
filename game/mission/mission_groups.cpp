// The mission groups: loading (with the scripts), the network defaults, the per-tick
// group point and automatic support requests, and the groups' operations for the scripts.
#include "game/mission/mission_groups.h"

#include "controls/commands/order_executors.h"
#include "game/game_state.h"
#include "game/mission/mission_state.h"
#include "game/mission_groups.h"
#include "engine/module/memory.h"
#include "units/unit_orders.h"
#include "units/unit_table.h"
#include "world/map/mission_units_reader.h"
#include "world/map/zones.h"
#include "world/players/support_groups.h"

// Fills the group records at mission start, from the file in a local game or from defaults in a
// network game, and then works on them in a 16-tick cycle. groups_tick clears the point sums at
// phase 0, turns what has been added since into an average at phase 2, and looks at support
// requests at phase 9. Those requests depend on the census counters, which are recounted
// elsewhere. The functions that scripts call find their group through mission_group, or match
// units by group number.
MIS_GROUP g_mis_groups[MIS_GROUP_COUNT];

namespace {

constexpr const char* GROUPS_PATH = "XCHNG\\TOGAME\\mis_groups";
// As an interval this is out of reach in practice: at 25 ticks a second it is more than two years
// of play.
constexpr uint32_t NEVER = 2147483647u;
constexpr uint8_t NOBODY = 12;

uint32_t u32_at(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint8_t zone_byte(uint8_t z) { return z > MAP_ZONE_NONE ? uint8_t(MAP_ZONE_NONE) : z; }
uint8_t at_most_100(uint8_t v) { return v > 100 ? 100 : v; }

void read_record(MIS_GROUP& g, const uint8_t* r) {
  // The whole record is reset first, so support_last is 0 and the first automatic request waits a
  // full interval from tick 0.
  g = MIS_GROUP{};
  g.owner = NOBODY;
  const uint32_t word = u32_at(r);
  // One word holds two fields: 0x123 gives mode 3 and flags 0x12.
  g.mode = uint8_t(word & 15);
  g.flags = word >> 4;
  g.zone[0] = zone_byte(r[4]);
  g.zone[1] = zone_byte(r[5]);
  g.target_group[0] = r[6];
  g.target_group[1] = r[7];
  g.support_entry = r[8];
  g.support_zone = r[9];
  g.support_countdown = u32_at(r + 10);
  g.support_interval = u32_at(r + 14);
  g.support_threshold = uint16_t(r[18] | r[19] << 8);
  g.support_wait = u32_at(r + 20);
  // A first percentage of 0 becomes 1, while the other two may stay 0. All three stop at 100.
  g.support_percent[0] = r[24] == 0 ? 1 : at_most_100(r[24]);
  g.support_percent[1] = at_most_100(r[25]);
  g.support_percent[2] = at_most_100(r[26]);
}

void automatic_request(int i, MIS_GROUP& g) {
  // Unsigned subtraction keeps the age right when the tick counter wraps: last 0xFFFFFFF0 and now
  // 0x10 give 32.
  const uint32_t e = g_game.game_tick - g.support_last;
  // An empty queue leaves support_last alone, so an overdue request goes out at the first phase 9
  // after something is queued.
  if (e < g.support_interval || g.census_queued == 0) return;
  // A group above its threshold must also sit out support_wait. With threshold 5, interval 100 and
  // wait 500, at age 200 a group of 5 units asks and a group of 6 does not.
  if (g.census_units > g.support_threshold && e < g.support_wait) return;
  // An entry point the mission does not have makes no request.
  if (g.support_entry >= ENTRY_POINT_COUNT) return;
  group_support_request(i, g.support_entry, g.support_zone, int(g.support_countdown), g.support_percent[0],
                        g.support_percent[1], g.support_percent[2]);
  g.support_last = g_game.game_tick;
}

}  // namespace

MIS_GROUP* mission_group(int group) { return group >= 0 && group < MIS_GROUP_COUNT ? &g_mis_groups[group] : nullptr; }

void groups_set_defaults() {
  for (int i = 0; i < MIS_GROUP_COUNT; ++i) {
    MIS_GROUP& g = g_mis_groups[i];
    g = MIS_GROUP{};
    g.owner = uint8_t(i % 12);
    g.support_interval = NEVER;
    g.support_wait = NEVER;
    g.support_percent[0] = g.support_percent[1] = g.support_percent[2] = 100;
  }
}

void groups_read(const uint8_t* data, size_t size) {
  if (!data || size < MIS_GROUP_COUNT * MIS_GROUP_FILE_RECORD) {
    groups_set_defaults();
    return;
  }
  for (int i = 0; i < MIS_GROUP_COUNT; ++i) read_record(g_mis_groups[i], data + i * MIS_GROUP_FILE_RECORD);
}

int mis_groups() {
  g_script_memory.countdown = -1;
  for (MAP_ZONE& zone : g_map_zones) compute_zone_extents(&zone);
  for (uint32_t& t : g_script_memory.timers) t = 0;
  for (int32_t& v : g_script_memory.variables) v = 0;
  // The air-call waypoints are the scripts' too: a new mission starts without any.
  g_script_memory.waypoint_count = 0;
  for (SUPPORT_POINT& w : g_script_memory.waypoints) w = SUPPORT_POINT{};
  // A network game never opens the groups file; it starts from the defaults.
  if (g_game.network_play) {
    groups_set_defaults();
  } else {
    uint8_t* block = nullptr;
    size_t size = 0;
    bool opened = false;
    if (read_exchange_file(GROUPS_PATH, "tmp groups", &block, &size, &opened)) groups_read(block, size);
    else groups_set_defaults();
    mem_free(block);
  }
  // The answer covers the scripts alone; groups that fell back to their defaults do not show in
  // it.
  const int loaded = mission_scripts_load();
  mission_set_outcome(OUTCOME_AT_START, 0);
  return loaded;
}

void groups_take_unit_sides() {
  // The last owned unit in the table decides when a group's units differ, and a group without
  // owned units keeps its owner.
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
    if (u->owner != NOBODY)
      if (MIS_GROUP* g = mission_group(u->mis_group)) g->owner = u->owner;
}

void groups_tick() {
  const uint32_t phase = g_game.game_tick & 15;
  if (phase != 0 && phase != 2 && phase != 9) return;
  for (int i = 0; i < MIS_GROUP_COUNT; ++i) {
    MIS_GROUP& g = g_mis_groups[i];
    if (phase == 0) {
      g.member_count = 0;
      g.point_x = g.point_y = 0;
      g.point_flag = 0;
    } else if (phase == 2) {
      // A group without members keeps the point 0, 0 from phase 0, which also avoids dividing by
      // zero.
      if (g.member_count) {
        // Both sides are widened because member_count is unsigned: in 32 bits a sum of -30 would
        // turn into a huge positive number, while here -30 over 4 gives -7.
        g.point_x = int32_t(int64_t(g.point_x) / int64_t(g.member_count));
        g.point_y = int32_t(int64_t(g.point_y) / int64_t(g.member_count));
      }
    } else {
      automatic_request(i, g);
    }
  }
}

int32_t group_sum(int group, uint32_t mask) {
  const MIS_GROUP* g = mission_group(group);
  if (!g) return 0;
  int32_t sum = 0;
  if (mask & 1) sum += g->census_units;
  if (mask & 2) sum += g->census_weapons;
  if (mask & 4) sum += g->census_queued;
  if (mask & 8) sum += g->census_pending;
  return sum;
}

int32_t group_last_hit_age(int group) {
  uint32_t latest = 0;
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
    if (u->is_alive() && u->in_ai_group(group) && u->last_hit_tick > latest) latest = u->last_hit_tick;
  // A hit tick of 0 cannot be told from no hit, so both give the largest age.
  return latest ? int32_t(g_game.game_tick - latest) : 2147483647;
}

void group_support_request(int group, int entry, int zone, int countdown, int p1, int p2, int p3) {
  for (int p = 0; p < SUPPORT_QUEUES; ++p)
    build_support_group(p, group, 0.0f, entry, zone, p1, p2, p3, countdown, 0, 32767);
}

void group_set_owner(int group, int player) {
  MIS_GROUP* g = mission_group(group);
  // Player 12, nobody, is accepted as the new owner.
  if (!g || player < 0 || player > NOBODY) return;
  UNIT_WALK walk;
  while (UNIT* u = walk.next()) {
    if (!u->in_ai_group(group) || u->owner == player || u->owner == NOBODY) continue;
    // Old orders are dropped only for a unit that did change hands and is still alive.
    if (transfer_unit(u, player) && u->is_alive()) u->clear_orders();
  }
  // The group changes owner even when some of its units could not be transferred.
  g->owner = uint8_t(player);
}

void group_salvo_order(int group, int x, int y) {
  SELECTION_GROUP chain;
  group_reset(&chain, 0);
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
    if (u->mis_group == group) group_link(&chain, u);
  order_cheapest_at_point(&chain, 0, x, y, SALVO_COST, ORDER_ATTACK_POINT);
}
