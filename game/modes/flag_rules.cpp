// The flag game's rules: its keys, the flag groups the scripts set up with their rewards,
// the initial reserves, the flag scan and captures, the local countdown and victory, and
// a player's end (units destroyed or handed to the team, support cancelled).
#include "engine/module/error_report.h"
#include "engine/files/tokenizer.h"
#include "game/game_state.h"
#include "game/modes/cgame_modes.h"
#include "game/modes/mode_services.h"
#include "interface/overlays/clock_overlay.h"
#include "interface/text/message_log.h"
#include "units/unit_table.h"
#include "world/descriptions/animat_desc.h"
#include "world/descriptions/desc_collections.h"
#include "world/map/map_state.h"
#include "world/map/mission_points.h"
#include "world/players/phrases.h"
#include "world/players/players.h"
#include "world/players/sides.h"
#include "world/players/support_groups.h"

namespace {

// Runs the flag game from script setup to a player's end. Setup calls collect rewards under flag
// masks, and check_objects then sends the initial reserves and checks the flags' places. During
// play tick calls flag_scan, which rebuilds side_flags and triggers captures, and one tick later
// local_countdown, which reads the same side_flags. The countdown belongs to the local player
// alone, and its expiry only reports a defeat through report_end. Units, support and planes are
// cleared in side_result, once the base class has accepted the result.
constexpr const char* TAG = "CGAME_FLAGS";
constexpr int32_t TEXT_CAPTURED = 60, TEXT_RESERVE = 61, TEXT_COUNTDOWN = 62;
constexpr int32_t ANIMATION_FILES = 10;   // flag, pole, four own and four foreign banners

bool plays(int p) { return g_players[p].state == PLAYER_HUMAN || g_players[p].state == PLAYER_COMPUTER; }

// Approximates the straight distance without a root: the longer leg plus half the shorter, rounded
// down. Offsets -4 and 3 give 4 + 1 = 5.
int32_t cell_distance(int32_t dx, int32_t dy) {
  dx = dx < 0 ? -dx : dx;
  dy = dy < 0 ? -dy : dy;
  return dx > dy ? dx + dy / 2 : dy + dx / 2;
}

// The three support groups of a reserve by number; false after a report when one names
// no group of the mission.
bool support_groups_of(int g0, int g1, int g2, SUPPORT_GROUP* out[FLAG_NATIONS]) {
  const int numbers[FLAG_NATIONS] = {g0, g1, g2};
  for (int n = 0; n < FLAG_NATIONS; ++n) {
    // The number is checked before it indexes the table. On failure the output is only partly
    // filled, so callers must not use it.
    out[n] = numbers[n] >= 0 && numbers[n] < SUPPORT_GROUP_SLOTS ? g_support_groups[numbers[n]] : nullptr;
    if (!out[n]) {
      report_error(TAG, "Support group %d does not exist.", numbers[n]);
      return false;
    }
  }
  return true;
}

void reinforce(int p, SUPPORT_GROUP* const by_nation[FLAG_NATIONS], int entry, int delay) {
  // The remainder keeps the nation inside the three columns; the entry point's zone goes along
  // with the group.
  SUPPORT_GROUP* group = by_nation[g_players[p].nation % FLAG_NATIONS];
  add_reinforcement(p, group, entry, g_entry_points[entry].zone, delay);
}

}  // namespace

const char* cgame_flags::key_file() { return "cgame\\cgame_flags"; }
const char* cgame_flags::tag() const { return "cgame_flags"; }

// token_equals gives 0 on a match, hence the negations. Returning 0 for an unknown key or unusable
// animation makes load_keys report the line.
int cgame_flags::parse_key(const LINE_TOKENIZER* t) {
  const int32_t v = t->int_value[1];
  if (!token_equals(t, 0, "capturerange")) capture_range = v;
  else if (!token_equals(t, 0, "noflagstime")) no_flags_time = int32_t(uint32_t(v) * 25u);
  else if (!token_equals(t, 0, "nounitstime")) no_units_time = int32_t(uint32_t(v) * 25u);
  else if (!token_equals(t, 0, "once")) once = v;
  else if (!token_equals(t, 0, "animat")) {
    DESC* found = nullptr;
    if (!find_animation_desc(&g_animat, t->lower_text[1], &found, 0)) return 0;
    ANIMAT_DESC* animation = static_cast<ANIMAT_DESC*>(found);
    // The drawing takes ten files of it.
    if (animation->file_count < ANIMATION_FILES) return 0;
    // Set only after both checks, so a refused animation leaves the earlier one in place.
    flag_animation = animation;
  } else {
    return 0;
  }
  return 1;
}

