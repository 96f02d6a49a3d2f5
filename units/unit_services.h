// What the units give the world: the unit fields the world reads, UNIT_ID, the unit
// table and the operations the map calls.
#pragma once
#include <cstdint>

class UNIT_DESC;

// Player << 10 | unit number (1 .. 1022); 0 is never used.
typedef uint16_t UNIT_ID;

constexpr uint8_t UNIT_OWNER_NOBODY = 12;
constexpr uint32_t UNIT_FLAG_DEAD = 1u << 0;

// A unit on the map, as far as the world reads and writes it.
struct UNIT {
  UNIT_DESC* description;   // kept for the unit's whole life
  UNIT_ID id;
  uint8_t owner;            // player 0 .. 11, 12 nobody
  uint32_t flags;           // UNIT_FLAG_*
  uint8_t team_sight;       // bit k set while side k sees the unit
  UNIT* next_unit;          // the unit list
  UNIT* next_on_cell;       // next unit standing on the same cell
  UNIT* collection_link;    // overwritten by the unit collections to chain their results
  int16_t cell_x;
  int16_t cell_y;
  int16_t offset_x;         // 1/256 pixel within the cell
  int16_t offset_y;
};

constexpr uint32_t UNIT_TABLE_SIZE = 13 * 1024;   // players 0 .. 12, 1024 numbers each

// Units by UNIT_ID, with the head of the unit list (newest first).
struct UNIT_TABLE {
  UNIT* units[UNIT_TABLE_SIZE];
  UNIT* first;
};
extern UNIT_TABLE g_unit_table;

// The unit of an id; null for id 0, an unused id or one beyond the table.
UNIT* unit_by_id(UNIT_ID id);

// Every unit standing on the cell dies with the kind, flag and player (its destroyer
// unless 12).
void kill_units_on_cell(int x, int y, int kind, int flag, int player);

// Cell tests of the units; players 0 .. 12, any other is of no side. A cell off the map
// passes none of them.
// No blocked quarter, not impassable, and no mine that the player's side believes in.
int cell_passable_for(int x, int y, int player);
// No blocked quarter and no believed mine; in mode 1 also not impassable.
int cell_passable_in_mode(int x, int y, int player, int mode);
// Not impassable and not all four quarters blocked.
int cell_not_walled(int x, int y);
