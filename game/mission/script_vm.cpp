// The mission scripts' stack machine. Operands come off the stack in push order; an
// operation that lacks operands, overflows the stack or names something outside its range
// ends the run, as the end word does (scripts are mission files: outside input).
#include "game/mission/script_vm.h"

#include "game/census.h"
#include "game/game_mode.h"
#include "game/game_state.h"
#include "game/mission/mission_groups.h"
#include "controls/field/field_view.h"
#include "world/map/mission_points.h"
#include "world/map/zones.h"
#include "world/players/players.h"
#include "world/players/phrases.h"
#include "world/players/players_services.h"
#include "world/players/support_groups.h"

namespace {

// Interprets a script as a row of words: a word with the top bit set pushes a number, and a word
// from 1 to 60 is an operation. SCRIPT_VM::run walks the words, and RUN::operation takes the
// operands off the stack and either handles the operation or passes it to the census, group, air,
// mode or memory handler. A handler that answers false stops the run, but what earlier words did
// stays done. Values last between runs only in g_script_memory and the game's own state, since the
// stack starts empty each time.
constexpr int OPERATIONS = 60;
// Operands of each operation 1 .. 60.
constexpr uint8_t OPERANDS[OPERATIONS + 1] = {
    0, 2, 2, 4, 4, 4, 4, 1, 4, 4, 4,   // 1 .. 10
    0, 2, 1, 1, 1, 1, 1, 1, 2, 2,      // 11 .. 20
    2, 2, 2, 3, 3, 1, 1, 2, 2, 4,      // 21 .. 30
    4, 6, 5, 2, 2, 2, 2, 2, 7, 5,      // 31 .. 40
    1, 4, 0, 1, 1, 3, 2, 3, 3, 3,      // 41 .. 50
    0, 4, 5, 3, 2, 3, 2, 2, 2, 2,      // 51 .. 60
};
constexpr int PHRASES = 64;

// Times in seconds become ticks, wrapping in 32 bits as the game's counters do.
int32_t ticks(int32_t seconds) { return int32_t(uint32_t(seconds) * 25u); }
// The division drops the fraction: 50 percent of 7 is 3.
int32_t percent_of(uint32_t count, int32_t percent) { return int32_t(count * uint32_t(percent) / 100u); }

bool in(int32_t v, int32_t limit) { return v >= 0 && v < limit; }
// The numbers 0x7fffff00 to 0x7fffff63 stand for variables, so 0x7fffff05 means variable 5. Just
// the operations that call value_of or is_variable treat them so; elsewhere they are plain
// numbers.
bool is_variable(int32_t v) { return v >= SCRIPT_VARIABLE_REF && v < SCRIPT_VARIABLE_REF + SCRIPT_VARIABLES; }
int32_t value_of(int32_t v) { return is_variable(v) ? g_script_memory.variables[v - SCRIPT_VARIABLE_REF] : v; }

// compare(a, code, b): 1 or 0; -1 for a code other than 0, 1 and 2 (nothing pushed).
int compare(int32_t a, int32_t code, int32_t b) {
  switch (code) {
    case 0: return a == b;
    case 1: return a > b;
    case 2: return a < b;
    default: return -1;
  }
}

// Cells are 32 pixels wide and the 16 moves to the middle: cell 10 gives pixel 336.
int32_t zone_centre_pixel_x(int32_t zone) { return map_zone(uint32_t(zone))->centre_x * 32 + 16; }
int32_t zone_centre_pixel_y(int32_t zone) { return map_zone(uint32_t(zone))->centre_y * 32 + 16; }
int32_t point_pixel_x(int32_t point) { return g_mission_points[point].x * 32 + 16; }
int32_t point_pixel_y(int32_t point) { return g_mission_points[point].y * 32 + 16; }

void launch(int32_t player, int32_t kind, int32_t n, int point_count, const SUPPORT_POINT* points) {
  air_wing_launch(player, kind, n, point_count, points);
}

void launch_at(int32_t player, int32_t kind, int32_t n, int32_t x, int32_t y) {
  // Support points store pixels in 16 bits, so cell 2047, at pixel 65520, is the last whose middle
  // fits.
  const SUPPORT_POINT point = {1, uint16_t(x), uint16_t(y)};
  launch(player, kind, n, 1, &point);
}

// Op 14: the field view's middle onto the zone's centre cell.
void scroll_to_zone(int32_t zone) {
  const MAP_ZONE* z = map_zone(uint32_t(zone));
  const int32_t x = z->centre_x, y = z->centre_y;
  // Map cells are turned into the slanted view: cell 50, 30 lies at 640, 1280, and half the view's
  // size is taken off to bring it to the middle.
  field_set_camera((x - y) * 32 - g_field_view.view_width / 2, ((x + y) * 32) / 2 - g_field_view.view_height / 2);
}

// Planes an operation adds stay within what one slot may hold.
int32_t planes_room(const PLANE_SLOT* slot, int32_t n) {
  const int32_t room = PLAYER_MAX_PLANES - count_slot_planes(slot);
  // With room for 3, asking for 5 gives 3, and a slot that is full or over its limit gives 0.
  return n < room ? n : room > 0 ? room : 0;
}

// A thin wrapper that holds no state but the machine it works on. The handlers get their operands
// as an array in push order, so a[0] is the one pushed first.
class RUN {
 public:
  RUN(SCRIPT_VM& vm) : vm_(vm) {}
  // False ends the run.
  bool operation(int op);

