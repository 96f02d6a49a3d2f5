// What every computer-player think shares: the waiting times and their delay pattern, the
// cell distance, the group point sums, the random target pick, the group a unit thinks for
// and the orders a decision sends.
#pragma once
#include <cstdint>

#include "world/map/zones.h"

struct AI_WAIT;
struct MIS_GROUP;
struct UNIT;

// Bits of UNIT::ai_flags.
enum : uint32_t {
  AIF_WAIT_TRACTOR = 1u << 0,   // a gun waits for a tractor to bring it into its zones
  AIF_TRACTOR_BUSY = 1u << 1,   // a van was sent for the gun, or just brought it
  AIF_CLAIMED = 1u << 2,        // a unit is on its way to enter this one (cleared every 16 ticks)
  AIF_SHELLED_SHIFT = 3,        // 3-bit count of howitzer fire decisions against the unit
  AIF_SHELLED_MASK = 7u << 3,
};

// Bits of MIS_GROUP::flags the thinks read.
enum : uint32_t {
  AIG_WANDER = 1u << 0,
  AIG_RETURN_WITH_FRIENDS = 1u << 1,
  AIG_RETURN_WITHOUT_ENEMIES = 1u << 2,
  AIG_REPAIR_BRIDGES = 1u << 3,
  AIG_HUNT_WANDER = 1u << 4,
  AIG_FETCH_TARGET_GROUPS = 1u << 5,
  AIG_ESCORT = 1u << 6,   // van: escort the target groups; engineer: serve in the zones only
  AIG_BUILD = 1u << 22,   // engineer: build pontoons; rocket truck: no salvos
};

// A unit's group as one call of its think sees it: the record (for the point sums) and the
// settings of its mode, local to the call (mode 4 holds its first zone twice), so that a
// think never writes the group's flags, zones or target groups.
struct AI_GROUP_VIEW {
  MIS_GROUP* group;
  uint8_t mode;
  uint32_t flags;
  ZONE_PAIR zones;
  uint8_t targets[2];
};
// The view of the unit's group; 0 when the unit's group number is refused (above 99): such
// a unit thinks nothing.
int ai_group_view(const UNIT* unit, AI_GROUP_VIEW* view);

// A waiting time: minimum + (15-bit synchronised value x spread >> 15), one draw, in 64 bits
// (the fields keep their low bits of what the misc file gives).
int64_t ai_draw_wait(const AI_WAIT& wait);
// The delay pattern of every timed decision: a field that is not 0 is decremented and the
// decision waits (0); at 0 it is drawn again and the decision is taken (1).
int ai_delay_due(uint8_t* field, const AI_WAIT& wait);
int ai_delay_due(uint16_t* field, const AI_WAIT& wait);

// The distance of two cells: the larger of the absolute differences plus half the smaller.
int32_t cell_distance(int32_t ax, int32_t ay, int32_t bx, int32_t by);
int32_t cell_distance(const UNIT* a, const UNIT* b);
// point_x += x, point_y += y, member_count += 1.
void point_accumulate(MIS_GROUP* group, int32_t x, int32_t y);
// Whether the unit's cell lies in the pair (one of the two zone numbers).
int ai_in_zones(const UNIT* unit, ZONE_PAIR zones);
// Whether cell (x, y) lies in the pair; a cell off the map lies in none.
int ai_cell_in_zones(int x, int y, ZONE_PAIR zones);

// Sets the unit's ai_target to a random unit of the list (not the unit) of a class in the
// mask, visible to the unit's owner and in either group of the pair; 0 when none. One draw
// when there is a candidate, none otherwise. Answers the new target.
UNIT* ai_pick_random_target(UNIT* unit, const uint8_t groups[2], uint32_t class_mask);
// The hunting target check: a target no longer visible to the owner or in neither target
// group is dropped.
void ai_check_target(UNIT* unit, const uint8_t groups[2]);

// The reaction to a hit, after the mode logic: a standing unit without a destination hit
// 16 to 29 ticks ago attack-moves to a random cell within 5 of its own.
void ai_hit_reaction(UNIT* unit, uint8_t destination_kind);
