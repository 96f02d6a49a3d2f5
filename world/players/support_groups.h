// The mission's support: the 16 entry points and the 64 file groups of mis_support, the
// reinforcements that bring a group's units onto the map one per tick, the per-player
// queues of destroyed units waiting to come back, and the groups built from them.
#pragma once
#include <cstddef>
#include <cstdint>

class UNIT_DESC;
struct UNIT;

// A unit's initial state in per cent, as the mission files give it.
struct PERCENT_RECORD {
  uint8_t group;
  uint8_t health;
  uint8_t ammunition;
  uint8_t experience;
  uint8_t return_count;   // how many more times the unit may come back through the support queue
};
constexpr uint32_t PERCENT_RECORD_BYTES = 5;

// The unit type names of mis_unitnames: count fields of 16 bytes, each a name compared
// within its field.
constexpr uint32_t UNIT_NAME_FIELD = 16;
struct UNIT_NAMES {
  const uint8_t* fields;
  uint32_t count;   // file size / 16
};
// The name of an index as a terminated string; false (out empty) past the table.
bool unit_name_at(const UNIT_NAMES& names, uint32_t index, char out[UNIT_NAME_FIELD + 1]);
// The units description of an index: find_desc, quiet or reported; an index past the
// table is an unknown name. Null when unknown.
UNIT_DESC* unit_desc_of_name(const UNIT_NAMES& names, uint32_t index, int quiet);
// The units description of a name index under the mission load in progress (reported
// when unknown); null outside the load.
UNIT_DESC* mission_load_unit_desc(uint32_t name_index);

// A unit carried by a support unit.
struct SUPPORT_CONTAINED_ENTRY {
  PERCENT_RECORD percent;
  UNIT_DESC* description;   // null when the name was unknown
};

// One unit of a support group with the units it carries.
struct SUPPORT_UNIT_ENTRY {
  PERCENT_RECORD percent;
  UNIT_DESC* description;   // null when the name was unknown
  uint8_t contained_count;
  SUPPORT_CONTAINED_ENTRY* contained;   // block "supunit.inunits"
};

// A list of units that can be called in as reinforcements; destroyed when its last
// reference goes.
struct SUPPORT_GROUP {
  SUPPORT_GROUP* next;        // the list of all groups
  uint16_t unit_count;
  SUPPORT_UNIT_ENTRY* units;  // block "support.units"
  uint32_t references;
};

constexpr int SUPPORT_GROUP_SLOTS = 64;
// The mission file's groups, each holding one reference for the table; null for a slot
// without a group.
extern SUPPORT_GROUP* g_support_groups[SUPPORT_GROUP_SLOTS];
// Every group alive, newest first.
extern SUPPORT_GROUP* g_all_support_groups;

// One of the 16 entry points of mis_support, where reinforcements come onto the map.
struct ENTRY_POINT {
  int32_t border_x;   // cell of the first spot
  int32_t border_y;
  int32_t count;      // spots, 0 .. 128; 0 makes the entry point unusable
  int32_t point_x;    // a second cell, which the flag game's starts use
  int32_t point_y;
  uint32_t spare;
  uint8_t zone;       // set by set_object_zone
  uint8_t trailing[2];
};
constexpr int ENTRY_POINT_COUNT = 16;
constexpr int ENTRY_POINT_MAX_SPOTS = 128;
extern ENTRY_POINT g_entry_points[ENTRY_POINT_COUNT];

// A called-in group on its way: one unit a tick after the countdown.
struct REINFORCEMENT {
  REINFORCEMENT* next;
  uint16_t countdown;       // ticks
  uint8_t entry_point;      // 0 .. 15
  uint8_t zone;             // target zone
  SUPPORT_GROUP* group;     // holds one reference
  uint8_t* arrived;         // one byte per unit of the group ("arrived"): 1 arrived or nothing to bring
  uint8_t player;
};
// Every reinforcement still bringing units, newest first.
extern REINFORCEMENT* g_reinforcements;

