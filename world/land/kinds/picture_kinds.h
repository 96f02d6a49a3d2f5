// The pattern that the plain picture kinds share: per-type pictures from an .rs2 file
// (only the wanted types), a colour table, a position grid, a draw level, and the common
// answers of the LAND_BASE operations. Each kind overrides what differs.
#pragma once
#include <cstddef>
#include <cstdint>

#include "world/map/land_base.h"

struct VIEW_SPRITE;

// Position grids: the point that put_record and place_file_record snap to.
enum LAND_GRID : uint8_t {
  LAND_GRID_CORNER = 0,   // x with the low 5 bits cleared
  LAND_GRID_HALF = 1,     // (x with the low 4 bits cleared) + 8
  LAND_GRID_EIGHT = 2,    // (x with the low 3 bits cleared) + 4
};

constexpr int LAND_TYPES = 128;
constexpr uint32_t LAND_TYPE_MASK = 0x7F;

// Snaps one pixel coordinate to the grid.
int land_grid_snap(int v, LAND_GRID grid);
// The written-back point of a record of cell (x, y): cell x 32 + step x 8 (+4 on the 8-pixel grid).
void land_record_point(int x, int y, const MAP_OBJECT_RECORD* record, LAND_GRID grid, int* px, int* py);
// Whether a snapped point lies in the map's interior (128 <= x, y; x / 32 < width - 4 ...).
bool land_point_interior(int px, int py);
// The view sprite of a picture at map point (px, py): screen x = px - py - camera x,
// screen y = (px + py) / 2 - camera y, depth = screen y.
void land_sprite_at(VIEW_SPRITE* sprite, int px, int py, const void* picture, const uint16_t* palette,
                    uint32_t owner);
// The view-sprite layer (8 .. 15) that pending layer level draws into, and the coding it reads.
int land_coding_of_level(uint32_t level);
// Checks a picture read from the kind's file in the coding of the pending layer it goes
// to; reports under LAND_BASE with file and type. 1 when sound.
int land_check_picture(const char* file, int type, const uint8_t* data, size_t size, uint32_t level);

// The base of the seven plain kinds.
class LAND_PICTURE_KIND : public LAND_BASE {
 public:
  LAND_PICTURE_KIND(const char* name, uint32_t index, const char* rs2, const char* pl, LAND_GRID grid,
                    bool interior_only);
  ~LAND_PICTURE_KIND() override;

  // Wanted types, the colour table, the records; then load_type for every loaded record.
  int load_graphics() override;
  void unload() override;
  uint16_t make_code(int a, int b, int c) override;
  int describe_record(int x, int y, MAP_OBJECT_RECORD* record, uint8_t out[8]) override;
  uint16_t put_record(int pixel_x, int pixel_y, uint16_t code, uint32_t sides) override;
  uint16_t place_file_record(const uint8_t file_record[8], uint32_t sides) override;
  int impact_ground(int x, int y, MAP_OBJECT_RECORD* record, SHOT_RECORD* shot) override;
  void cell_wiped(int x, int y, MAP_OBJECT_RECORD* record, int player) override;
  void cell_entered(int x, int y, MAP_OBJECT_RECORD* record, UNIT* unit) override;
  void record_event(int x, int y, MAP_OBJECT_RECORD* record, uint32_t sides) override;
  int type_of(int object_index) override;
  void index_range(int* low, int* high) override;
  void draw_record(int x, int y, MAP_OBJECT_RECORD* record) override;
  int parse_kind_key(const char* key, LINE_TOKENIZER* tokens) override;

  // The map point of a record.
  void point_of(int x, int y, const MAP_OBJECT_RECORD* record, int* px, int* py) const;
  // The kind bytes written back for a record; 0 when it is not written.
  virtual int describe_bytes(uint16_t code, uint8_t bytes[3]);
  // Turns a loaded record of type t into the type's pictures; 0 fails the load (reported).
  virtual int load_type(int type, uint8_t* data, size_t size);
  // Every type is wanted (craters).
  virtual bool wants_all() const { return false; }
  // The picture of a type that the drawn code shows; null for none.
  const uint8_t* record_of(int type) const { return type >= 0 && type < LAND_TYPES ? records[type] : nullptr; }

  const char* rs2_name;
  const char* pl_name;
  LAND_GRID grid;
  bool interior_only;
  uint32_t levels[3] = {};          // [1] the draw level; cliffs use [1] and [2]
  uint16_t colours[256] = {};
  uint8_t* records[LAND_TYPES] = {};
  uint8_t wanted[LAND_TYPES] = {};  // preload keys; the map's types are added at load
  bool palette_registered = false;
  bool wanted_needs_record = false;  // a wanted type with an empty record fails the load
};
