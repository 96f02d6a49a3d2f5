// The plain picture kinds' shared loading, grid, write-back and drawing.
#include "world/land/kinds/picture_kinds.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/files/loaders.h"
#include "engine/files/tokenizer.h"
#include "engine/maths/math.h"
#include "engine/module/error_report.h"
#include "engine/module/memory.h"
#include "engine/pictures/palette.h"
#include "engine/pictures/sprite_check.h"
#include "controls/field/field_view.h"
#include "world/land/clipped_records.h"
#include "world/land/land_kinds.h"
#include "world/view/view_sprites.h"

namespace {
// Loads, places, draws and writes back the map objects of a picture kind. load_graphics collects
// the types to load, registers the colour table and hands each record read to load_type;
// draw_record later takes its picture and colours from there. Placing snaps a point to the grid
// and packs the type into the record's code, and describe_record rebuilds the point from the cell
// and the record's position bits. Derived kinds replace single steps and keep the rest.
constexpr const char* kTag = "LAND_BASE";
}

// Clearing low bits rounds downwards for negative values too, so a point left of or above the map
// stays negative. For example, 77 becomes 64, 72 or 76 on the corner, half and eight grids, and -1
// becomes -32, -8 or -4.
int land_grid_snap(int v, LAND_GRID grid) {
  switch (grid) {
    case LAND_GRID_CORNER: return v & ~31;
    case LAND_GRID_HALF: return (v & ~15) + 8;
    default: return (v & ~7) + 4;
  }
}

void land_record_point(int x, int y, const MAP_OBJECT_RECORD* record, LAND_GRID grid, int* px, int* py) {
  // The two-bit steps count 8 pixels, which expresses the half grid's 8 but not the eight grid's
  // 4, so that is added here. Cell x 2 with step 1 gives 72, or 76 on the eight grid.
  int extra = grid == LAND_GRID_EIGHT ? 4 : 0;
  *px = x * 32 + ((record->position >> 4) & 3) * 8 + extra;
  *py = y * 32 + ((record->position >> 6) & 3) * 8 + extra;
}

bool land_point_interior(int px, int py) {
  return px >= 128 && py >= 128 && px / 32 < g_map.width - 4 && py / 32 < g_map.height - 4;
}


void land_sprite_at(VIEW_SPRITE* sprite, int px, int py, const void* picture, const uint16_t* palette,
                    uint32_t owner) {
  // Callers pass an uninitialised local, so the fields not set below must be cleared.
  memset(sprite, 0, sizeof *sprite);
  sprite->x = (int16_t)(px - py - g_field_view.camera_x);
  sprite->y = (int16_t)((px + py) / 2 - g_field_view.camera_y);
  sprite->depth = sprite->y;
  sprite->owner = owner;
  sprite->picture = static_cast<const RLE_SPRITE*>(picture);
  sprite->palette = palette;
}

// Expects a level already masked to three bits, as land_check_picture does: 14 masked is 6, while
// a plain 14 would fall through to blend.
int land_coding_of_level(uint32_t level) {
  return level == 6 ? (int)RowCoding::shadow : level == 7 ? (int)RowCoding::indexed : (int)RowCoding::blend;
}

int land_check_picture(const char* file, int type, const uint8_t* data, size_t size, uint32_t level) {
  char reason[96];
  if (sprite_validate(data, size, (RowCoding)land_coding_of_level(level & 7), reason, sizeof reason)) return 1;
  report_error(kTag, "Bad picture in %s, type %i: %s\n", file, type, reason);
  return 0;
}

LAND_PICTURE_KIND::LAND_PICTURE_KIND(const char* name, uint32_t index, const char* rs2, const char* pl,
                                     LAND_GRID grid, bool interior_only)
    : LAND_BASE(name, index), rs2_name(rs2), pl_name(pl), grid(grid), interior_only(interior_only) {
  land_register_levels((int)index, levels);
}

LAND_PICTURE_KIND::~LAND_PICTURE_KIND() { land_register_levels((int)index, nullptr); }

int LAND_PICTURE_KIND::load_graphics() {
  // Drops the previous load first, or its records would leak and its colour table stay registered.
  unload();
  uint8_t want[LAND_TYPES];
  // A local copy, so that types found on this map do not join the preload keys of the next one.
  if (wants_all()) std::memset(want, 1, sizeof want);
  else std::memcpy(want, wanted, sizeof want);
  for (int y = 0; y < g_map.height; ++y)
    for (int x = 0; x < g_map.width; ++x)
      for (CELL_RECORD_WALK walk(x, y); MAP_OBJECT_RECORD* r = walk.next();)
        if (map_object_kind(r->code) == (int)index) want[r->code & LAND_TYPE_MASK] = 1;
  if (!pal_register(PAL_KIND_TERRAIN, pl_name, colours)) return 0;
  // Set as soon as the registration succeeds, so that unload undoes it even when a later step
  // fails.
  palette_registered = true;
  VFS_OPEN_FILE file;
  if (!file_open_checked(rs2_name, &file.handle, 0)) return 0;
  if (!rs2_load_records(&file.handle, records, want, LAND_TYPES)) return 0;
  for (int t = 0; t < LAND_TYPES; ++t) {
    if (want[t] && !records[t] && wanted_needs_record) {
      report_error(kTag, "Empty record in %s, type %i\n", rs2_name, t);
      unload();
      return 0;
    }
    if (records[t] && !load_type(t, records[t], mem_size(records[t]))) {
      unload();
      return 0;
    }
  }
  return 1;
}