// Keeps groups disjoint, so a flag belongs to one group at most. With a group 0x3 present, mask
// 0x3 returns it, 0x6 shares a bit and is refused, and 0xC starts a new group.
FLAG_GROUP* cgame_flags::group_of_mask(uint32_t mask) {
  for (int g = 0; g < group_count; ++g) {
    const uint32_t have = uint32_t(groups[g].flags);
    if (have == mask) return &groups[g];
    if (have & mask) {
      report_error(TAG, "dupmask %X,%X", have, mask);
      return nullptr;
    }
  }
  if (group_count >= FLAG_GROUPS) {
    report_error(TAG, "To much groups.");
    return nullptr;
  }
  FLAG_GROUP& g = groups[group_count++];
  g = FLAG_GROUP{};
  g.flags = int32_t(mask);
  // Four set bits: all four sides may still capture the new group.
  g.open_sides = 15;
  return &g;
}

void cgame_flags::add_reserve(uint32_t mask, int g0, int g1, int g2, int delay) {
  SUPPORT_GROUP* by_nation[FLAG_NATIONS];
  // The support groups are resolved first, so a bad number does not leave an empty flag group
  // behind.
  if (!support_groups_of(g0, g1, g2, by_nation)) return;
  FLAG_GROUP* g = group_of_mask(mask);
  if (!g) return;
  if (g->reserve_count >= FLAG_RESERVES) {
    report_error(TAG, "To much reservs.");
    return;
  }
  for (int n = 0; n < FLAG_NATIONS; ++n) g->reserves[g->reserve_count][n] = by_nation[n];
  // The count rises only here, after the row is filled, so the groups and their delay share one
  // index.
  g->reserve_delay[g->reserve_count++] = delay;
}

void cgame_flags::add_plane_award(uint32_t mask, int count, int kind) {
  FLAG_GROUP* g = group_of_mask(mask);
  if (!g) return;
  if (g->plane_count >= FLAG_PLANES) {
    report_error(TAG, "To much planes.");
    return;
  }
  // The award stores kind before count, the reverse of the parameters.
  g->planes[g->plane_count++] = {kind, count};
}

void cgame_flags::add_bombs(uint32_t mask, int count, int kind) {
  FLAG_GROUP* g = group_of_mask(mask);
  if (!g) return;
  if (g->bomb_count >= FLAG_PLANES) {
    report_error(TAG, "To much bombs.");
    return;
  }
  g->bombs[g->bomb_count++] = {kind, count};
}

void cgame_flags::add_phrase(uint32_t mask, int phrase) {
  FLAG_GROUP* g = group_of_mask(mask);
  if (!g) return;
  if (g->phrase_count >= FLAG_PHRASES) {
    report_error(TAG, "To much phrases.");
    return;
  }
  g->phrases[g->phrase_count++] = phrase;
}

void cgame_flags::check_objects(int g0, int g1, int g2, int delay) {
  SUPPORT_GROUP* by_nation[FLAG_NATIONS];
  // A missing support group cancels the initial reserves only; the flag positions are still
  // checked.
  if (support_groups_of(g0, g1, g2, by_nation))
    for (int p = 0; p < CGAME_PLAYERS; ++p)
      if (plays(p)) reinforce(p, by_nation, start_entry[p] & 15, delay);
  for (int g = 0; g < group_count; ++g)
    for (int i = 0; i < FLAG_OBJECTS; ++i) {
      if (!(uint32_t(groups[g].flags) >> i & 1)) continue;
      const MISSION_POINT& m = g_mission_points[i];
      // A flag must stand at least 4 cells from each edge: on a map 128 wide, x from 4 to 123
      // passes. A misplaced flag is reported but stays in its group.
      if (m.x < 4 || m.y < 4 || m.x >= g_map.width - 4 || m.y >= g_map.height - 4)
        report_error(TAG, "There is no object %i on map !!!", i);
    }
}

