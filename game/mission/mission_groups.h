// The 100 mission groups: their settings from mis_groups, the census counters of each,
// the per-tick group step and the group operations of the scripts.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int MIS_GROUP_COUNT = 100;
constexpr int CENSUS_ZONE_RECORDS = 65;

struct MIS_GROUP {
  uint8_t owner;              // 12 nobody
  uint8_t mode;               // 0 .. 15
  uint32_t flags;             // 28 bits
  uint8_t target_group[2];
  uint8_t zone[2];
  uint32_t support_interval;
  uint16_t support_threshold;
  uint32_t support_wait;
  uint32_t support_countdown;
  uint8_t support_entry;
  uint8_t support_zone;
  uint8_t support_percent[3];
  uint32_t support_last;
  uint32_t member_count;
  // Sums of up to 1000 members' cells fit in 32 bits where 16 would not; the save keeps
  // 16-bit fields and appends these.
  int32_t point_x, point_y;
  uint8_t point_flag;
  uint16_t census_units;
  uint16_t census_weapons;
  uint16_t census_queued;
  uint16_t census_pending;
  uint16_t census_zone[CENSUS_ZONE_RECORDS];
};
extern MIS_GROUP g_mis_groups[MIS_GROUP_COUNT];

constexpr size_t MIS_GROUP_FILE_RECORD = 27;

// The group of a number; null above 99 (a unit's mis_group comes from mission files).
MIS_GROUP* mission_group(int group);
// Every group with the network defaults (owner i mod 12, no automatic request).
void groups_set_defaults();
// The 100 records of a mis_groups file's bytes; a short buffer leaves the defaults.
void groups_read(const uint8_t* data, size_t size);
// The step of every group in this tick (phase game_tick & 15).
void groups_tick();
// Census sums: units 1, crewed weapons 2, queued 4, pending 8.
int32_t group_sum(int group, uint32_t mask);
// Ticks since the last hit of a living unit of the group; 2147483647 when none was hit.
int32_t group_last_hit_age(int group);
// The queued units of the group from every player's queue, called in as reinforcements.
void group_support_request(int group, int entry, int zone, int countdown, int p1, int p2, int p3);
// Every unit of the group not of the player or nobody goes to the player; then owner.
void group_set_owner(int group, int player);
// The group's rocket salvo at the pixel point.
void group_salvo_order(int group, int x, int y);
