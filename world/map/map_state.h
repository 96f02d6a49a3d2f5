// The mission map: its size, the cell layers of 256 by 256 cells, the cell flag bits, the
// pool of 5-byte object records with its eviction rule, and the small cell services.
#pragma once
#include <cstdint>

struct SHOT_RECORD;
struct UNIT;

constexpr int MAP_SIDE = 256;                        // every layer row is this wide
constexpr uint32_t MAP_CELLS = MAP_SIDE * MAP_SIDE;
constexpr int MAP_BORDER_RINGS = 4;                  // outer rings no unit, pick or mine uses
constexpr uint16_t MAP_NO_RECORD = 65535;            // end of a chain, none free, nothing added
constexpr uint16_t MAP_FREE_CODE = 65535;            // code of a free record
constexpr int32_t MAP_POOL_MAX = 65530;              // record indices never reach 65535
constexpr uint16_t MAP_NO_EFFECT = 65535;
constexpr uint32_t MAP_AREAS = 1024;                 // 32 by 32 areas of 8 by 8 cells
constexpr int MINIMAP_SIDE = 128;

// CELL_FLAGS: one 32-bit word per cell.
enum : uint32_t {
  CELL_BLOCKED_QUARTERS = 0xFu,        // bit (qx + 2 qy): quarter blocked by a static object
  CELL_MAP_FILE_BITS = 0xF0u,          // set only by the map file
  CELL_GROUND_SHIFT = 8,
  CELL_GROUND_MASK = 0x7u << 8,        // ground type 0 .. 7
  CELL_BLOCKS_FIRE = 1u << 11,         // blocks fire and sight
  CELL_BLOCKS_SIGHT = 1u << 12,        // blocks sight at ground level, not fire
  CELL_RAISED = 1u << 13,              // sight from or across it passes over bit-12 cells
  CELL_IMPASSABLE = 1u << 14,
  CELL_WATER = 1u << 15,               // stored by the map loader, read by the screen waves only
  CELL_CROSSING_SHIFT = 16,
  CELL_CROSSING_MASK = 0x7u << 16,     // pontoon types that can be laid here
  CELL_MINE = 1u << 19,
  CELL_MINE_KNOWN_SHIFT = 20,
  CELL_MINE_KNOWN_MASK = 0xFu << 20,   // sides that believe in a mine here
  CELL_ZONE_SHIFT = 24,
  CELL_ZONE_MASK = 0x3Fu << 24,
  CELL_BORDER = 1u << 30,
  CELL_PONTOON = 1u << 31,             // bridged by a pontoon
};

// Terrain word and object chain head of one cell.
struct CELL_RECORD {
  uint16_t terrain;   // bits 0-10 tile number, bits 11-15 height of the top corner
  uint16_t objects;   // first record of the cell's chain, 65535 for none
};

// One land object on the map: an element of the object pool, 5 bytes.
struct __attribute__((packed)) MAP_OBJECT_RECORD {
  uint16_t next;      // next record of the chain or the free list, 65535 at the end
  uint8_t position;   // bits 0-3 known-by sides, 4-5 8-pixel step across, 6-7 down the cell
  uint16_t code;      // bits 11-15 land-object kind, 0-10 the kind's; 65535 free
};
static_assert(sizeof(MAP_OBJECT_RECORD) == 5, "object records are 5 bytes");

// The one map of the mission. Layers are addressed by x + 256 y whatever the map's size;
// the map loader keeps width and height within 0 .. 256.
struct MAP_STATE {
  uint32_t map_set;                 // first word of map_info
  int32_t width;                    // in cells, at most 256
  int32_t height;
  int32_t pool_capacity;
  MAP_OBJECT_RECORD* pool;          // heap block "mapobjects"
  uint16_t free_head;               // first free record, 65535 when none
  CELL_RECORD cells[MAP_CELLS];
  uint32_t flags[MAP_CELLS];        // CELL_FLAGS
  uint32_t occupancy[MAP_CELLS];    // sub-cell occupancy of units: nibble c = min(count c, 15)
  uint16_t occupancy_counts[MAP_CELLS][8];   // the exact counts behind each nibble; not saved
  uint16_t unit_ids[MAP_CELLS];     // first unit standing on the cell, 0 none
  uint16_t effect_heads[MAP_CELLS]; // first effect of the cell, 65535 none
  uint8_t fog[MAP_CELLS];
  uint8_t buildings[MAP_CELLS];     // 0 none, 1-32 bridge site n - 1, 33-232 house site n - 33
  uint8_t planning[MAP_CELLS];      // the units' movement reservations
  uint32_t area_alert_times[MAP_AREAS];
  uint16_t minimap[MINIMAP_SIDE * MINIMAP_SIDE];
};
extern MAP_STATE g_map;

