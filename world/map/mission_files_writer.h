// Writers of the mission exchange files that the front end puts into
// "XCHNG\TOGAME": the map (map_info, map_rhombs, map_flags, map_landnames,
// map_objects, mis_zones, map_mines, map_mini), mission points (mis_objects),
// players (mis_players), phrases (mis_phrases), ambient emitters (mis_woofers),
// start units (mis_unitnames, mis_mapunits), support groups (mis_support),
// mission groups (mis_groups) and scripts (mis_scripts). Each encoder checks its
// record and writes it field by field, little-endian.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr int MISSION_MAP_MAX = 256;
constexpr int MISSION_LAND_NAMES = 32;
constexpr int MISSION_POINTS = 100;
constexpr int MISSION_WOOFERS_MAX = 256;
constexpr int MISSION_ENTRY_POINTS = 16;
constexpr int MISSION_SUPPORT_GROUPS = 64;
constexpr int MISSION_GROUPS = 100;
constexpr int MISSION_PHRASES = 64;

// The map's size and cell layers, each width x height entries in rows.
struct MISSION_MAP {
  uint32_t map_set = 0;
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint16_t> terrain;   // tile id in bits 0-10, corner height in bits 11-15
  std::vector<uint32_t> flags;     // cell flag words
  std::vector<uint8_t> zones;      // zone numbers 0..63
  std::vector<uint8_t> mines;      // bit 0 mine, bits 1-4 the sides that know of it
  std::vector<uint16_t> minimap;   // width x height colours, or (width / 2) x (height / 2) past 128
};

// The minimap's size for a map: halved in both directions when either side passes 128.
void mission_minimap_size(int32_t width, int32_t height, int32_t& columns, int32_t& rows);
// Checks the size (1..256 each way), the layer lengths and the value ranges.
bool mission_map_check(const MISSION_MAP& map, std::string& error);
bool map_info_encode(const MISSION_MAP& map, std::vector<uint8_t>& out, std::string& error);
bool map_rhombs_encode(const MISSION_MAP& map, std::vector<uint8_t>& out, std::string& error);
bool map_flags_encode(const MISSION_MAP& map, std::vector<uint8_t>& out, std::string& error);
bool mis_zones_encode(const MISSION_MAP& map, std::vector<uint8_t>& out, std::string& error);
bool map_mines_encode(const MISSION_MAP& map, std::vector<uint8_t>& out, std::string& error);
bool map_mini_encode(const MISSION_MAP& map, std::vector<uint8_t>& out, std::string& error);

// map_landnames: up to 32 names of at most 15 characters, padded to 32 entries.
bool map_landnames_encode(const std::vector<std::string>& names, std::vector<uint8_t>& out, std::string& error);

// One 8-byte map object record.
struct MAP_FILE_RECORD {
  int16_t x = 0, y = 0;           // map pixels
  uint8_t land = 0;               // index into map_landnames
  std::array<uint8_t, 3> bytes{};  // the kind's own bytes, object type first
};
bool map_objects_encode(const std::vector<MAP_FILE_RECORD>& records, int32_t width, int32_t height,
                        std::vector<uint8_t>& out, std::string& error);

// mis_objects: 100 mission points of cell coordinates (x = 0: unset).
struct MISSION_POINT_RECORD {
  int16_t x = 0, y = 0;
};
bool mis_objects_encode(const std::vector<MISSION_POINT_RECORD>& points, std::vector<uint8_t>& out,
                        std::string& error);

