// The land-object base class, its registry and the per-cell walks over the kinds.
#include "world/map/land_base.h"

// Holds the table of kind managers and passes work on a cell's records to them. A manager enters
// itself when constructed, and land_kind_of then turns a record's code into its manager for the
// walks at the end. The table is constant-initialised, so it is ready before any static manager's
// constructor runs, whatever the order of the source files.
LAND_BASE* g_land_registry[LAND_KIND_COUNT] = {};

LAND_BASE::LAND_BASE(const char* kind_name, uint32_t index) : kind_name(kind_name), index(index) {
  if (index < (uint32_t)LAND_KIND_COUNT) g_land_registry[index] = this;
}

LAND_BASE::~LAND_BASE() {
  // The slot is cleared only while it is still this manager's, so one that took the index later
  // stays registered.
  if (index < (uint32_t)LAND_KIND_COUNT && g_land_registry[index] == this) g_land_registry[index] = nullptr;
}

void LAND_BASE::removal_notice(int, int, MAP_OBJECT_RECORD*) {}

int LAND_BASE::class_value(int, int, MAP_OBJECT_RECORD*) { return 255; }

int LAND_BASE::parse_kind_key(const char*, LINE_TOKENIZER*) { return 0; }

int LAND_BASE::apply_default(const char* key, LINE_TOKENIZER* tokens) {
  int low = 0, high = 0;
  index_range(&low, &high);
  for (int i = low; i < high; ++i) {
    // The same tokens serve every index. A refusal at one index leaves the lower ones already
    // changed.
    if (!parse_object_line(key, tokens, i)) return 0;
  }
  return 1;
}

int LAND_BASE::apply_type(const char* key, LINE_TOKENIZER* tokens, int type) {
  int low = 0, high = 0;
  index_range(&low, &high);
  for (int i = low; i < high; ++i) {
    // A type that no index has changes nothing and still answers 1.
    if (type_of(i) == type && !parse_object_line(key, tokens, i)) return 0;
  }
  return 1;
}

int LAND_BASE::parse_object_line(const char*, LINE_TOKENIZER*, int) { return 0; }

LAND_BASE* land_kind_of(uint16_t code) {
  int kind = map_object_kind(code);
  return kind < LAND_KIND_COUNT ? g_land_registry[kind] : nullptr;
}

int land_cell_value(int x, int y, SHOT_RECORD* shot, int value) {
  for (CELL_RECORD_WALK walk(x, y); MAP_OBJECT_RECORD* r = walk.next();) {
    if (LAND_BASE* kind = land_kind_of(r->code)) {
      // Every record is asked, even after a high answer. From value 2, answers -1, 5 and 3 give 5.
      int answer = kind->impact_ground(x, y, r, shot);
      if (answer > value) value = answer;
    }
  }
  return value;
}

void land_cell_entered(int x, int y, UNIT* unit) {
  for (CELL_RECORD_WALK walk(x, y); MAP_OBJECT_RECORD* r = walk.next();) {
    if (LAND_BASE* kind = land_kind_of(r->code)) kind->cell_entered(x, y, r, unit);
  }
}

void land_cell_wiped(int x, int y, int player) {
  for (CELL_RECORD_WALK walk(x, y); MAP_OBJECT_RECORD* r = walk.next();) {
    if (LAND_BASE* kind = land_kind_of(r->code)) kind->cell_wiped(x, y, r, player);
  }
}
