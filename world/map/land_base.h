// LAND_BASE, the base of the twelve land-object kind managers, the registry that finds a
// record's kind from its code, and the per-cell walks that dispatch to the kinds.
#pragma once
#include <cstdint>

#include "world/map/map_state.h"

struct LINE_TOKENIZER;
struct SHOT_RECORD;
struct UNIT;

constexpr int LAND_KIND_COUNT = 12;   // registry indices 0 .. 11

// One land-object kind: what the records of its kind mean. (x, y) are cells unless pixels
// are said; record is the record in the cell's chain.
class LAND_BASE {
 public:
  // Enters the manager into the registry at index (a static object, made at module load).
  LAND_BASE(const char* kind_name, uint32_t index);
  virtual ~LAND_BASE();
  LAND_BASE(const LAND_BASE&) = delete;
  LAND_BASE& operator=(const LAND_BASE&) = delete;

  // Back to the values before any description line: each session reads its kind's lines
  // anew, and a clause kept from the last one would point into its freed explosions.
  virtual void reset_descriptions() {}
  virtual int load_graphics() = 0;                      // 0 fails the session load
  virtual void unload() = 0;
  virtual uint16_t make_code(int a, int b, int c) = 0;
  // Fills the 8-byte mission-file record for the write-back; 0 when not written.
  virtual int describe_record(int x, int y, MAP_OBJECT_RECORD* record, uint8_t out[8]) = 0;
  // Snaps the pixel point to the kind's grid and adds a record; 65535 when none.
  virtual uint16_t put_record(int pixel_x, int pixel_y, uint16_t code, uint32_t sides) = 0;
  virtual uint16_t place_file_record(const uint8_t file_record[8], uint32_t sides) = 0;
  // A shot's impact near the record; the boom type it contributes, -1 for nothing.
  virtual int impact_ground(int x, int y, MAP_OBJECT_RECORD* record, SHOT_RECORD* shot) = 0;
  virtual void cell_wiped(int x, int y, MAP_OBJECT_RECORD* record, int player) = 0;
  virtual void cell_entered(int x, int y, MAP_OBJECT_RECORD* record, UNIT* unit) = 0;
  // The sides of the mask (low four bits) see the cell now.
  virtual void record_event(int x, int y, MAP_OBJECT_RECORD* record, uint32_t sides) = 0;
  virtual int type_of(int object_index) = 0;
  virtual void index_range(int* low, int* high) = 0;
  virtual void draw_record(int x, int y, MAP_OBJECT_RECORD* record) = 0;
  // Just before the record leaves its chain. Base: nothing.
  virtual void removal_notice(int x, int y, MAP_OBJECT_RECORD* record);
  // How readily the record may be evicted: lowest first, 32 or more never. Base: 255.
  virtual int class_value(int x, int y, MAP_OBJECT_RECORD* record);
  // A description line that is no default, type or object line. Base: 0.
  virtual int parse_kind_key(const char* key, LINE_TOKENIZER* tokens);
  // Base: parse_object_line for every index of index_range, stopping at the first 0.
  virtual int apply_default(const char* key, LINE_TOKENIZER* tokens);
  // Base: the same for the indices whose type_of is type.
  virtual int apply_type(const char* key, LINE_TOKENIZER* tokens, int type);
  // One key applied to one object index. Base: 0.
  virtual int parse_object_line(const char* key, LINE_TOKENIZER* tokens, int object_index);

  const char* kind_name;
  uint32_t index;
};

// The managers by registry index; null until a kind has entered itself.
extern LAND_BASE* g_land_registry[LAND_KIND_COUNT];
// The manager of a record's code; null for a code whose kind is not in the registry.
LAND_BASE* land_kind_of(uint16_t code);

// Per-cell walks: the operation of every record's kind, on the records of the cell's
// chain as it stood (CELL_RECORD_WALK), so an operation may remove records of the cell.
// impact_ground of every record; the largest of value and the answers.
int land_cell_value(int x, int y, SHOT_RECORD* shot, int value);
void land_cell_entered(int x, int y, UNIT* unit);
void land_cell_wiped(int x, int y, int player);

// Building-layer queries (bridges and houses).
// The boom type of a building hit at the shot's impact point: 0 beyond the map, -1 none.
int building_impact(SHOT_RECORD* shot);
// The sides of the mask see the building on the cell.
void building_cell_seen(int x, int y, uint32_t sides);

// Stamps the bridges and houses of the map into the cell flags and the building layer.
void place_bridges_and_houses();
