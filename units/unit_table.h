// The unit table: unit numbers per player, creation, the unit list and its walks, the
// transfers between players, kills and deletions with everything told, and the per-tick
// update.
#pragma once
#include <cstdint>

#include "units/unit.h"

constexpr uint32_t UNIT_TABLE_SIZE = 13 * 1024;   // players 0 .. 12, 1024 numbers each
constexpr uint32_t UNIT_NUMBERS = 1022;           // 1 .. 1022; 0 and 1023 stay unused
constexpr int UNIT_PLAYERS = 13;                  // 0 .. 11 and nobody
constexpr uint32_t SELECTION_SET_BYTES = 128;

// Units by UNIT_ID, with the head of the unit list (newest first).
struct UNIT_TABLE {
  UNIT* units[UNIT_TABLE_SIZE];
  UNIT* first;
};
extern UNIT_TABLE g_unit_table;

// The unit whose change_health runs through damage_unit; delete_unit clears it when it
// frees that unit, so that the caller can tell the unit is gone.
extern UNIT* g_damaged_unit;

// A walk over the unit list that may delete units: delete_unit moves every active walk's
// cursors off the unit it frees. Walks nest; each keeps its own cursors.
class UNIT_WALK {
 public:
  UNIT_WALK();
  ~UNIT_WALK();
  UNIT_WALK(const UNIT_WALK&) = delete;
  UNIT_WALK& operator=(const UNIT_WALK&) = delete;
  // The next unit of the walk, null at its end.
  UNIT* next();
  UNIT* current() const { return current_; }

 private:
  friend void delete_unit(UNIT* unit);
  UNIT* current_ = nullptr;
  UNIT* next_ = nullptr;
  bool started_ = false;
  UNIT_WALK* outer_;
};
// The unit the innermost update walk is at (null outside the update walk).
UNIT* unit_walk_current();

// The unit of an id; null for id 0, an unused id or one beyond the table.
UNIT* unit_by_id(UNIT_ID id);
// The player's lowest free id, 0 when none is free or the player is outside 0 .. 12.
UNIT_ID free_unit_number(int player);
// A new unit of the description for player 0 .. 12, at the head of the list and in the
// table, not yet placed. Null when no number is free ("Units limit reached.\n" under
// UNITS), when make_unit fails or for a player outside 0 .. 12.
UNIT* create_unit(UNIT_DESC* description, int player);
// create_unit with the units description of that name; an unknown name gives null quietly.
UNIT* create_unit_by_name(const char* name, int player);

// The local player's selected units as bits of a 128-byte set; answers how many.
int get_selection_bitmap(uint8_t set[SELECTION_SET_BYTES]);
// UF_COMMAND_MARK on the player's own living units whose bit is set, cleared on the rest
// of its entries. Nothing for a player outside 0 .. 12.
void mark_units_from_bitmap(int player, const uint8_t set[SELECTION_SET_BYTES]);

// Every living unit of the list is destroyed when the player (0 .. 12) owns it.
void destroy_player_units(int player);
// The marked living units of from go to to (both 0 .. 12) when to plays (state 1 or 2).
void transfer_marked_units(int from, int to);
// The leaving player's (0 .. 11) living units go to the nearest team-mate of the side
// (0 .. 3), then what it still owns is destroyed.
void hand_over_units_to_team(int player, int side);
// Gives the unit to player 0 .. 12 under a new id; 1 when it is the player's (also when
// it already was), 0 when the player has no free number (nothing changes).
int transfer_unit(UNIT* unit, int player);
// The unit dies (a wreck stays); everything holding it forgets it first.
void kill_unit(UNIT* unit, int death_flags, int killer);
// Frees the unit after everything holding it has forgotten it; the walks step past it.
void delete_unit(UNIT* unit);
// change_health of the unit with the damaged-unit marker set on it.
int damage_unit(UNIT* unit, int32_t amount, int death_flags, int player);

// The reference point of a team-mate taking over a leaving player's units: the cell of
// the first entry point the player owns; 0 when it owns none.
int team_reference_point(int player, int32_t* cell_x, int32_t* cell_y);