 private:
  bool push(int32_t v) {
    if (vm_.depth >= SCRIPT_STACK) return false;
    vm_.stack[vm_.depth++] = v;
    return true;
  }
  bool push_compare(int32_t a, int32_t code, int32_t b) {
    const int r = compare(a, code, b);
    // An unknown comparison code does not end the run. Nothing is pushed, so the words that follow
    // find the stack one value shorter.
    return r < 0 || push(r);
  }
  bool group_op(int op, const int32_t* a);
  bool census_op(int op, const int32_t* a);
  bool air_op(int op, const int32_t* a);
  bool mode_op(int op, const int32_t* a);
  bool memory_op(int op, const int32_t* a);
  SCRIPT_VM& vm_;
};

bool RUN::census_op(int op, const int32_t* a) {
  switch (op) {
    case 3:
      // Operands are mask, group, code and value. Operations 5 and 6 take code and value first,
      // then the group or row and its zone, so the index to check sits elsewhere.
      return in(a[1], MIS_GROUP_COUNT) && push_compare(group_sum(a[1], uint32_t(a[0])), a[2], a[3]);
    case 4:
      return in(a[1], CENSUS_ROWS) && push_compare(row_sum(a[1], uint32_t(a[0])), a[2], a[3]);
    case 5:
      return in(a[2], MIS_GROUP_COUNT) && in(a[3], CENSUS_ZONE_RECORDS) &&
             push_compare(g_mis_groups[a[2]].census_zone[a[3]], a[0], a[1]);
    case 6:
      return in(a[2], CENSUS_ROWS) && in(a[3], CENSUS_ROW_ZONES) &&
             push_compare(g_census.rows[a[2]].zone_units[a[3]], a[0], a[1]);
    case 30: {
      if (!in(a[2], MIS_GROUP_COUNT) || !in(a[3], CENSUS_ZONE_RECORDS)) return false;
      const MIS_GROUP& g = g_mis_groups[a[2]];
      // Tests what share of the group stands in the zone: with 10 units, 6 of them there, code 1
      // and 50 percent, it compares 6 > 5 and pushes 1.
      return push_compare(g.census_zone[a[3]], a[0], percent_of(g.census_units, a[1]));
    }
    case 31: {
      if (!in(a[2], CENSUS_ROWS) || !in(a[3], CENSUS_ROW_ZONES)) return false;
      const CENSUS_ROW& row = g_census.rows[a[2]];
      return push_compare(row.zone_units[a[3]], a[0], percent_of(row.units, a[1]));
    }
    case 32:
      return in(a[1], MIS_GROUP_COUNT) && in(a[5], MIS_GROUP_COUNT) &&
             push_compare(group_sum(a[1], uint32_t(a[0])), a[2],
                          percent_of(uint32_t(group_sum(a[5], uint32_t(a[4]))), a[3]));
    case 33:
      // The player's row sum against a percentage of a given count.
      return in(a[1], CENSUS_ROWS) &&
             push_compare(row_sum(a[1], uint32_t(a[0])), a[2], percent_of(uint32_t(a[4]), a[3]));
    case 49:
      // The limit is in seconds, so 10 means 250 ticks. A group never hit has the largest age and
      // therefore counts as hit very long ago.
      return in(a[0], MIS_GROUP_COUNT) && push_compare(group_last_hit_age(a[0]), a[1], ticks(a[2]));
    default:
      return false;
  }
}

bool RUN::group_op(int op, const int32_t* a) {
  // One check serves all the operations below, since each has its group as first operand.
  if (!in(a[0], MIS_GROUP_COUNT)) return false;
  MIS_GROUP& g = g_mis_groups[a[0]];
  const int32_t v = a[1];
  switch (op) {
    // The number is packed as in the groups file, with the mode in the low four bits and the flags
    // above. Pushed numbers have 31 bits, so the top flag bit cannot be set from a literal.
    case 19: g.mode = uint8_t(v & 15), g.flags = uint32_t(v) >> 4; return true;
    case 20: g.zone[0] = uint8_t(v); return true;
    case 21: g.zone[1] = uint8_t(v); return true;
    case 22: g.target_group[0] = uint8_t(v); return true;
    case 23: g.target_group[1] = uint8_t(v); return true;
    // Only the mode is compared; flag bits in the operand are masked off.
    case 34: return push(g.mode == (v & 15));
    // The field is a byte but the operand is not cut to one, so a value above 255 never matches.
    case 35: return push(g.zone[0] == v);
    case 36: return push(g.zone[1] == v);
    case 37: return push(g.target_group[0] == v);
    case 38: return push(g.target_group[1] == v);
    case 39:
      // The entry point is checked before the request, as automatic_request does for the timed
      // ones.
      if (!in(a[1], ENTRY_POINT_COUNT)) return false;
      group_support_request(a[0], a[1], a[2] & 0xFF, ticks(a[3]), a[4], a[5], a[6]);
      return true;
    case 58:
      if (!in(v, PLAYER_RECORDS)) return false;
      group_set_owner(a[0], v);
      return true;
    case 59:
      if (!in(v, CENSUS_ZONE_RECORDS)) return false;
      group_salvo_order(a[0], zone_centre_pixel_x(v), zone_centre_pixel_y(v));
      return true;
    case 60:
      if (!in(v, MISSION_POINT_COUNT)) return false;
      group_salvo_order(a[0], point_pixel_x(v), point_pixel_y(v));
      return true;
    default:
      return false;
  }
}

bool RUN::air_op(int op, const int32_t* a) {
  SCRIPT_MEMORY& m = g_script_memory;
  switch (op) {
    case 8:   // n, kind, player, zone
      if (!in(a[1], PLANE_KINDS) || !in(a[2], PLAYER_COUNT) || !in(a[3], CENSUS_ZONE_RECORDS)) return false;
      launch_at(a[2], a[1], a[0], zone_centre_pixel_x(a[3]), zone_centre_pixel_y(a[3]));
      return true;
    case 9:
    case 10: {   // player, code, n, kind
      if (!in(a[0], PLAYER_COUNT) || !in(a[3], PLANE_KINDS)) return false;
      const PLANE_SLOT* slot = &g_players[a[0]].planes[a[3]];
      // Operation 9 counts planes in the slot together with those in the air, so launching does
      // not make them vanish from the test; operation 10 reads the limit instead.
      const int32_t have =
          op == 9 ? count_slot_planes(slot) + air_count_planes(a[0], a[3]) : get_plane_limit(slot);
      return push_compare(have, a[1], a[2]);
    }
    case 24:
    case 25: {   // player, n, kind
      if (!in(a[0], PLAYER_COUNT) || !in(a[2], PLANE_KINDS)) return false;
      PLANE_SLOT* slot = &g_players[a[0]].planes[a[2]];
      // Added planes are capped by planes_room; a raised limit is passed on as given.
      if (op == 24) add_planes(slot, planes_room(slot, a[1]));
      else raise_plane_limit(slot, a[1]);
      return true;
    }
    case 42:   // n, kind, player, point
      if (!in(a[1], PLANE_KINDS) || !in(a[2], PLAYER_COUNT) || !in(a[3], MISSION_POINT_COUNT)) return false;
      launch_at(a[2], a[1], a[0], point_pixel_x(a[3]), point_pixel_y(a[3]));
      return true;
    case 43: m.waypoint_count = 0; return true;
    case 44:
    case 45:
      // A list that is already full ends the run instead of dropping the point quietly.
      if (!in(a[0], MISSION_POINT_COUNT) || m.waypoint_count >= SCRIPT_WAYPOINTS) return false;
      // The first field tells the two operations apart: 0 for operation 44, 1 for 45.
      m.waypoints[m.waypoint_count++] = {uint8_t(op == 45), uint16_t(point_pixel_x(a[0])),
                                         uint16_t(point_pixel_y(a[0]))};
      return true;
    case 46:   // n, kind, player
      if (!in(a[1], PLANE_KINDS) || !in(a[2], PLAYER_COUNT)) return false;
      // The launch leaves the list as it is, so several wings can fly the same points until
      // operation 43 empties it.
      launch(a[2], a[1], a[0], int(m.waypoint_count), m.waypoints);
      return true;
    default:
      return false;
  }
}

bool RUN::mode_op(int op, const int32_t* a) {
  cgame* mode = g_game.game_mode;
  switch (op) {
    // Without a game mode these operations do nothing, yet the run goes on. None of them pushes a
    // result.
    case 18: if (mode) mode->report_end(a[0], -1); return true;
    case 52: if (mode) mode->check_objects(a[0], a[1], a[2], ticks(a[3])); return true;
    case 53: if (mode) mode->add_reserve(uint32_t(a[0]), a[1], a[2], a[3], ticks(a[4])); return true;
    case 54: if (mode) mode->add_plane_award(uint32_t(a[0]), a[1], a[2]); return true;
    case 55: if (mode) mode->add_phrase(uint32_t(a[0]), a[1]); return true;
    case 56: if (mode) mode->add_bombs(uint32_t(a[0]), a[1], a[2]); return true;
    default: return false;
  }
}

bool RUN::memory_op(int op, const int32_t* a) {
  SCRIPT_MEMORY& m = g_script_memory;
  const uint32_t now = g_game.game_tick;
  switch (op) {
    case 12:
      if (!in(a[0], SCRIPT_TIMERS)) return false;
      // The timer stores the tick it falls due: 10 seconds set at tick 1000 gives 1250.
      m.timers[a[0]] = now + uint32_t(ticks(a[1]));
      return true;
    case 13:
      if (!in(a[0], SCRIPT_TIMERS)) return false;
      m.timers[a[0]] = 0;
      return true;
    case 16: m.countdown = ticks(a[0]); return true;
    // Two values share one number: 0x8005 sets outcome 128 and detail 5.
    case 17: mission_set_outcome(a[0] >> 8, a[0] & 255); return true;
    case 27: {
      if (!in(a[0], SCRIPT_TIMERS)) return false;
      const uint32_t due = m.timers[a[0]];
      // The unsigned difference tells past from future even across a wrap. For due tick 1250 it is
      // huge at 1249 and 0 at 1250, so the timer pushes 1 from then on until it is set again or
      // cleared.
      return push(due != 0 && now - due < 0x80000000u);
    }
    // A countdown that is not running is -1, so it compares as less than 0, while one that has run
    // out equals 0.
    case 28: return push_compare(m.countdown, a[0], ticks(a[1]));
    case 29: return push_compare(int32_t(now), a[0], ticks(a[1]));
    case 47:
      // The target must be a variable reference, while the source may be a reference or a plain
      // number.
      if (!is_variable(a[0])) return false;
      m.variables[a[0] - SCRIPT_VARIABLE_REF] = value_of(a[1]);
      return true;
    case 48: {
      if (!is_variable(a[0])) return false;
      int32_t& v = m.variables[a[0] - SCRIPT_VARIABLE_REF];
      const uint32_t by = uint32_t(value_of(a[2]));
      // Code 0 adds and 1 subtracts, wrapping in 32 bits; another code leaves the variable alone
      // and the run goes on.
      if (a[1] == 0) v = int32_t(uint32_t(v) + by);
      else if (a[1] == 1) v = int32_t(uint32_t(v) - by);
      return true;
    }
    case 50: return push_compare(value_of(a[0]), a[1], value_of(a[2]));
    default: return false;
  }
}

bool RUN::operation(int op) {
  const int n = OPERANDS[op];
  // The depth is checked before anything is taken off, so a shortage ends the run without reading
  // below the stack.
  if (vm_.depth < n) return false;
  vm_.depth -= n;
  // The operands still lie in the stack just above the new depth, and a push overwrites a[0]. A
  // result must therefore be worked out in full before it is pushed. With 5, 1, 0 on the stack,
  // operation 1 reads 1 and 0 and leaves 5, 0.
  const int32_t* a = vm_.stack + vm_.depth;
  switch (op) {
    case 1: return push(a[0] != 0 && a[1] != 0);
    case 2: return push(a[0] != 0 || a[1] != 0);
    // This is the scripts' condition: a zero ends the run here, so the actions after it are
    // skipped until a later run.
    case 7: return a[0] != 0;
    // The mark is read only when the run is over, so the remaining words still execute. Operation
    // 51 does the same and also pushes 1.
    case 11: vm_.finished = 1; return true;
    case 14:
      if (!in(a[0], CENSUS_ZONE_RECORDS)) return false;
      scroll_to_zone(a[0]);
      return true;
    case 15:
      if (!in(a[0], PHRASES)) return false;
      show_phrase(a[0], -1, -1);
      return true;
    case 26: return push(a[0] == 0);
    case 40:   // player, support group, entry, zone, seconds
      if (!in(a[0], PLAYER_COUNT) || !in(a[1], SUPPORT_GROUP_SLOTS) || !in(a[2], ENTRY_POINT_COUNT)) return false;
      // An empty support slot is passed over and the run continues, while a slot number out of
      // range ends it.
      if (g_support_groups[a[1]]) add_reinforcement(a[0], g_support_groups[a[1]], a[2], a[3] & 0xFF, ticks(a[4]));
      return true;
    case 41:
      return in(a[0], MISSION_POINT_COUNT) && push(point_building_destroyed(a[0]));
    case 51: vm_.finished = 1; return push(1);
    case 57:
      if (!in(a[0], PHRASES) || !in(a[1], MISSION_POINT_COUNT)) return false;
      show_phrase(a[0], g_mission_points[a[1]].x, g_mission_points[a[1]].y);
      return true;
    case 3: case 4: case 5: case 6: case 30: case 31: case 32: case 33: case 49:
      return census_op(op, a);
    case 19: case 20: case 21: case 22: case 23: case 34: case 35: case 36: case 37: case 38: case 39: case 58:
    case 59: case 60:
      return group_op(op, a);
    case 8: case 9: case 10: case 24: case 25: case 42: case 43: case 44: case 45: case 46:
      return air_op(op, a);
    case 18: case 52: case 53: case 54: case 55: case 56:
      return mode_op(op, a);
    default:
      // The timers, countdown, outcome, clock and variables end up here; a new operation needs its
      // own case above or in memory_op, and an entry in OPERANDS.
      return memory_op(op, a);
  }
}

}  // namespace

int SCRIPT_VM::run(const int32_t* words, uint32_t word_count) {
  depth = 0;
  finished = 0;
  RUN r(*this);
  for (uint32_t i = 0; i < word_count; ++i) {
    const int32_t w = words[i];
    if (w == SCRIPT_END) break;
    // The top bit only marks a number and is removed: 0x80000007 pushes 7. A literal is therefore
    // never negative, and 0xFFFFFF05 pushes the reference to variable 5.
    if (uint32_t(w) & 0x80000000u) {
      if (depth >= SCRIPT_STACK) break;
      stack[depth++] = int32_t(uint32_t(w) & 0x7fffffffu);
    } else if (w >= 1 && w <= OPERATIONS && !r.operation(w)) {
      break;
    }
  }
  // A script that marked itself finished is dropped even if a later word broke off the run; one
  // that merely stopped early is kept and tried again.
  return finished ? 0 : 1;
}