void cgame_flags::capture(int gi, int side) {
  FLAG_GROUP& g = groups[gi];
  // Closing the side's bit stops the next scan from rewarding it again while it still holds the
  // flags. Side 2 turns 15 into 11 and leaves the others their chance; with once set, the first
  // capture closes the group to everybody.
  g.open_sides = once ? 0 : g.open_sides & ~(1 << side);
  const int local = int(g_game.local_player);
  for (int p = 0; p < CGAME_PLAYERS; ++p) {
    // Every playing member of the side receives the full reward; it is not divided.
    if (!plays(p) || g_players[p].side != side) continue;
    const int entry = start_entry[p] & 15;
    if (p == local) {
      message_log_set_int(&g_message_log, 0, gi + 129);
      show_mode_message(TEXT_CAPTURED);
      for (int k = 0; k < g.reserve_count; ++k) {
        // Reserves with equal delays are announced once: delays 500, 500 and 900 give two
        // messages.
        bool told = false;
        for (int j = 0; j < k; ++j) told = told || g.reserve_delay[j] == g.reserve_delay[k];
        if (told) continue;
        message_log_set_int(&g_message_log, 0, g.reserve_delay[k]);
        show_mode_message(TEXT_RESERVE);
      }
    }
    for (int k = 0; k < g.reserve_count; ++k) reinforce(p, g.reserves[k], entry, g.reserve_delay[k]);
    for (int k = 0; k < g.plane_count; ++k)
      if (g.planes[k].kind >= 0 && g.planes[k].kind < PLANE_KINDS) {
        PLANE_SLOT* slot = &g_players[p].planes[g.planes[k].kind];
        // The award is cut to the free places: with room for two, an award of three adds two.
        const int room = PLAYER_MAX_PLANES - count_slot_planes(slot);
        add_planes(slot, g.planes[k].count < room ? g.planes[k].count : room);
      }
    for (int k = 0; k < g.bomb_count; ++k)
      if (g.bombs[k].kind >= 0 && g.bombs[k].kind < PLANE_KINDS)
        raise_plane_limit(&g_players[p].planes[g.bombs[k].kind], g.bombs[k].count);
    if (p == local)
      for (int k = 0; k < g.phrase_count; ++k) show_phrase(g.phrases[k], -1, -1);
  }
}

void cgame_flags::flag_scan() {
  // Holding is not remembered between scans; a side needs living units near the flag each time.
  for (uint32_t& f : side_flags) f = 0;
  uint32_t flags_in_groups = 0;
  for (int i = 0; i < FLAG_OBJECTS; ++i)
    if (group_of_flag[i] >= 0) flags_in_groups |= 1u << i;
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit) {
    if (!u->is_alive() || u->owner >= CGAME_PLAYERS) continue;
    const int side = g_players[u->owner].side & 3;
    // The comparison is strict, so with the default range of 1 a unit must stand on the flag's own
    // cell.
    for (int i = 0; i < FLAG_OBJECTS; ++i)
      if ((flags_in_groups >> i & 1) &&
          cell_distance(u->cell_x - g_mission_points[i].x, u->cell_y - g_mission_points[i].y) < capture_range)
        side_flags[side] |= 1u << i;
  }
  for (int i = 0; i < FLAG_OBJECTS; ++i) {
    int holders = 0, holder = -1;
    for (int t = 0; t < FLAG_SIDES; ++t)
      if (side_flags[t] >> i & 1) ++holders, holder = t;
    flag_owner[i] = holders == 1 ? holder : -1;
    // A contested flag counts for no side. The bits must be cleared before the group test below,
    // or both sides could capture with it.
    if (holders > 1)
      for (uint32_t& f : side_flags) f &= ~(1u << i);
  }
  for (int g = 0; g < group_count; ++g)
    for (int t = 0; t < FLAG_SIDES; ++t) {
      // A group falls only when the side holds all its flags: for flags 0x6, holding 0x2 is not
      // enough.
      const uint32_t flags = uint32_t(groups[g].flags);
      if ((groups[g].open_sides >> t & 1) && (side_flags[t] & flags) == flags) capture(g, t);
    }
}

