// What the units give the world: the unit object and table (unit.h, unit_table.h), the
// placement record, the air wings (units/air/air.h), and the unit operations the map, the
// shots and the view call by unit.
#pragma once
#include <cstdint>

#include "units/air/air.h"
#include "units/unit.h"
#include "units/unit_table.h"

class UNIT_DESC;

// What a new unit is placed from (operation 89).
struct PLACEMENT_RECORD {
  uint8_t group;
  uint8_t return_count;
  uint16_t health;
  uint16_t experience;
  uint16_t ammunition[2];
  int32_t x, y;             // map pixels
  int32_t direction;
};

// The object factory of make_unit: a new object of the class named by its type keyword
// ("tank" .. "house"), with its class set and its facing bytes cleared, tagged
// "unit.<display name>"; null when memory runs out.
UNIT* unit_object_create(const char* unit_kind, const char* display_name);
// Operation 89 of the unit: keeps the record's values in the unit, its cell and
// sub-cell offset from the point; 1.
int place(UNIT* unit, const PLACEMENT_RECORD* record);

// Every living unit registered on the cell or whose pixel position lies in it (a unit
// sliding in is still registered on a neighbour) dies through kill_unit with the death
// flags and the player (its destroyer unless 12); with remove, every such unit is then
// deleted. The candidates are taken before the first death, whose own area queries
// cannot change who dies. Nothing for a cell off the map.
void kill_units_on_cell(int x, int y, int death_flags, int remove, int player);
// The cell nearest (octagonal distance, first in row order on ties) to (x, y) within the
// radius and the map's interior that stops fire (bit 11) and has a free quarter; 0 when
// none, the out values then unchanged.
int find_nearest_blocking_cell(int x, int y, int radius, int32_t* out_x, int32_t* out_y);

// Cell tests of the units; players 0 .. 12, any other is of no side. A cell off the map
// passes none of them.
// No blocked quarter, not impassable, and no mine that the player's side believes in.
int cell_passable_for(int x, int y, int player);
// No blocked quarter and no believed mine; in mode 1 also not impassable.
int cell_passable_in_mode(int x, int y, int player, int mode);
// Not impassable and not all four quarters blocked.
int cell_not_walled(int x, int y);
// The four quarter counters 0, and cell_passable_for.
int cell_free_and_passable_for(int x, int y, int player);
// No blocked quarter and no believed mine; whole-cell: the quarter counters 0 and not
// impassable; otherwise the occupancy word shares no bit with the player's vehicle mask.
int cell_enterable_by(int x, int y, int player, int whole_cell);
// Not impassable and a quarter neither blocked nor counted.
int cell_has_free_quarter(int x, int y);
// Not impassable and none of the quarters (bit q: quarter q) blocked or counted.
int cell_free_for(int x, int y, int quarters);
// As cell_free_for, and neither bridged by a pontoon nor under a building.
int cell_free_for_drop(int x, int y, int quarters);
// Whether a unit of the description may stand on the cell: never outside the interior,
// then by its class (paratrooper, static, vehicle, the others).
int can_stand_on_cell(int x, int y, int player, const UNIT_DESC* description);
// The zone of the unit's cell (bits 24 to 29 of its cell flags), -1 off the map.
int unit_cell_zone(const UNIT* unit);
// The occupancy nibbles (0xF in nibble q) of a quarter mask.
uint32_t occupancy_quarter_nibbles(uint32_t quarters);

struct SHOT_RECORD;

// The last weapon aim check: a unit fills it before it takes and starts a shot.
struct WEAPON_RECORD;
struct CURRENT_SHOT {
  int32_t shooter_x, shooter_y;   // the shooter's pixel position
  int32_t weapon;                 // 0 or 1
  int32_t experience;             // of every scaled value of this shot
  UNIT* target;                   // null when aiming at a point or an aircraft
  const WEAPON_RECORD* record;
  CREW_RECORD* crew;              // whose ammunition and experience serve, or null
  int32_t aim_x, aim_y;           // the aim point in map pixels
  int32_t distance;
  int32_t direction;              // 0 .. 31
  uint8_t flags;                  // SHOT_* result bits
  UNIT* shooter;                  // the unit being updated (set by the update walk)
};
extern CURRENT_SHOT g_current_shot;

// Unit operations the shots call, taking the unit.
// Operation 1: the muzzle's screen offset from the unit's pixel position.
void weapon_origin(UNIT* unit, int weapon, int* screen_x, int* screen_y);
// Operation 102: the unit takes the shot's hit and answers its own explosion type or -1.
// A non-zero test flag (the explosion's nodamage) computes the hit without damage. The
// unit may leave the map inside the call.
int hit_by_shot(UNIT* unit, SHOT_RECORD* shot, int test);
// Operation 122: a waiting shot's wait is over; the shooter re-aims and scatters it.
// Non-zero makes it fly, 0 drops it.
int weapon_for_target(UNIT* unit, SHOT_RECORD* shot);

struct DRAW_RECORD;

// Unit operations the map view calls, taking the unit. The picking filters (always with
// the local player): operation 24 shown, 27 pickable, 28 visible to, 30 seen by.
int is_shown(UNIT* unit);
int is_pickable(UNIT* unit);
int is_visible_to(UNIT* unit, int player);
int is_seen_by(UNIT* unit, int player);
// Operation 123: marks the screen cells of the unit's last picture for restoring.
void refresh_screen_area(UNIT* unit);
// Operation 124: a unit to be drawn marks its cells and queues a node (add_draw_node, 0x1000).
void queue_draw(UNIT* unit);
// Operations 125 to 130: the unit's pictures of one pass, with its node.
void draw_layer_0(UNIT* unit, const DRAW_RECORD* node);
void draw_layer_1(UNIT* unit, const DRAW_RECORD* node);
void draw_layer_2(UNIT* unit, const DRAW_RECORD* node);
void draw_layer_3(UNIT* unit, const DRAW_RECORD* node);
void draw_layer_4(UNIT* unit, const DRAW_RECORD* node);
void draw_layer_5(UNIT* unit, const DRAW_RECORD* node);

// Session services of the units.
// Empties the unit table, then creates the mission's start units; 0 after a report.
int reset_unit_table();
// Creates the mission's start units and support groups; 0 after a report.
int load_mission_units();
// Operation 90: puts the unit on the map at its cell (its occupancy and chains).
void put_on_map(UNIT* unit);
// Frees every unit; the table is empty afterwards (nothing when it already is).
void free_units();
// One game tick of the units: sight, the per-tick update, wrecks, path requests, arrivals.
void update_units();
// The movement curves "curvenew"; 0 after a report. free_move_curves accepts none loaded.
int load_move_curves();
void free_move_curves();
