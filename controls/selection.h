// The local player's selection: each unit's UF_SELECTED flag and one summary that the
// interface reads every frame. It lives on this machine only: never saved or sent.
#pragma once
#include <cstdint>

#include "units/unit.h"

struct SELECTION {
  int32_t kind;                // 0 nothing, 2 units of other players, 3 the local player's
  int32_t count;
  uint32_t last_click_time;    // frame time of the last click on a unit
  int32_t hold_position_all;   // 1 when every unit offering the toggle holds (or none offers it)
  int32_t hold_fire_all;
  int32_t hold_position_any;
  int32_t hold_fire_any;
  uint32_t capabilities;       // OR of the units' command sets, with bits 21 and 22
  UNIT_ID cycle_unit;          // the unit the next-unit key last centred on; 0 none
};
extern SELECTION g_selection;

// Selection kinds.
enum : int32_t { SELECTION_NONE = 0, SELECTION_FOREIGN = 2, SELECTION_OWN = 3 };
// Capability bits the summary adds to the units' own.
enum : uint32_t { CAPABILITY_HOOK_UP = 1u << 21, CAPABILITY_SINGLE_PLAY = 1u << 22 };

// Starts the selection over; the last click counts as made at click_time.
void selection_reset(uint32_t click_time);

// A click (a box of at most 8 x 8 pixels) or a box in field-window pixels, corners
// ordered; Shift adds or toggles, Ctrl widens a double click past the screen.
void selection_apply_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t modifiers);
// The group keys: recall group n (0 .. 9), or store the selection as group n.
void select_unit_group(int n, uint8_t modifiers);
void set_unit_group(int n, uint8_t modifiers);
// Centres the camera on the next selected unit of the unit list, after the last one.
void select_next_unit();
// Recomputes kind, count, the hold states and the capabilities.
void selection_update_summary();
// A unit that is killed or deleted: the next-unit cursor lets go of it.
void forget_target(UNIT_ID id);

// Selects the unit's controlling unit (a towed gun its tractor), or clears it.
void selection_set_unit(UNIT* unit, bool on);
// Deselects every unit.
void selection_clear();
// The plane point of a unit (x = map x - map y, y = (map x + map y) / 2).
void unit_plane_position(const UNIT* unit, int32_t* x, int32_t* y);

// Availability queries over the local player's selected, shown units: the largest
// answer (0 no, 1 must approach, 2 possible); points are map pixels.
enum SELECTION_QUERY : int {
  QUERY_MOVE, QUERY_ATTACK_MOVE, QUERY_ATTACK_UNIT, QUERY_ATTACK_POINT, QUERY_ATTACK,
  QUERY_UNLOAD_PASSENGERS, QUERY_UNLOAD_TOW, QUERY_UNLOAD_CREW, QUERY_UNLOAD_HOUSE,
  QUERY_SALVO, QUERY_SHELL, QUERY_SERVE, QUERY_TURN, QUERY_BUILD_0, QUERY_BUILD_1, QUERY_BUILD_2, QUERY_GIVE,
};
int selection_query(SELECTION_QUERY query, int32_t x, int32_t y, UNIT* target);
// The lowest smart-order action bit any of them offers at the point and unit (0 none),
// and the best reach of one bit.
uint32_t selection_smart_bit(int32_t x, int32_t y, UNIT* target, uint8_t modifiers);
int selection_smart_reach(int32_t x, int32_t y, UNIT* target, uint8_t modifiers, uint32_t bit);
