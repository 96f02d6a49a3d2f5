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

// Session services of the units.
// Empties the unit table, then creates the mission's start units; 0 after a report.
int reset_unit_table();
// Creates the mission's start units and support groups; 0 after a report.
int load_mission_units();
// Puts the unit on the map at its cell (its occupancy and chains).
void put_on_map(UNIT* unit);
// Frees every unit; the table is empty afterwards (nothing when it already is).
void free_units();
// One game tick of the units: sight, the per-tick update, wrecks, path requests, arrivals.
void update_units();
// The movement curves "curvenew"; 0 after a report. free_move_curves accepts none loaded.
int load_move_curves();
void free_move_curves();
// The air-support wings: the list emptied at the start (0 after a report), one tick of
// every wing, every wing freed at the end.
int reset_air_wings();
void air_wings_tick();
void free_air_wings();
