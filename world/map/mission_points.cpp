// Mission points: reading them and asking about their cells.
#include "world/map/mission_points.h"

#include "engine/files/sysfile.h"
#include "world/land/buildings/building_queries.h"
#include "world/map/map_state.h"

// Keeps a fixed table of cells, filled from a file of 4-byte records, and answers queries by
// index: whether the building at a point is gone, and which later point lies in a pair of zones.
// The queries see whatever the last load left in the table.
MISSION_POINT g_mission_points[MISSION_POINT_COUNT];

int load_mission_points() {
  SYSFILE file = SYSFILE_CLOSED;
  if (!sysfile_open(&file, "XCHNG\\TOGAME\\mis_objects", 0)) return 1;
  uint8_t bytes[MISSION_POINT_COUNT * 4];
  uint32_t got = sysfile_read(&file, bytes, sizeof bytes);
  sysfile_close(&file);
  // The division drops a partial last record: 10 bytes read set points 0 and 1 only.
  for (uint32_t i = 0; i < got / 4; ++i) {
    const uint8_t* b = bytes + 4 * i;
    g_mission_points[i] = MISSION_POINT{(int16_t)(b[0] | b[1] << 8), (int16_t)(b[2] | b[3] << 8)};
  }
  return 1;
}

int point_building_destroyed(int point) {
  if (point < 0 || point >= MISSION_POINT_COUNT) return 1;
  const MISSION_POINT& p = g_mission_points[point];
  if (p.x == 0) return 1;
  return building_destroyed_at_cell(p.x, p.y);
}

int next_mission_point_in_zones(ZONE_PAIR pair, int n) {
  // Passing the last answer back as n walks the matches in turn; -1 starts at point 0.
  for (int i = n < -1 ? 0 : n + 1; i < MISSION_POINT_COUNT; ++i) {
    int zone = cell_zone(g_mission_points[i].x, g_mission_points[i].y);
    if (zone >= 0 && (zone == pair.a || zone == pair.b)) return i;
  }
  return -1;
}
