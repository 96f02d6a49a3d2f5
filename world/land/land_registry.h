// The registry of the twelve land-object kinds by name, and the loading and unloading of
// every kind with its "land\<kind>" description file and the terrain tiles.
#pragma once
#include "world/map/land_base.h"

enum : int {
  LAND_KIND_UNIT = 0, LAND_KIND_FRE, LAND_KIND_TROP, LAND_KIND_TREE, LAND_KIND_STAND, LAND_KIND_VOR,
  LAND_KIND_CLIFF, LAND_KIND_DOM, LAND_KIND_MOST, LAND_KIND_LAY, LAND_KIND_ZABOR, LAND_KIND_PONTON,
};

// The kind names in registry order: map_landnames, "land\<name>", destroy-land lists.
extern const char* const LAND_KIND_NAMES[LAND_KIND_COUNT];
constexpr uint32_t LAND_NAME_SIZE = 16;   // a land name's field in the map files

// The registry index of a kind name (exact, case-sensitive), -1 for none.
int land_kind_find(const char* name);
// The same for a 16-byte land-name field: compared within the field, so a name without a
// terminator still matches only what the field holds.
int land_kind_find_field(const char field[LAND_NAME_SIZE]);

// Every kind's description values as before any line (load_land_objects starts with it).
void reset_land_descriptions();
// Every kind in registry order: its description read, its graphics, its description
// applied; then the terrain tiles. The first 0 ends the load with 0.
int load_land_objects();
// The terrain tiles, then every kind's unload.
void unload_land_objects();

// Reads "land\<kind name>": default, type and object lines are queued, every other line
// goes to parse_kind_key. 0 when the file is missing or a line is refused (reported).
int land_desc_read(LAND_BASE* kind);
// Applies the queued lines: defaults, then types, then objects, whatever their file order;
// frees the queues. 0 when a line is refused (reported).
int land_desc_apply(LAND_BASE* kind);