void cgame_flags::local_countdown() {
  const int local = int(g_game.local_player) % CGAME_PLAYERS;
  if (!plays(local)) return;
  const int side = g_players[local].side & 3;
  bool own = false, mates = false;
  // A unit of the local player sets both marks, so the walk can stop at the first one found.
  for (UNIT* u = g_unit_table.first; u && !(own && mates); u = u->next_unit) {
    if (!u->is_alive() || u->owner >= CGAME_PLAYERS) continue;
    if (u->owner == local) own = true;
    if ((g_players[u->owner].side & 3) == side) mates = true;
  }
  bool own_coming = false, mates_coming = false;
  for (const REINFORCEMENT* r = g_reinforcements; r && !(own_coming && mates_coming); r = r->next) {
    if (r->player >= CGAME_PLAYERS) continue;
    if (r->player == local) own_coming = true;
    if ((g_players[r->player].side & 3) == side) mates_coming = true;
  }
  const auto start = [&](int32_t ticks) {
    // A start can only shorten a running countdown: 3000 replaces 6000, but 7500 does not.
    if (countdown < 0 || countdown > ticks) countdown = ticks;
  };
  if (side_flags[side] == 0) start(no_flags_time);
  if (!own && !own_coming) {
    start(no_units_time);
    // With no units and no reinforcements on the whole side, waiting is pointless and the defeat
    // is reported at once.
    if (!mates && !mates_coming) report_end(SIDE_DEFEAT, -1);
  }
  // Stopping needs both a living unit of one's own and a flag held by the side. Reinforcements on
  // their way only prevent the no-units start.
  if (own && side_flags[side] != 0) countdown = -1;
}

void cgame_flags::tick() {
  const uint32_t phase = g_game.game_tick & 15;
  // Both checks run once in 16 ticks, the scan first so that the countdown sees fresh flags.
  if (phase == 14) flag_scan();
  if (phase == 15) local_countdown();
  const int local = int(g_game.local_player) % CGAME_PLAYERS;
  const uint8_t local_side = g_players[local].side;
  // A local player who is out of play cannot win; otherwise one playing opponent on another side
  // is enough to prevent victory.
  bool alone = plays(local);
  for (int p = 0; p < CGAME_PLAYERS && alone; ++p)
    if (plays(p) && g_players[p].side != local_side) alone = false;
  if (alone) report_end(SIDE_VICTORY, -1);
  if (countdown > 0) {
    mode_clock_show(countdown);
    // Tested before the decrement, so a start at 7500 is announced at 7500, then at 6750 and so on
    // down to 750.
    if (countdown % 750 == 0) {
      message_log_set_int(&g_message_log, 0, countdown);
      show_mode_message(TEXT_COUNTDOWN);
    }
    --countdown;
  } else if (countdown == 0) {
    // Zero is kept, since -1 means not running. The defeat is reported each tick until side_result
    // or local_countdown resets it.
    mode_clock_show(0);
    report_end(SIDE_DEFEAT, -1);
  } else {
    mode_clock_hide();
  }
}

void cgame_flags::side_result(int player, int result) {
  if (!record_side_result(player, result)) return;
  // Draw, victory and defeat destroy the units; the later results leave them to the team. A
  // victor's holdings were already scored in record_side_result, so destroying them now costs no
  // points.
  if (result <= SIDE_DEFEAT) destroy_player_units(player);
  else hand_over_units_to_team(player, g_players[player].side);
  cancel_player_support(player);
  clear_player_planes(player);
  // Stops the clock, so that an ended local player is not reported as defeated afterwards.
  if (player == int(g_game.local_player)) countdown = -1;
}
