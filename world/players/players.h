// The mission's players: their records, plane and support slots and support orders, and
// their loading from "mis_players" (single play) or "mplay_info" (network play).
#pragma once
#include <cstdint>

class DESC;
class UNIT_DESC;

constexpr int PLAYER_COUNT = 12;          // players 0..11
constexpr int PLAYER_RECORDS = 13;        // the players and the neutral record
constexpr int PLAYER_NEUTRAL = 12;        // owner of neutral objects and crates
constexpr int PLANE_KINDS = 4;            // plane slot i holds plane kind i
constexpr int SUPPORT_SLOTS = 2;
constexpr int SUPPORT_UNITS = 4;
constexpr int SUPPORT_POINTS = 14;
constexpr uint32_t PLAYER_NAME_SIZE = 32;
constexpr int PLAYER_MAX_PLANES = 65535;  // planes one file entry may put into a slot
constexpr int PLANE_RETURN_TICKS_PER_SECOND = 25;

enum : uint8_t {
  PLAYER_EMPTY = 0,
  PLAYER_HUMAN = 1,       // the local player in single play, every network player with a nation
  PLAYER_COMPUTER = 2,    // a computer side of a single-play mission, and the neutral record
  PLAYER_PRESENT = 3,     // present without command, or with its result recorded
  PLAYER_REMOVED = 4,
};

extern const char* const MIS_PLAYERS_PATH;
constexpr uint32_t MIS_PLAYERS_RECORD_SIZE = 353;

// One plane at base or on its way back (heap block "playerplane").
struct PLANE_NODE {
  PLANE_NODE* next;
  uint8_t slot_index;
  uint16_t countdown;     // 0 = at base and ready
};

// The aircraft of one kind a player may call in.
struct PLANE_SLOT {
  uint32_t index;         // the plane kind 0..3
  DESC* plane;            // description in the avia collection, null when none
  uint32_t return_ticks;  // the countdown a returning plane gets
  int32_t limit;          // how many planes may still be sent
  PLANE_NODE* planes;
};

// The load of one dropping aircraft.
struct SUPPORT_SLOT {
  uint8_t group;                        // mission group of the dropped units
  uint16_t value;                       // per cent x 32768 / 100, at most 32768
  UNIT_DESC* units[SUPPORT_UNITS];      // null when unused
  uint8_t counts[SUPPORT_UNITS];
};

struct PLAYER_RECORD {
  char name[PLAYER_NAME_SIZE];          // always terminated
  uint8_t state;
  uint16_t colour;                      // 16-bit pixel value
  uint8_t nation;                       // 0..2
  uint8_t side;                         // 0..3; 4 in the neutral record
  uint8_t side_index;                   // network play: players of the same side read before it
  uint8_t home_direction;               // 0..7: where its aircraft arrive from
  PLANE_SLOT planes[PLANE_KINDS];
  SUPPORT_SLOT support[SUPPORT_SLOTS];
  uint32_t vehicle_mask;                // 0xFFFF0000 less the occupancy bits of enemy sides
  uint32_t soldier_mask;                // 0xF0 less the planning bits of enemy sides
  uint32_t damage_shift_a;
  uint32_t damage_shift_b;
};

// One way point of a support order.
struct SUPPORT_POINT {
  uint8_t type;
  uint16_t x;
  uint16_t y;
};

// The air support order a player's commands are putting together.
struct SUPPORT_ORDER {
  uint8_t plane_kind;                   // 0..3
  uint8_t wanted;
  uint8_t point_count;                  // 0..14
  SUPPORT_POINT points[SUPPORT_POINTS];
  uint8_t spare[10];
};

extern PLAYER_RECORD g_players[PLAYER_RECORDS];
extern SUPPORT_ORDER g_support_orders[PLAYER_RECORDS];

// Clears the sides and the 13 records, reads the players of the game's mode and computes
// the alliances. 0 after a report when a file is missing, short or holds a bad value, or
// names an unknown description; the mission load then fails.
int load_players();
int load_players_single();
int load_players_network();

// State 3: the player's result has been recorded.
void retire_player(int player);
// State 4, and the player's bit leaves every ally and enemy mask; nothing else changes.
void remove_player(int player);
// Frees the plane lists of every slot of all 13 records.
void free_player_planes();
// Drops every plane and the whole limit of the player's four slots.
void clear_player_planes(int player);

// Plane slot operations; those that change what a command mode shows tell the current one.
void add_planes(PLANE_SLOT* slot, int n);          // n ready planes at the head of the list
void drop_planes(PLANE_SLOT* slot, int n);         // frees up to n planes from the head
void raise_plane_limit(PLANE_SLOT* slot, int n);
void lower_plane_limit(PLANE_SLOT* slot, int n);   // never below 0
int count_ready_planes(const PLANE_SLOT* slot);    // ready planes, at most the limit
int count_slot_planes(const PLANE_SLOT* slot);
int get_plane_limit(const PLANE_SLOT* slot);

// Applies one support command of a player's command stream to its order; unknown codes,
// a plane kind outside 0..3, a fifteenth point and a drop from an empty order do nothing.
void apply_support_command(int player, int code, uint8_t byte, uint16_t a, uint16_t b);
enum : int {
  SUPPORT_CMD_DROP_POINT = 3,
  SUPPORT_CMD_LAUNCH = 4,
  SUPPORT_CMD_NOTIFY = 5,
  SUPPORT_CMD_BEGIN = 128,
  SUPPORT_CMD_WANTED = 129,
  SUPPORT_CMD_ADD_POINT = 194,
};
