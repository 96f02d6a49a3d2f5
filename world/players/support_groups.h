// The support groups of the mission, as far as the description graphics read them.
#pragma once
#include <cstdint>

class UNIT_DESC;

// A unit's initial state in per cent, as the mission files give it.
struct PERCENT_RECORD {
  uint8_t group;
  uint8_t health;
  uint8_t ammunition;
  uint8_t experience;
  uint8_t return_count;   // how many more times the unit may come back through the support queue
};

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
  SUPPORT_CONTAINED_ENTRY* contained;
};

// A list of units that can be called in as reinforcements.
struct SUPPORT_GROUP {
  SUPPORT_GROUP* next;        // the list of all groups
  uint16_t unit_count;
  SUPPORT_UNIT_ENTRY* units;
  uint32_t references;
};

constexpr int SUPPORT_GROUP_SLOTS = 64;
// The mission file's groups; null for a slot without a group.
extern SUPPORT_GROUP* g_support_groups[SUPPORT_GROUP_SLOTS];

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