void LAND_PICTURE_KIND::unload() {
  for (uint8_t*& r : records) {
    // The cleared pointer makes record_of answer null and keeps a repeated unload from freeing the
    // block twice.
    mem_free(r);
    r = nullptr;
  }
  if (palette_registered) pal_unregister(colours);
  palette_registered = false;
}

int LAND_PICTURE_KIND::load_type(int type, uint8_t* data, size_t size) {
  // The check uses the coding of levels[1] as it stands now, so the "level" key has to be read
  // before the load.
  return land_check_picture(rs2_name, type, data, size, levels[1]);
}

// The kind sits from bit 11 up and the type in bits 0 to 6; bits 7 to 10 stay zero for the state
// flags of derived kinds. Kind 3, type 5 gives 0x1805.
uint16_t LAND_PICTURE_KIND::make_code(int a, int, int) { return (uint16_t)(index << 11 | (a & LAND_TYPE_MASK)); }

void LAND_PICTURE_KIND::point_of(int x, int y, const MAP_OBJECT_RECORD* record, int* px, int* py) const {
  land_record_point(x, y, record, grid, px, py);
}

int LAND_PICTURE_KIND::describe_bytes(uint16_t code, uint8_t bytes[3]) {
  bytes[0] = (uint8_t)(code & LAND_TYPE_MASK);
  bytes[1] = bytes[2] = 0;
  return 1;
}

int LAND_PICTURE_KIND::describe_record(int x, int y, MAP_OBJECT_RECORD* record, uint8_t out[8]) {
  uint8_t bytes[3];
  if (!describe_bytes(record->code, bytes)) return 0;
  int px, py;
  point_of(x, y, record, &px, &py);
  // Low byte first, the order in which place_file_record reads the coordinates back.
  out[0] = (uint8_t)px, out[1] = (uint8_t)(px >> 8), out[2] = (uint8_t)py, out[3] = (uint8_t)(py >> 8);
  out[4] = (uint8_t)index;
  memcpy(out + 5, bytes, 3);
  return 1;
}

uint16_t LAND_PICTURE_KIND::put_record(int pixel_x, int pixel_y, uint16_t code, uint32_t sides) {
  return add_map_object(land_grid_snap(pixel_x, grid), land_grid_snap(pixel_y, grid), code, sides);
}

uint16_t LAND_PICTURE_KIND::place_file_record(const uint8_t f[8], uint32_t sides) {
  // The casts restore the sign: bytes FF FF mean -1, which then fails the map test.
  int x = (int16_t)(f[0] | f[1] << 8), y = (int16_t)(f[2] | f[3] << 8);
  int px = land_grid_snap(x, grid), py = land_grid_snap(y, grid);
  // Off the map (every kind) or outside the interior (kinds that keep to it): written back as read.
  bool fits = interior_only ? land_point_interior(px, py) : (x >= 0 && y >= 0 && map_cell_on_map(px >> 5, py >> 5));
  uint16_t added = fits ? add_map_object(px, py, make_code(f[5], f[6], f[7]), sides) : MAP_NO_RECORD;
  if (added == MAP_NO_RECORD) write_clipped_record(f);
  return added;
}

// The answer -1 means no effect, as derived kinds also return for a shot out of reach.
int LAND_PICTURE_KIND::impact_ground(int, int, MAP_OBJECT_RECORD*, SHOT_RECORD*) { return -1; }
void LAND_PICTURE_KIND::cell_wiped(int, int, MAP_OBJECT_RECORD*, int) {}
void LAND_PICTURE_KIND::cell_entered(int, int, MAP_OBJECT_RECORD*, UNIT*) {}
void LAND_PICTURE_KIND::record_event(int, int, MAP_OBJECT_RECORD*, uint32_t) {}
int LAND_PICTURE_KIND::type_of(int) { return 0; }

void LAND_PICTURE_KIND::index_range(int* low, int* high) {
  *low = 0;
  *high = LAND_TYPES;
}

void LAND_PICTURE_KIND::draw_record(int x, int y, MAP_OBJECT_RECORD* record) {
  const uint8_t* picture = record_of(record->code & LAND_TYPE_MASK);
  if (!picture) return;
  int px, py;
  point_of(x, y, record, &px, &py);
  VIEW_SPRITE sprite;
  // The owner comes from the record's index, so a kind can later remove just this record's
  // sprites.
  land_sprite_at(&sprite, px, py, picture, colours, map_object_owner(map_object_index(record)));
  add_view_sprite((int)(levels[1] & 7), &sprite);
}

int LAND_PICTURE_KIND::parse_kind_key(const char* key, LINE_TOKENIZER* tokens) {
  if (strcmp(key, "level") != 0) return 0;
  levels[1] = (uint32_t)tokens->int_value[0];
  return 1;
}