inline int map_cell_index(int x, int y) { return x + MAP_SIDE * y; }
// Inside the map's width and height.
inline bool map_cell_on_map(int x, int y) { return x >= 0 && y >= 0 && x < g_map.width && y < g_map.height; }
// On the map and off the four border rings.
inline bool map_cell_interior(int x, int y) {
  return x >= MAP_BORDER_RINGS && y >= MAP_BORDER_RINGS && x < g_map.width - MAP_BORDER_RINGS &&
         y < g_map.height - MAP_BORDER_RINGS;
}
inline int map_object_kind(uint16_t code) { return code >> 11; }

// Map load: the static values of every cell inside the map's size (cells beyond it keep
// what they hold).
void map_init_cells();
// Map load: each area's alert time becomes now minus 0 .. 16383 ms from the local generator.
void map_init_alert_times(uint32_t now);
// Map load: the border rule on the outer four rings (all quarters blocked, bit 30, bits
// 13-29 cleared except the water bit), bit 11 on the outer three.
void map_mark_border();

// Object pool. alloc frees an existing pool and makes n free records (0 .. 65530; a
// larger n is refused); a block that cannot be had is reported under ZR_MAP_OBJLIST.
int alloc_map_objects(int32_t n);
void free_map_objects();
// Unlinks the first free record; 65535 when none is free.
uint16_t take_map_object();
// Adds a record at the head of the chain of cell (px >> 5, py >> 5): position byte from
// the point and the sides. A point off the map, or the free code, adds nothing. A full
// pool is evicted once. 65535 when nothing was added.
uint16_t add_map_object(int pixel_x, int pixel_y, uint16_t code, uint32_t sides);
// Takes a record off the map: view sprites (when the local side knows it), the kind's
// removal notice, unlink, free. A record that is not in the chain of cell (x, y) is left
// alone.
void remove_map_object(int x, int y, MAP_OBJECT_RECORD* record);
// Frees records of the lowest class values, about 1024, the same on every machine.
void evict_map_objects();
// The record of an index, null for one outside the pool.
MAP_OBJECT_RECORD* map_object(uint16_t index);
// The index of a record of the pool, 65535 for any other pointer.
uint16_t map_object_index(const MAP_OBJECT_RECORD* record);
// The owner key under which a record's pictures lie in the view-sprite layers.
inline uint32_t map_object_owner(uint16_t index) { return 0x4D4F0000u + index; }

// Walks the object chain of one cell as it stood when the walk began: a record removed
// meanwhile (and perhaps taken again) is never handed out, so whatever the caller does
// with a record, the walk stays on the cell's records. Off-map cells have none. The
// chain is taken 32 records at a time, so that a walk never needs the heap; the next
// part starts from the live successor of the part before.
//   for (CELL_RECORD_WALK walk (x, y); MAP_OBJECT_RECORD* r = walk.next ();) ...
class CELL_RECORD_WALK {
 public:
  CELL_RECORD_WALK(int x, int y);
  CELL_RECORD_WALK(const CELL_RECORD_WALK&) = delete;
  CELL_RECORD_WALK& operator=(const CELL_RECORD_WALK&) = delete;
  MAP_OBJECT_RECORD* next();

  static constexpr uint32_t PART_ENTRIES = 32;

 private:
  struct ENTRY {
    uint16_t index;
    uint32_t serial;
  };
  bool alive(const ENTRY& e) const;
  // Takes the part of the chain that starts at record first.
  void take_part(uint16_t first);
  // Where the next part starts; false when the records that led there are all gone.
  bool next_part_start(uint16_t* first) const;

  ENTRY entries_[PART_ENTRIES];
  uint32_t count_ = 0;
  uint32_t at_ = 0;
  uint32_t taken_ = 0;                 // records taken so far; never more than the pool
  ENTRY successor_{0xFFFF, 0};         // the live successor of the part's last record when handed out
  bool successor_seen_ = false;        // the part's last record was handed out
  int x_ = 0, y_ = 0;
};

// Cell services.
// Interior cells only: bit 11 := value AND 1.
void set_cell_block_flag(int x, int y, int value);
// 0 for border and off-map cells, else 1 when a pontoon can be laid here.
int is_crossing_site(int x, int y);
// A unit enters the cell: mine check, then the land objects.
void check_cell_entry(int x, int y, UNIT* unit);
// Clears the mine and who knows it, kills the units on the cell, then the land objects.
void wipe_cell(int x, int y, int kind, int flag, int player);
// The sides of the mask now see the cell: buildings, then every record's kind.
void notify_cell_seen(int x, int y, uint32_t sides);
// The boom type of a shot's impact at cell (x, y): building or ground type (0 off the
// map), then mines and land objects of the 5 by 5 cells around it that lie on the map.
int map_impact_type(int x, int y, SHOT_RECORD* shot);
// Session unload: the phrase texts and the object pool.
void free_map();