// One record of mis_players.
struct MISSION_PLANE_ENTRY {
  std::string description = "none";   // plane description of the avia collection
  uint32_t planes = 0;
  uint32_t limit = 0;
  uint32_t return_seconds = 0;
};
struct MISSION_SUPPORT_UNIT {
  std::string description;   // unit description; unused when count is 0
  uint8_t count = 0;
};
struct MISSION_SUPPORT_ENTRY {
  uint8_t group = 0;
  uint8_t percent = 0;
  std::array<MISSION_SUPPORT_UNIT, 4> units{};
};
struct MISSION_PLAYER {
  std::string name;
  uint8_t side = 0;          // 0..3
  uint16_t colour = 0;
  uint8_t nation = 0;        // 0..2
  uint8_t home_direction = 0;   // 0..7
  std::array<MISSION_PLANE_ENTRY, 4> planes{};
  std::array<MISSION_SUPPORT_ENTRY, 2> support{};
};
bool mis_players_encode(const std::vector<MISSION_PLAYER>& players, std::vector<uint8_t>& out, std::string& error);

// One phrase of mis_phrases: four lines and a sound scheme.
struct MISSION_PHRASE {
  uint8_t number = 0;        // 0..63
  std::array<std::string, 4> lines;
  std::string sound = "none";
};
bool mis_phrases_encode(const std::vector<MISSION_PHRASE>& phrases, std::vector<uint8_t>& out, std::string& error);

// One ambient emitter of mis_woofers.
struct MISSION_WOOFER {
  std::string scheme;
  int16_t x = 0, y = 0;      // map pixels
  int16_t range = 0;
  float volume = 1.0f;
  int16_t min_interval = 0, max_interval = 0;   // ms
};
bool mis_woofers_encode(const std::vector<MISSION_WOOFER>& woofers, std::vector<uint8_t>& out, std::string& error);

// The 5-byte start of unit records: group and percentages.
struct MISSION_PERCENT {
  uint8_t group = 0, health = 100, ammunition = 100, experience = 0, returns = 0;
};
struct MISSION_CONTAINED_UNIT {
  MISSION_PERCENT percent;
  uint8_t type = 0;          // index into mis_unitnames
};
// One start unit of mis_mapunits.
struct MISSION_UNIT {
  MISSION_PERCENT percent;
  uint8_t type = 0;
  int16_t x = 0, y = 0;      // map pixels
  uint8_t facing = 0;        // 0..31
  uint8_t owner = 12;        // 0..11, 12 nobody
  std::vector<MISSION_CONTAINED_UNIT> contained;
};
bool mis_unitnames_encode(const std::vector<std::string>& names, std::vector<uint8_t>& out, std::string& error);
bool mis_mapunits_encode(const std::vector<MISSION_UNIT>& units, size_t type_count, std::vector<uint8_t>& out,
                         std::string& error);

// mis_support: 16 entry points on the border and 64 groups of units.
struct MISSION_ENTRY_POINT {
  int32_t border_x = 0, border_y = 0, point_x = 0, point_y = 0, count = 0;   // count 0..128
};
struct MISSION_SUPPORT_GROUP {
  std::string name;
  std::vector<MISSION_UNIT> units;   // percent, type and contained units are written
};
bool mis_support_encode(const std::vector<MISSION_ENTRY_POINT>& entries,
                        const std::vector<MISSION_SUPPORT_GROUP>& groups, size_t type_count,
                        std::vector<uint8_t>& out, std::string& error);

// One record of mis_groups (100 records of 27 bytes).
struct MISSION_GROUP {
  uint8_t mode = 0;          // 0..15
  uint32_t flags = 0;        // 28 bits
  uint8_t zones[2] = {0, 0};
  uint8_t target_groups[2] = {0, 0};
  uint8_t support_entry = 0;
  uint8_t support_zone = 0;
  uint32_t support_countdown = 0;
  uint32_t support_interval = 0x7FFFFFFF;
  uint16_t support_threshold = 0;
  uint32_t support_wait = 0x7FFFFFFF;
  uint8_t percent[3] = {100, 100, 100};
};
bool mis_groups_encode(const std::vector<MISSION_GROUP>& groups, std::vector<uint8_t>& out, std::string& error);

// mis_scripts: every script a list of words ending with 0x7FFFFFFF.
bool mis_scripts_encode(const std::vector<std::vector<uint32_t>>& scripts, std::vector<uint8_t>& out,
                        std::string& error);