// Units waiting in a player's support queue, newest first.
struct QUEUED_CONTAINED_UNIT {
  UNIT_DESC* description;
  uint8_t group;
  uint8_t return_count;
  QUEUED_CONTAINED_UNIT* next;
};
struct QUEUED_UNIT {
  UNIT_DESC* description;
  uint8_t group;
  uint8_t return_count;
  QUEUED_UNIT* next;
  QUEUED_CONTAINED_UNIT* contained;
  uint32_t queued_tick;     // game tick
};
struct SUPPORT_QUEUE {
  QUEUED_UNIT* first;
  uint32_t spare;           // only cleared
};
constexpr int SUPPORT_QUEUES = 12;
extern SUPPORT_QUEUE g_support_queues[SUPPORT_QUEUES];

// Reads XCHNG\TOGAME\mis_support with the names of mis_unitnames. Leftovers of an
// earlier mission are freed first. A missing file ("no togame.support") or a damaged one
// is reported under RESERV and answers 0.
int load_support(const UNIT_NAMES& names);
// The file's bytes: the 16 entry points (an entry point off the map or with a count
// outside 0 .. 128 gets count 0) and the 64 groups. A short file, or a group whose unit
// count passes 65535 or the file's rest, is reported and answers 0; the groups read so far
// stay until free_support_groups.
int read_support_bytes(const UNIT_NAMES& names, const uint8_t* data, size_t size);

// Group operations.
void init_support_group(SUPPORT_GROUP* group);
void link_support_group(SUPPORT_GROUP* group);
// Replaces the units by n zeroed entries; 0 when the block cannot be had (n stays 0).
int set_support_group_size(SUPPORT_GROUP* group, uint32_t n);
int set_support_unit_contents(SUPPORT_UNIT_ENTRY* entry, uint32_t m);
void support_group_ref(SUPPORT_GROUP* group);
// At 0 references the group is destroyed.
void support_group_release(SUPPORT_GROUP* group);
void destroy_support_group(SUPPORT_GROUP* group);
// Frees the reinforcements and empties the queues, then destroys every group; the table
// and the lists are empty afterwards. Called when all units are freed.
void free_support_groups();

// Calls a group in for player 0 .. 11 at entry point 0 .. 15; anything else (or a null
// group) is refused with a report under RESERV. Units without description count as
// arrived. 1 when the reinforcement was made.
int add_reinforcement(int player, SUPPORT_GROUP* group, int entry_point, int zone, int countdown);
// One arrival step of every reinforcement; at the end of every tick's unit update.
void tick_reinforcements();
void reinforcement_arrival_step(REINFORCEMENT* record);
void free_reinforcement(REINFORCEMENT* record);
// Empties the player's queue and frees its reinforcements; a player outside 0 .. 11 is
// refused with a report.
void cancel_player_support(int player);

// A spot of an entry point that a unit of the description may take.
struct ENTRY_SPOT {
  int32_t x, y;       // cell
  int32_t facing;     // 0 .. 31
  int32_t quarter;    // soldiers: 0 .. 3
};
// The first spot of the entry point's stretch the description accepts for the player;
// spots off the map's interior are never tried. 0 when none (also for count 0 or an
// entry point outside 0 .. 15).
int find_entry_spot(int entry_point, UNIT_DESC* description, int player, ENTRY_SPOT* spot);

// The census of the pending and queued units (census_count_pending, census_count_queued).
void count_pending_support();

// Queues a destroyed unit for player 0 .. 11 (others refused with a report); null when
// the description cannot be queued.
QUEUED_UNIT* queue_support_unit(UNIT_DESC* description, int player, int group, int return_count);
QUEUED_UNIT* queue_unit(SUPPORT_QUEUE* queue, UNIT_DESC* description, int group, int return_count);
void init_support_queue(SUPPORT_QUEUE* queue);
void empty_support_queue(SUPPORT_QUEUE* queue);
void init_queued_unit(QUEUED_UNIT* unit, UNIT_DESC* description, int group, int return_count, uint32_t tick);
void init_queued_contained_unit(QUEUED_CONTAINED_UNIT* unit, UNIT_DESC* description, int group, int return_count);
// Gathers the queued units of player p that qualify (group g or -1 for any, waited
// factor x helltimefactor ticks, can_return) into a new group called in at the entry
// point, when at least minimum (at least 1) and at most maximum qualify, newest first.
// 1 when a group was built; a player or entry point out of range is refused with a report.
int build_support_group(int player, int group, float factor, int entry_point, int zone, int health, int ammunition,
                        int experience, int countdown, int minimum, int maximum);
