// The module-wide name tables (hit types, target types, ground and explosion types,
// selection unit types) and the lookups that turn names of the description files into
// indices.
#pragma once
#include <cstdint>

constexpr uint32_t NAME_FIELD_SIZE = 16;     // 15 characters and the terminator
constexpr int HIT_TYPES_MAX = 16;
constexpr int TARGET_TYPES_MAX = 16;
constexpr int GROUND_TYPES_MAX = 16;
constexpr int BOOM_NAMES_MAX = 64;           // ground and explosion types together
constexpr int SELECT_UNIT_TYPES_MAX = 64;

enum : int32_t { HIT_MODE_ALL = 0, HIT_MODE_ONE = 1, HIT_MODE_ONE2X = 2, HIT_MODE_AIR = 3 };

// One entry of hitsnames; the units' damage computation reads them.
struct HIT_TYPE {
  char name[NAME_FIELD_SIZE];   // lower case
  int32_t range;
  int32_t falloff_step;
  int32_t mode;                 // HIT_MODE_*
  int32_t value;
};

// Every table with its count; cleared of entries at each load.
struct NAME_TABLES {
  HIT_TYPE hit_types[HIT_TYPES_MAX];
  int32_t hit_type_count;
  char target_types[TARGET_TYPES_MAX][NAME_FIELD_SIZE];
  int32_t target_type_count;
  // The ground types first, then the names of boomtypes.
  char boom_names[BOOM_NAMES_MAX][NAME_FIELD_SIZE];
  int32_t ground_type_count;
  int32_t boom_name_count;                  // ground and explosion types together
  char select_unit_types[SELECT_UNIT_TYPES_MAX][NAME_FIELD_SIZE];
  int32_t select_unit_type_count;
};
extern NAME_TABLES g_name_tables;

// Reads hitsnames, targettypes, groundtypes, boomtypes and selunittypes (a missing list
// fails at once, reported under ZRFILE), then misc\misc; answers load_misc_desc's result.
// A list line longer than 255 characters is reported under ZR_DESC_MISC and skipped.
int load_name_tables();

// Lookups of a lower-case name, compared exactly; the failures are reported under
// ZR_DESC_MISC where a message is given, and answer -1.
int parse_hit_type(const char* name);           // index; "Invalid HitID %s.\n"
int parse_target_type(const char* name);        // index; "Invalid TargetType %s.\n"
int parse_ground_type(const char* name);        // index; "Invalid GroundType %s.\n"
int parse_explosion_type(const char* name);     // "none" -2, else any ground or explosion type
int parse_select_unit_type(const char* name);   // "none" -2, else its index
int parse_track_type(const char* name);         // track 0, whell 1
int parse_flist_id(const char* name);           // draw-list pass of fl_min .. fl_max
int parse_nation(const char* name);             // russian 0, german 1, allied 2; no message
int parse_unit_class(const char* name);         // tank 0 .. car 4, "none" 100; no message
