// The demo missions as exchange folders.
#include "tools/mkdemo/missions/demo_mission.h"

#include <sstream>

#include <cctype>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <functional>
#include <utility>

#include "engine/pictures/palette_writer.h"
#include "tools/mkdemo/pictures/demo_pictures.h"
#include "world/map/mission_files_writer.h"

namespace {
// Ground types in the order of the groundtypes list.
enum : uint32_t { GROUND_GRASS = 0, GROUND_ROAD, GROUND_WATER, GROUND_SAND, GROUND_FIELD, GROUND_FOREST };
// Indices into DEMO_LAND_NAMES.
enum : uint8_t {
  LAND_TREE = 0, LAND_HOUSE, LAND_FENCE, LAND_BRIDGE, LAND_CRATER, LAND_FRE, LAND_TROP, LAND_STAND, LAND_CLIFF,
  LAND_LAY, LAND_PONTON, LAND_UNIT, LAND_UNKNOWN,
};
constexpr uint32_t kImpassable = 1u << 14;
constexpr uint32_t kStopsFire = 1u << 11;
constexpr uint32_t kCrossingCode1 = 1u << 16;

uint32_t hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 2654435761u ^ (y + 0x9E3779B9u + (seed << 6)) * 40503u;
  h = (h ^ (h >> 15)) * 2246822519u;
  return h ^ (h >> 13);
}

std::vector<uint8_t> bytes_of(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// The layout of one mission, in cells.
struct LAYOUT {
  int n = 64, s = 1;
  int road_y = 0, road_x = 0;
  int crossing_y0 = 0, crossing_y1 = 0;
  int village_x = 0, village_y = 0;
  int wood_x0 = 0, wood_y0 = 0, wood_x1 = 0, wood_y1 = 0;
  int copse_x0 = 0, copse_y0 = 0, copse_y1 = 0;

  explicit LAYOUT(int size) : n(size), s(size / 64) {
    road_y = n * 5 / 8;
    road_x = n / 5;
    crossing_y0 = n / 4;
    crossing_y1 = crossing_y0 + s + 1;
    village_x = road_x + 2 * s + 2;
    village_y = road_y - 3 * s - 2;
    wood_x0 = n * 3 / 4;
    wood_y0 = n * 3 / 4 - 4;
    wood_x1 = n - 7;
    wood_y1 = n - 7;
    // Two columns of trees just north-east of the landmark, in the start view.
    copse_x0 = n / 2 - 5;
    copse_y0 = n / 2 - 16;
    copse_y1 = n / 2 - 8;
  }
  int river_centre(int y) const { return int(std::lround(n * 0.55 + 3.0 * s * std::sin(y / (7.0 * s)))); }
  int river_half() const { return s; }
  bool water(int x, int y) const { return std::abs(x - river_centre(y)) <= river_half(); }
  bool shore(int x, int y) const { return !water(x, y) && std::abs(x - river_centre(y)) <= river_half() + 1; }
  bool road(int x, int y) const {
    const bool inside = x >= 4 && x < n - 4 && y >= 4 && y < n - 4;
    return inside && (std::abs(y - road_y) < s || (std::abs(x - road_x) < s && y <= road_y));
  }
  bool field(int x, int y) const { return x >= n / 10 && x < n / 3 && y >= n / 8 && y < n / 3; }
  bool wood(int x, int y) const { return x >= wood_x0 && x <= wood_x1 && y >= wood_y0 && y <= wood_y1; }
  bool copse(int x, int y) const { return x >= copse_x0 && x <= copse_x0 + 1 && y >= copse_y0 && y <= copse_y1; }
};

// The large map's walls: lines of trees, one on the first quarter of each cell, whose
// blocked quarter stops every vehicle (tracks too) and whose impassable bit 14 stops wheels
// and feet; one row of them walls in a pocket. Knocking a tree down frees its quarter.
std::vector<std::pair<int, int>> wall_cells(const LAYOUT& l) {
  std::vector<std::pair<int, int>> cells;
  if (l.n < 256) return cells;
  auto line = [&](int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        if (std::find(cells.begin(), cells.end(), std::pair<int, int>{x, y}) == cells.end()) cells.push_back({x, y});
  };
  line(60, 40, 100, 40);
  line(200, 100, 200, 140);
  line(110, 150, 111, 175);
  line(40, 200, 52, 200);
  line(40, 212, 52, 212);
  line(40, 200, 40, 212);
  line(52, 200, 52, 212);
  return cells;
}
constexpr uint32_t kWallQuarter = 1u << 0;

// The large map's other obstacles for the movement: two fords of sand through the river,
// the walls, and patches of impassable ground (bit 14: wheels and feet stop, tracks cross).
void add_obstacles(const LAYOUT& l, MISSION_MAP& map) {
  const int n = l.n;
  auto set = [&](int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) map.flags[size_t(y) * n + x] |= kImpassable;
  };
  for (int y : {n * 3 / 8, n * 7 / 8})
    for (int k = 0; k < 3; ++k)
      for (int x = 0; x < n; ++x)
        if (l.water(x, y + k)) {
          const size_t i = size_t(y + k) * n + x;
          map.flags[i] = uint32_t(GROUND_SAND) << 8;
          map.terrain[i] = uint16_t(DEMO_TILE_SAND | 8 << 11);
        }
  for (const auto& [x, y] : wall_cells(l)) map.flags[size_t(y) * n + x] |= kImpassable | kWallQuarter;
  set(100, 120, 104, 124);
  set(60, 225, 63, 228);
  set(170, 60, 174, 62);
}

void fill_cells(const LAYOUT& l, MISSION_MAP& map) {
  const int n = l.n;
  map.width = map.height = n;
  map.terrain.assign(size_t(n) * n, 0);
  map.flags.assign(size_t(n) * n, 0);
  map.zones.assign(size_t(n) * n, 0);
  map.mines.assign(size_t(n) * n, 0);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const size_t i = size_t(y) * n + x;
      uint16_t tile = (hash(x, y, 1) % 7 == 0) ? DEMO_TILE_MEADOW : DEMO_TILE_GRASS;
      uint32_t ground = GROUND_GRASS;
      int height = 12 + int(std::lround(5.0 * std::sin(x * 0.15 / l.s) * std::cos(y * 0.12 / l.s)));
      uint32_t flags = 0;
      if (l.field(x, y)) tile = DEMO_TILE_FIELD, ground = GROUND_FIELD;
      if (l.wood(x, y)) tile = DEMO_TILE_MEADOW, ground = GROUND_FOREST;
      // The wood's first two columns and the copse stop fire: cover for the soldiers by them.
      if (l.wood(x, y) && x <= l.wood_x0 + 1) flags |= kStopsFire;
      if (l.copse(x, y)) tile = DEMO_TILE_MEADOW, ground = GROUND_FOREST, flags |= kStopsFire;
      if (l.shore(x, y)) tile = DEMO_TILE_SAND, ground = GROUND_SAND, height = 8;
      if (l.road(x, y)) tile = DEMO_TILE_ROAD, ground = GROUND_ROAD;
      if (l.water(x, y)) {
        tile = DEMO_TILE_WATER, ground = GROUND_WATER, height = 6;
        flags |= kImpassable | DEMO_WATER_FLAG;
        if (y >= l.crossing_y0 && y <= l.crossing_y1) flags |= kCrossingCode1;   // pontoons fit here
      }
      if (demo_landmark_cell(n, x, y)) tile = DEMO_TILE_LANDMARK, ground = GROUND_GRASS, height = DEMO_LANDMARK_HEIGHT;
      if (height < 0) height = 0;
      if (height > 31) height = 31;
      map.terrain[i] = uint16_t(tile | height << 11);
      map.flags[i] = flags | ground << 8;
      // Zones: 1 west of the river, 2 east of it, 3 the village, 4 the wood.
      uint8_t zone = x < l.river_centre(y) - l.river_half() ? 1 : x > l.river_centre(y) + l.river_half() ? 2 : 0;
      if (std::abs(x - l.village_x) <= 3 * l.s && std::abs(y - l.village_y) <= 3 * l.s) zone = 3;
      if (l.wood(x, y)) zone = 4;
      map.zones[i] = zone;
    }
  }
  if (n >= 256) add_obstacles(l, map);
  // Mines laid by side 1 on the road east of the bridge: a mine, known by side 1.
  const int east = l.river_centre(l.road_y) + l.river_half() + 2;
  for (int k = 0; k < 3; ++k) map.mines[size_t(l.road_y) * n + east + 2 * k] = 0x01 | 0x04;
  // A mine side 0 (the local player's) believes in on the main road west of the river,
  // where there is none.
  map.mines[size_t(l.road_y) * n + l.road_x + 3 * l.s + 3] = 0x02;
  // A mine side 0 laid and knows of in the open ground before the copse, for its squad to
  // collect.
  map.mines[size_t(l.copse_y0 + 6) * n + l.copse_x0 - 4] = 0x01 | 0x02;
  int columns = 0, rows = 0;
  mission_minimap_size(n, n, columns, rows);
  const int step = n / columns;
  map.minimap.resize(size_t(columns) * rows);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < columns; ++x)
      map.minimap[size_t(y) * columns + x] = demo_tile_colour(map.terrain[size_t(y * step) * n + x * step] & 0x7FF);
}

MAP_FILE_RECORD object(int x, int y, uint8_t land, uint8_t type) {
  MAP_FILE_RECORD r;
  r.x = int16_t(x);
  r.y = int16_t(y);
  r.land = land;
  r.bytes = {type, 0, 0};
  return r;
}

std::vector<MAP_FILE_RECORD> place_objects(const LAYOUT& l) {
  std::vector<MAP_FILE_RECORD> records;
  // The village: houses on both sides of the side road, a fenced yard behind the first.
  for (int k = 0; k < 2 + 2 * l.s; ++k) {
    const int x = l.road_x + (k % 2 ? 2 * l.s : -2 * l.s - 1), y = l.road_y - 4 - 4 * (k / 2);
    records.push_back(object(x * 32, y * 32, LAND_HOUSE, uint8_t(k % 4)));
  }
  const int yard_x = (l.road_x - 2 * l.s - 3) * 32, yard_y = (l.road_y - 6) * 32;
  // One fence object per cell at its centre: posts with pieces between them that lead to
  // the post before (kind bytes: picture index, type, shape x 2 + broken).
  for (int k = 0; k < 6; ++k) {
    MAP_FILE_RECORD r = object(yard_x + 32 * k + 16, yard_y + 16, LAND_FENCE, 0);
    r.bytes = k % 2 ? std::array<uint8_t, 3>{uint8_t(8 * (k / 2) + 2), 0, 4} : std::array<uint8_t, 3>{uint8_t(24 + k / 2), 0, 8};
    records.push_back(r);
  }
  for (int k = 0; k < 4; ++k) {
    MAP_FILE_RECORD r = object(yard_x + 16, yard_y + 32 * (k + 1) + 16, LAND_FENCE, 0);
    r.bytes = k % 2 ? std::array<uint8_t, 3>{uint8_t(40 + 24 + k / 2), 1, 8} : std::array<uint8_t, 3>{uint8_t(40 + 3), 1, 6};
    records.push_back(r);
  }
  // The garrison's house by the emplacements, south of the main road on the west bank.
  records.push_back(object((l.n * 3 / 8 + 4) * 32, (l.road_y + 10) * 32, LAND_HOUSE, 2));
  // A house in the start view, west of the landmark (the map's centre).
  records.push_back(object((l.n / 2 - 10) * 32, (l.n / 2 - 2) * 32, LAND_HOUSE, 1));
  // On the small map a house of four places on the east bank at the start view's edge,
  // which the enemy's riflemen beside it garrison.
  if (l.n < 256) records.push_back(object(DEMO_ENEMY_HOUSE_X * 32, DEMO_ENEMY_HOUSE_Y * 32, LAND_HOUSE, 2));
  // On the small map an empty house of four places in the north-east, among the enemy's
  // soldiers of every behaviour.
  if (l.n < 256) records.push_back(object(DEMO_AI_HOUSE_X * 32, DEMO_AI_HOUSE_Y * 32, LAND_HOUSE, 2));
  // The bridge site where the main road meets the river, damaged (state 2, still open):
  // work for the computer's engineer truck.
  const int bridge_x = l.river_centre(l.road_y) - l.river_half();
  records.push_back(object(bridge_x * 32, l.road_y * 32, LAND_BRIDGE, 0));
  records.back().bytes[1] = 2;
  // A house and a bridge on the border rings: never placed, written back as read.
  records.push_back(object(2 * 32, (l.road_y - 12) * 32, LAND_HOUSE, 2));
  records.push_back(object((l.river_centre(2) - l.river_half()) * 32, 2 * 32, LAND_BRIDGE, 0));
  // The wood, the copse, and single trees over the open land.
  for (int y = l.wood_y0 * 2; y <= l.wood_y1 * 2; ++y)
    for (int x = l.wood_x0 * 2; x <= l.wood_x1 * 2; ++x)
      if (hash(x, y, 2) % 3 == 0) records.push_back(object(x * 16 + 8, y * 16 + 8, LAND_TREE, uint8_t(hash(x, y, 3) % 4)));
  for (int y = l.copse_y0 * 2; y <= l.copse_y1 * 2 + 1; ++y)
    for (int x = l.copse_x0 * 2; x <= l.copse_x0 * 2 + 3; ++x)
      if (hash(x, y, 2) % 3 == 0) records.push_back(object(x * 16 + 8, y * 16 + 8, LAND_TREE, uint8_t(hash(x, y, 3) % 4)));
  const std::vector<std::pair<int, int>> walls = wall_cells(l);
  for (int y = 5; y < l.n - 5; ++y)
    for (int x = 5; x < l.n - 5; ++x)
      if (!l.water(x, y) && !l.shore(x, y) && !l.road(x, y) && !l.wood(x, y) && !l.copse(x, y) &&
          !demo_landmark_cell(l.n, x, y) &&
          hash(x, y, 4) % 97 == 0 && std::find(walls.begin(), walls.end(), std::pair<int, int>{x, y}) == walls.end())
        records.push_back(object(x * 32 + 8, y * 32 + 8, LAND_TREE, uint8_t(hash(x, y, 5) % 4)));
  // The large map's walls.
  for (const auto& [x, y] : walls) records.push_back(object(x * 32 + 8, y * 32 + 8, LAND_TREE, uint8_t(hash(x, y, 3) % 4)));
  // Two old craters in the field.
  records.push_back(object(l.n / 6 * 32 + 12, l.n / 5 * 32 + 4, LAND_CRATER, 0));
  records.push_back(object(l.n / 4 * 32 + 4, l.n / 4 * 32 + 20, LAND_CRATER, 8));
  // Every point lies on its kind's grid, so that it is written back as read.
  // Flat decorations along the road, some on the border rings; a cliff on the west border
  // and one in the field; obstacles and small objects by the village; a pontoon section
  // at the crossing site; the remains of a unit (never kept) and a bunker no kind knows.
  for (int k = 0; k < 4; ++k) records.push_back(object(k * 40 + 12, l.road_y * 32 + 12, LAND_FRE, uint8_t(k)));
  records.push_back(object((l.n - 2) * 32 + 20, (l.road_y + 1) * 32 + 4, LAND_TROP, 1));
  records.push_back(object(l.n / 2 * 32 + 28, (l.road_y + 2) * 32 + 12, LAND_TROP, 0));
  records.push_back(object(32, l.n / 2 * 32, LAND_CLIFF, 0));
  records.push_back(object(l.n / 6 * 32, l.n / 6 * 32, LAND_CLIFF, 65));
  records.push_back(object((l.village_x + 1) * 32 + 24, (l.village_y + 3) * 32 + 8, LAND_STAND, 2));
  records.push_back(object((l.village_x - 1) * 32 + 8, (l.village_y + 2) * 32 + 24, LAND_LAY, 1));
  records.push_back(object(l.river_centre(l.crossing_y0) * 32, l.crossing_y0 * 32, LAND_PONTON, 0));
  records.push_back(object(l.n / 8 * 32 + 16, (l.road_y - 2) * 32 + 16, LAND_UNIT, 0));
  records.push_back(object(l.n / 8 * 32, (l.road_y + 3) * 32, LAND_UNKNOWN, 0));
  return records;
}

// Planes of every kind, ready to be called, and the riflemen the transports drop.
void add_air_support(MISSION_PLAYER& player) {
  player.planes[0] = {"ilbomb", 3, 6, 60};
  player.planes[1] = {"spotter", 1, 2, 90};
  player.planes[2] = {"dakota", 2, 3, 90};
  player.planes[3] = {"junkers", 1, 2, 120};
  player.support[0] = {0, 80, {{{"rifle", 3}, {"", 0}, {"", 0}, {"", 0}}}};
  player.support[1] = {0, 60, {{{"rifle", 2}, {"crew", 1}, {"", 0}, {"", 0}}}};
}

std::vector<MISSION_PLAYER> players() {
  std::vector<MISSION_PLAYER> list(3);
  list[0].name = "Commander";
  list[0].side = 0, list[0].nation = 0, list[0].colour = rgb565(60, 110, 240), list[0].home_direction = 6;
  list[1].name = "Enemy";
  list[1].side = 1, list[1].nation = 1, list[1].colour = rgb565(220, 40, 30), list[1].home_direction = 2;
  list[2].name = "Ally";
  list[2].side = 2, list[2].nation = 2, list[2].colour = rgb565(60, 200, 60), list[2].home_direction = 4;
  add_air_support(list[0]);
  add_air_support(list[1]);
  // The early calls take our spotter and second transport: one more of each stays ready.
  list[0].planes[1].planes = 2;
  list[0].planes[3].planes = 2;
  return list;
}

std::vector<MISSION_PHRASE> phrases() {
  std::vector<MISSION_PHRASE> list(3);
  list[0] = {0, {"Commander, the enemy holds the east bank.", "Take the bridge and hold the village.", "", ""},
             "radio"};
  list[1] = {1, {"The bridge is ours.", "", "", ""}, "radio"};
  list[2] = {2, {"Enemy armour sighted", "east of the river.", "Watch the road: it is mined.", ""}, "radio"};
  return list;
}

// The start units' type names (mis_unitnames): a unit of every class a mission starts
// with, and the crew soldier the guns and the emplacement are manned by.
const std::vector<std::string> START_TYPES = {"rifle", "crew",  "t34", "t34cmd",   "carrier", "flakv", "su85", "van",
                                              "engineer", "jeep", "katya", "atg", "howitzer", "flak", "mg", "crate",
                                              "shells"};

uint8_t start_type(const char* name) {
  return uint8_t(std::find(START_TYPES.begin(), START_TYPES.end(), name) - START_TYPES.begin());
}

// Our units south of the main road on the west bank, with their crews and passengers; a
// crate of nobody beside them; the allied third player's soldiers and command car behind
// them; an enemy tank and gun on the east bank.
// Whether a company unit may start on the cell: open ground of the interior away from the
// border's entry spots, the river, walls and rough ground, land objects, mines, the
// landmark and the units placed so far.
bool company_cell(const LAYOUT& l, const MISSION_MAP& map, const std::vector<MAP_FILE_RECORD>& objects,
                  const std::vector<MISSION_UNIT>& units, int x, int y) {
  const int n = l.n;
  if (x < 8 || y < 8 || x >= n - 8 || y >= n - 8) return false;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const size_t i = size_t(y + dy) * n + x + dx;
      if ((map.flags[i] & (kImpassable | DEMO_WATER_FLAG | 0xF)) || map.mines[i]) return false;
    }
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx)
      if (demo_landmark_cell(n, x + dx, y + dy)) return false;
  for (const MAP_FILE_RECORD& r : objects) {
    const int margin = r.land == LAND_HOUSE || r.land == LAND_BRIDGE ? 4 : 1;
    if (std::abs(r.x / 32 - x) <= margin && std::abs(r.y / 32 - y) <= margin) return false;
  }
  for (const MISSION_UNIT& u : units)
    if (std::abs(u.x / 32 - x) <= 1 && std::abs(u.y / 32 - y) <= 1) return false;
  return true;
}

// The large map's companies: DEMO_COMPANY_UNITS units of each of the three players on a
// grid of every third cell from a corner of their area, skipping cells that are not open;
// armour, carriers, cars and rocket trucks among riflemen, all facing the enemy.
void add_companies(const LAYOUT& l, const MISSION_MAP& map, const std::vector<MAP_FILE_RECORD>& objects,
                   std::vector<MISSION_UNIT>& list) {
  const char* const types[] = {"t34", "rifle", "jeep", "rifle", "carrier", "su85", "rifle", "t34cmd", "katya", "van"};
  const struct {
    uint8_t owner, facing;
    int x0, y0;
  } companies[] = {{0, 8, 16, 56}, {1, 24, 166, 16}, {2, 8, 60, 184}};
  for (const auto& c : companies) {
    int placed = 0;
    for (int row = 0; placed < DEMO_COMPANY_UNITS && row < 20; ++row)
      for (int column = 0; placed < DEMO_COMPANY_UNITS && column < 12; ++column) {
        const int x = c.x0 + 3 * column, y = c.y0 + 3 * row;
        if (!company_cell(l, map, objects, list, x, y)) continue;
        MISSION_UNIT u;
        u.type = start_type(types[placed % std::size(types)]);
        u.x = int16_t(x * 32 + 16), u.y = int16_t(y * 32 + 16);
        u.owner = c.owner, u.facing = c.facing;
        list.push_back(u);
        ++placed;
      }
  }
}

// The small map's gun park in the south-west: an anti-tank gun nobody mans yet with two
// riflemen beside it, one with a single crew soldier facing an enemy tank in its arc, and
// a howitzer with two crew whose targets (the tank, an enemy machine-gun nest) stand
// beyond its crew's sight; and a flak gun before the bridge. Each on the first open cell from
// its place eastward.
template <class OPEN, class ADD, class CARRY>
void add_gun_park(const LAYOUT& l, OPEN& open, ADD& add, CARRY& carry) {
  const int y = l.n - 9;
  auto at = [&](int x, int row) {
    while (!open(x, row)) ++x;
    return x;
  };
  add("atg", at(l.n / 10, y), y, 0, 0);
  for (int k = 0; k < 2; ++k) add("rifle", at(l.n / 10 + k, y + 2), y + 2, 0, 0);
  carry(add("atg", at(l.n / 10 + 5, y), y, 0, 0), "crew", 1);
  carry(add("howitzer", at(l.n / 10 + 2, y - 3), y - 3, 0, 0), "crew", 2);
  add("t34", at(l.n / 10 + 15, y), y, 1, 16);
  carry(add("mg", at(l.n / 10 + 19, y - 2), y - 2, 1, 16), "crew", 1);
  // A flak gun on our bank before the bridge, under the enemy's scripted bombers' way to
  // our start.
  carry(add("flak", at(l.river_centre(l.road_y) - 6, l.road_y + 1), l.road_y + 1, 0, 0), "crew", 2);
}

// The small map's vans and engineer trucks: ours west of the river, a van with a rifleman
// aboard beside a two-crew gun and a pair of riflemen, an engineer truck south-west of
// the road bridge with a damaged tank and a crate beside it; the enemy's on the east bank
// south of the tanks, with a damaged tank and a rifleman in reach.
template <class ADD, class CARRY>
void add_towing_and_engineers(ADD& add, CARRY& carry) {
  carry(add("van", 8, 24, 0, 0), "rifle", 1);
  carry(add("atg", 11, 24, 0, 0), "crew", 2);
  add("rifle", 8, 27, 0, 0);
  add("rifle", 9, 27, 0, 0);
  add("engineer", 30, 42, 0, 0);
  add("t34", 27, 44, 0, 0).percent.health = 50;
  add("crate", 31, 45, 12, 0);
  add("engineer", 43, 50, 1, 16);
  add("t34", 45, 50, 1, 16).percent.health = 40;
  carry(add("van", 43, 53, 1, 16), "rifle", 1);
  add("rifle", 45, 53, 1, 16);
}

// The small map's start view holds our units of every class between the house west of
// the landmark and the main road (guns and emplacement manned, the car and the van
// loaded), a crate of nobody, the ally's riflemen who garrison that house and the enemy's
// who garrison the house on the east bank; all away from the squads and the tanks. The
// flak gun before the bridge is the view's anti-aircraft gun; no anti-aircraft unit stands
// here, under the way of the enemy's bombers to our start, where the platoon's vehicle
// meets them. The howitzer is nobody's: manned, it would shell the computer's holding
// armour across the river and draw it over.
template <class ADD, class CARRY>
void add_start_view_set(ADD& add, CARRY& carry, uint8_t ally_group, uint8_t enemy_group) {
  // Rows two cells apart, each two cells further east, so that every unit stays inside
  // the view's west edge and two cells or more from the river.
  const struct {
    const char* type;
    int row, column;
    const char* inside;
    int n;
  } set[] = {
      {"rifle", 0, 0, "", 0},       {"jeep", 0, 1, "rifle", 2},   {"van", 0, 2, "rifle", 2},
      {"atg", 1, 0, "crew", 2},     {"howitzer", 1, 1, "", 0},     {"mg", 1, 3, "crew", 1},
      {"katya", 2, 0, "", 0},       {"engineer", 2, 1, "", 0},    {"su85", 2, 2, "", 0},      {"crate", 2, 3, "", 0},
      {"t34", 3, 0, "", 0},         {"t34cmd", 3, 1, "", 0},      {"carrier", 3, 2, "rifle", 2},
  };
  for (const auto& u : set) {
    const int x = DEMO_VIEW_SET_X + 2 * u.row + 2 * u.column - (u.row == 3 ? 1 : 0), y = DEMO_VIEW_SET_Y + 2 * u.row;
    MISSION_UNIT& m = add(u.type, x, y, std::string(u.type) == "crate" ? 12 : 0, 0);
    if (u.n) carry(m, u.inside, u.n);
  }
  // The garrisons: two riflemen each at their house's entry, two cells east of its site.
  for (int k = 0; k < 2; ++k) {
    add("rifle", DEMO_VIEW_HOUSE_X + 2, DEMO_VIEW_HOUSE_Y + k, 2, 0).percent.group = ally_group;
    MISSION_UNIT& e = add("rifle", DEMO_ENEMY_HOUSE_X + 2, DEMO_ENEMY_HOUSE_Y + k, 1, 16);
    e.percent.group = enemy_group, e.percent.returns = 0;
  }
}

// The large map's van with a rifleman aboard beside a two-crew gun it may take in tow, on
// our bank north of the main road (as the small map's pair).
template <class OPEN, class ADD, class CARRY>
void add_van_by_gun(const LAYOUT& l, OPEN& open, ADD& add, CARRY& carry) {
  const int y = l.road_y - 20;
  int x = l.n / 10;
  while (!open(x, y) || !open(x + 3, y)) ++x;
  carry(add("van", x, y, 0, 0), "rifle", 1);
  carry(add("atg", x + 3, y, 0, 0), "crew", 2);
}

// By the house south of the main road on the west bank, away from the start view: a manned
// and an empty emplacement with riflemen and a van beside them, crates of one kind and of
// both with an engineer truck short of rounds, riflemen at the house's entry (two cells
// east of its site) and a worn enemy tank within the reach of its windows.
template <class ADD, class CARRY>
void add_garrison_scene(const LAYOUT& l, ADD& add, CARRY& carry) {
  const int bx = l.n * 3 / 8, by = l.road_y + 5;
  carry(add("mg", bx + 1, by, 0, 0), "rifle", 1);
  carry(add("van", bx + 2, by, 0, 0), "rifle", 1);
  add("mg", bx + 2, by + 2, 0, 8);
  add("rifle", bx + 3, by + 2, 0, 0);
  add("shells", bx, by + 3, 12, 0);
  add("crate", bx, by + 4, 12, 0);
  add("engineer", bx - 2, by + 3, 0, 0).percent.ammunition = 10;
  for (int k = 0; k < 2; ++k) add("rifle", bx + 6 + k, by + 7, 0, 0);
  add("t34", bx + 9, by + 2, 1, 16).percent.health = 40;
}

// The enemy's units form one mission group, which calls its destroyed units back.
constexpr uint8_t ENEMY_GROUP = 5;

// The enemy's groups that act on their own (its player is a computer player's): armour
// holding the east bank and wandering, armour hunting our groups (0, the start units, and
// 1, the support groups), a command car holding the east bank, a van fetching guns and
// one holding the wood, an engineer truck at home on the east bank whose work zone is the
// river (zone 0: the road bridge and the crossing site), a rocket truck. The large map's
// enemy company holds and hunts as the first two.
enum : uint8_t {
  AI_HOLD_GROUP = 10, AI_HUNT_GROUP, AI_CAR_GROUP, AI_FETCH_GROUP, AI_VAN_GROUP, AI_ENGINEER_GROUP, AI_ROCKET_GROUP,
  AI_COMPANY_HOLD_GROUP = 20, AI_COMPANY_HUNT_GROUP,
  // The garrisons of the small map's start view: the ally's and the enemy's.
  AI_ALLY_HOUSE_GROUP = 30, AI_HOUSE_GROUP,
  // The small map's soldiers of every behaviour and what they may man (numbers as
  // DEMO_AI_SOLDIER_GROUPS has them), the guns left outside their zones, the howitzer
  // shelling our start.
  AI_GUN_OWNERS_GROUP = 41, AI_OUTSIDE_GROUP = 45, AI_SHELLING_GROUP = 46,
};

void set_ai_groups(std::vector<MISSION_GROUP>& groups) {
  constexpr uint32_t kWander = 1u << 0, kHuntWander = 1u << 4, kRepair = 1u << 3, kBuild = 1u << 22;
  const struct {
    uint8_t group, mode;
    uint32_t flags;
    uint8_t zone_a, zone_b;
  } settings[] = {
      {AI_HOLD_GROUP, 5, kWander, 2, 2},       {AI_HUNT_GROUP, 6, kHuntWander, 2, 4},
      {AI_CAR_GROUP, 2, kWander, 2, 2},        {AI_FETCH_GROUP, 7, kWander, 2, 2},
      {AI_VAN_GROUP, 8, kWander, 4, 4},        {AI_ENGINEER_GROUP, 9, kRepair | kBuild, 2, 0},
      {AI_ROCKET_GROUP, 10, 0, 2, 2},          {AI_COMPANY_HOLD_GROUP, 5, kWander, 2, 2},
      {AI_COMPANY_HUNT_GROUP, 6, kHuntWander, 2, 2},
      // The enemy's garrison holds fire until its house is hit.
      {AI_ALLY_HOUSE_GROUP, 2, 0, 1, 1},       {AI_HOUSE_GROUP, 2, 1u << 21, 2, 2},
      // The soldiers' groups: holding with hold fire until hit (21), hunting their own
      // group's guns only (7), holding and wandering without other groups' howitzers or
      // houses (13, 19), hunting and wandering with hold fire while quiet (20), holding the
      // first zone.
      {DEMO_AI_SOLDIER_GROUPS[0], 2, 1u << 21, 2, 2}, {DEMO_AI_SOLDIER_GROUPS[1], 3, 1u << 7, 2, 2},
      {DEMO_AI_SOLDIER_GROUPS[2], 5, kWander | 1u << 13 | 1u << 19, 2, 2},
      {DEMO_AI_SOLDIER_GROUPS[3], 6, kHuntWander | 1u << 20, 2, 2}, {DEMO_AI_SOLDIER_GROUPS[4], 4, 0, 2, 1},
      // The guns' crews hold the wood from outside it; the howitzer holds the east bank
      // and prefers to shell the west bank, our start.
      {AI_OUTSIDE_GROUP, 2, 0, 4, 4},          {AI_SHELLING_GROUP, 4, 0, 2, 1},
  };
  for (const auto& k : settings) {
    MISSION_GROUP& g = groups[k.group];
    g.mode = k.mode, g.flags = k.flags;
    g.zones[0] = k.zone_a, g.zones[1] = k.zone_b;
    g.target_groups[0] = 0, g.target_groups[1] = 1;
  }
}

// The computer's units of those groups in the north of the east bank, out of the start
// view; one tank of each armour group starts on the west bank, outside its zones.
void add_ai_units(const LAYOUT& l, const std::function<bool(int, int)>& open,
                  const std::function<MISSION_UNIT&(const char*, int, int, uint8_t, uint8_t)>& add) {
  const struct {
    const char* type;
    uint8_t group;
    int x, y;   // in 64ths of the map
  } units[] = {
      {"t34", AI_HOLD_GROUP, 44, 6},     {"su85", AI_HOLD_GROUP, 47, 6},    {"t34", AI_HOLD_GROUP, 12, 8},
      {"t34cmd", AI_HUNT_GROUP, 44, 10}, {"carrier", AI_HUNT_GROUP, 47, 10}, {"t34", AI_HUNT_GROUP, 14, 11},
      {"jeep", AI_CAR_GROUP, 50, 6},     {"van", AI_FETCH_GROUP, 50, 10},   {"van", AI_VAN_GROUP, 53, 14},
      {"engineer", AI_ENGINEER_GROUP, 44, 14}, {"katya", AI_ROCKET_GROUP, 47, 14},
  };
  for (const auto& u : units) {
    int x = u.x * l.s, y = u.y * l.s;
    while (x < l.n - 8 && !open(x, y)) ++x;
    if (x >= l.n - 8) continue;
    MISSION_UNIT& m = add(u.type, x, y, 1, 16);
    m.percent.group = u.group;
    // The carriers ride with riflemen of their group, as every carrier of the demo does.
    const std::string type = u.type;
    if (type == "carrier" || type == "van" || type == "jeep")
      m.contained.push_back({MISSION_PERCENT{u.group, 100, 100, 0, 0}, start_type("rifle")});
  }
}

// The small map's north-east of the east bank: the enemy's soldiers of modes 2, 3, 5, 6
// and 4 (two each) near what they may man or must leave alone: an anti-tank gun of the
// first group with one crew soldier of it (room for a second), a howitzer of another group,
// a flak gun, an empty emplacement, a stopped car and the empty house. By the wood's
// north edge, outside the wood their crews hold, a gun with two crew and one with one, and
// a van that fetches guns; in the north a howitzer whose crew holds the east bank and
// prefers to shell the west, within reach of where our early paratroopers land.
template <class ADD>
void add_ai_soldier_scene(ADD& add) {
  const uint8_t* g = DEMO_AI_SOLDIER_GROUPS;
  auto unit = [&](const char* type, int x, int y, uint8_t group, const char* crew, int n) -> MISSION_UNIT& {
    MISSION_UNIT& u = add(type, x, y, 1, 16);
    u.percent.group = group, u.percent.returns = 0;
    for (int k = 0; k < n; ++k) u.contained.push_back({MISSION_PERCENT{group, 100, 100, 0, 0}, start_type(crew)});
    return u;
  };
  unit("atg", 55, 5, g[0], "crew", 1);
  unit("howitzer", 58, 5, AI_GUN_OWNERS_GROUP, "", 0);
  unit("flak", 54, 9, AI_GUN_OWNERS_GROUP, "", 0);
  unit("mg", 56, 9, AI_GUN_OWNERS_GROUP, "", 0);
  // The car and the van carry a rifleman of their groups, as every carrier of the demo does.
  unit("jeep", 58, 9, ENEMY_GROUP, "rifle", 1);
  const struct {
    int x, y;
  } soldiers[5][2] = {{{57, 7}, {58, 7}}, {{54, 11}, {55, 11}}, {{57, 11}, {58, 11}}, {{53, 12}, {54, 12}},
                      {{56, 12}, {57, 12}}};
  for (int k = 0; k < 5; ++k)
    for (const auto& at : soldiers[k]) unit("rifle", at.x, at.y, g[k], "", 0);
  unit("atg", 49, 41, AI_OUTSIDE_GROUP, "crew", 2);
  unit("atg", 53, 41, AI_OUTSIDE_GROUP, "crew", 1);
  unit("van", 56, 41, AI_FETCH_GROUP, "rifle", 1);
  unit("howitzer", 46, 4, AI_SHELLING_GROUP, "crew", 2);
  // Its group's two riflemen on the east shore watch the west bank where our early
  // paratroopers land.
  for (int k = 0; k < 2; ++k) unit("rifle", 41, 8 + k, AI_SHELLING_GROUP, "", 0);
}

// The small map's vehicle platoons, one per side (ours on the west bank north of the road,
// the enemy's in the north of the east bank), away from the start view's squads, the
// tanks' encounter, the copse, the gun park, the vans and the engineer trucks: a carrier with
// riflemen, an anti-aircraft vehicle (ours beside our start point, which the enemy's air
// raids fly to), a self-propelled gun, a rocket truck and a command car with two shooters
// and a rifleman without ammunition.
// Each stands on the open cell nearest to where it is wanted.
void add_platoons(const LAYOUT& l, const MISSION_MAP& map, const std::vector<MAP_FILE_RECORD>& objects,
                  std::vector<MISSION_UNIT>& list) {
  auto nearest_open = [&](int wx, int wy, int* x, int* y) {
    for (int r = 0; r < 12; ++r)
      for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
          if (std::max(std::abs(dx), std::abs(dy)) == r && company_cell(l, map, objects, list, wx + dx, wy + dy)) {
            *x = wx + dx, *y = wy + dy;
            return true;
          }
    return false;
  };
  const MISSION_PERCENT no_ammo{0, 100, 0, 0, 0};
  const struct {
    uint8_t owner, facing;
    int mzenit_x, mzenit_y, x0, y0;
  } sides[] = {{0, 0, l.n / 8 + 2, l.road_y - 4, l.n / 8, l.n / 2 - 2},
               {1, 16, l.n * 13 / 16, l.n / 4 + 2, l.n * 23 / 32, l.n / 4 + 2}};
  for (const auto& side : sides) {
    const struct {
      const char* type;
      int x, y;
    } platoon[] = {{"flakv", side.mzenit_x, side.mzenit_y}, {"carrier", side.x0, side.y0},
                   {"su85", side.x0 + 3, side.y0},           {"katya", side.x0 + 6, side.y0},
                   {"jeep", side.x0 + 9, side.y0}};
    for (const auto& p : platoon) {
      int x = 0, y = 0;
      if (!nearest_open(p.x, p.y, &x, &y)) continue;
      MISSION_UNIT u;
      u.type = start_type(p.type);
      u.x = int16_t(x * 32 + 16), u.y = int16_t(y * 32 + 16);
      u.owner = side.owner, u.facing = side.facing;
      const std::string type = p.type;
      // The enemy's act on their own: the armour holds the east bank, the car and the
      // rocket truck in their groups.
      if (side.owner == 1)
        u.percent.group = type == "jeep" ? AI_CAR_GROUP : type == "katya" ? AI_ROCKET_GROUP : AI_HOLD_GROUP;
      if (type == "carrier") u.contained = {{MISSION_PERCENT{}, start_type("rifle")}, {MISSION_PERCENT{}, start_type("rifle")}};
      if (type == "jeep")
        u.contained = {{MISSION_PERCENT{}, start_type("rifle")},
                       {MISSION_PERCENT{}, start_type("rifle")},
                       {no_ammo, start_type("rifle")}};
      list.push_back(u);
    }
  }
}

std::vector<MISSION_UNIT> start_units(const LAYOUT& l, const MISSION_MAP& map, const std::vector<MAP_FILE_RECORD>& objects) {
  std::vector<MISSION_UNIT> list;
  auto add = [&](const char* type, int x, int y, uint8_t owner, uint8_t facing) -> MISSION_UNIT& {
    MISSION_UNIT u;
    u.type = start_type(type);
    u.x = int16_t(x * 32 + 16), u.y = int16_t(y * 32 + 16);
    u.owner = owner, u.facing = facing;
    if (owner == 1) u.percent.group = ENEMY_GROUP, u.percent.returns = 1;
    list.push_back(u);
    return list.back();
  };
  auto carry = [&](MISSION_UNIT& u, const char* type, int n) {
    for (int k = 0; k < n; ++k) u.contained.push_back({MISSION_PERCENT{}, start_type(type)});
  };
  const char* const ours[] = {"rifle", "t34", "t34cmd", "carrier", "flakv", "su85", "van",
                              "engineer", "jeep", "katya", "atg", "howitzer", "flak", "mg"};
  const int x0 = l.n / 10, y0 = l.road_y + 3;
  for (int i = 0; i < int(std::size(ours)); ++i) {
    MISSION_UNIT& u = add(ours[i], x0 + 3 * (i % 5), y0 + 3 * (i / 5), 0, 0);
    const std::string type = ours[i];
    if (type == "atg" || type == "howitzer" || type == "flak") carry(u, "crew", 2);
    if (type == "mg") carry(u, "crew", 1);
    if (type == "carrier" || type == "van") carry(u, "rifle", 2);
    if (type == "jeep") carry(u, "rifle", 1);
  }
  add("crate", x0 + 15, y0, 12, 0);
  add("rifle", x0, y0 + 10, 2, 0);
  add("rifle", x0 + 2, y0 + 10, 2, 0);
  carry(add("jeep", x0 + 5, y0 + 10, 2, 0), "rifle", 2);
  add("t34", l.n - l.n / 8, l.road_y - 3, 1, 16);
  carry(add("atg", l.n - l.n / 8, l.road_y + 3, 1, 16), "crew", 2);
  // Two riflemen on two quarters of one cell; an SU-85 below its immobility threshold;
  // the enemy's riflemen at the edge of the wood, whose trees stop fire; a carrier and a
  // gun whose places come from per-cent records of their own.
  for (int q : {0, 3}) {
    MISSION_UNIT& u = add("rifle", x0 + 15, y0 + 3, 0, 0);
    u.x = int16_t((x0 + 15) * 32 + 4 + 16 * (q & 1)), u.y = int16_t((y0 + 3) * 32 + 4 + 16 * (q >> 1));
  }
  add("su85", x0 + 15, y0 + 6, 0, 8).percent.health = 20;
  for (int k = 0; k < 2; ++k) add("rifle", l.wood_x0 - 1, l.wood_y0 + 1 + k, 1, 16);
  const MISSION_PERCENT worn{3, 60, 50, 25, 1};
  add("carrier", x0 + 15, y0 + 9, 0, 4).contained = {{worn, start_type("rifle")}, {worn, start_type("rifle")}};
  add("atg", x0 + 12, y0 + 9, 0, 4).contained = {{worn, start_type("crew")}, {MISSION_PERCENT{}, start_type("crew")}};
  // Two opposing groups within sight and range of each other, one north of the other on
  // the east bank: in the start view, out of sight of the river and the landmark.
  const int gx = l.n / 2 + 11, gy = l.n / 2 - 4;
  for (int k = 0; k < 2; ++k) {
    add("t34", gx, gy + 2 * k, 0, 8);
    add("t34", gx, gy + 8 + 2 * k, 1, 24);
    add("rifle", gx + 1, gy + 1 + 2 * k, 0, 8);
    add("rifle", gx + 1, gy + 9 + 2 * k, 1, 24);
  }
  // Beside them: a tank below its immobility threshold, one below a quarter of its health
  // (both burning), and a carrier with riflemen aboard.
  add("t34", gx + 2, gy + 3, 0, 8).percent.health = 10;
  add("t34", gx + 2, gy + 11, 1, 24).percent.health = 20;
  carry(add("carrier", gx + 2, gy + 5, 0, 8), "rifle", 2);
  // Two squads across the open ground before the copse, in the start view: ours in the
  // open, the enemy's at the trees' edge (its player may be a computer player's), each of
  // four riflemen.
  auto open = [&](int x, int y) {
    const size_t i = size_t(y) * l.n + x;
    if ((map.flags[i] & (kImpassable | DEMO_WATER_FLAG | 0xF)) || map.mines[i]) return false;
    for (const MAP_FILE_RECORD& r : objects)
      if (r.x / 32 == x && r.y / 32 == y) return false;
    for (const MISSION_UNIT& u : list)
      if (u.x / 32 == x && u.y / 32 == y) return false;
    return true;
  };
  const struct {
    int x;
    uint8_t owner, facing;
  } squads[] = {{l.copse_x0 - 3, 0, 0}, {l.copse_x0 - 1, 1, 16}};
  for (const auto& q : squads)
    for (int y = l.copse_y0 + 3, placed = 0; placed < 4 && y <= l.copse_y1 + 1; y += 2)
      if (open(q.x, y)) add("rifle", q.x, y, q.owner, q.facing), ++placed;
  add_ai_units(l, open, add);
  add_garrison_scene(l, add, carry);
  if (l.n < 256) add_gun_park(l, open, add, carry);
  if (l.n < 256) add_towing_and_engineers(add, carry);
  if (l.n >= 256) add_van_by_gun(l, open, add, carry);
  if (l.n < 256) add_start_view_set(add, carry, AI_ALLY_HOUSE_GROUP, AI_HOUSE_GROUP);
  if (l.n < 256) add_ai_soldier_scene(add);
  if (l.n < 256) add_platoons(l, map, objects, list);
  if (l.n >= 256) {
    add_companies(l, map, objects, list);
    // The enemy's company: its armour holds or hunts; its other units hold the east bank.
    int k = 0;
    for (MISSION_UNIT& u : list)
      if (u.owner == 1 && u.percent.group == 0) u.percent.group = uint8_t(k++ & 1 ? AI_COMPANY_HUNT_GROUP : AI_COMPANY_HOLD_GROUP);
  }
  return list;
}

// The support groups: armour with a loaded carrier, a manned gun with a loaded van, and
// infantry with a command car; per cents below full, some units that may come back.
std::vector<MISSION_SUPPORT_GROUP> support_groups() {
  auto unit = [](const char* type, uint8_t health, uint8_t returns) {
    MISSION_UNIT u;
    u.type = start_type(type);
    u.percent = MISSION_PERCENT{1, health, 100, 25, returns};
    return u;
  };
  auto carry = [](MISSION_UNIT& u, const char* type, int n) {
    for (int k = 0; k < n; ++k) u.contained.push_back({MISSION_PERCENT{1, 100, 50, 0, 0}, start_type(type)});
  };
  std::vector<MISSION_SUPPORT_GROUP> groups(3);
  groups[0].name = "armour";
  groups[0].units = {unit("t34", 100, 1), unit("carrier", 80, 0)};
  carry(groups[0].units[1], "rifle", 3);
  groups[1].name = "artillery";
  groups[1].units = {unit("atg", 100, 0), unit("van", 100, 0)};
  carry(groups[1].units[0], "crew", 2);
  carry(groups[1].units[1], "rifle", 2);
  groups[2].name = "infantry";
  groups[2].units = {unit("rifle", 100, 2), unit("rifle", 100, 2), unit("rifle", 60, 0), unit("jeep", 100, 0)};
  carry(groups[2].units[3], "rifle", 1);
  return groups;
}

std::vector<MISSION_WOOFER> woofers(const LAYOUT& l) {
  std::vector<MISSION_WOOFER> list;
  for (int k = 0; k < 2; ++k) {
    const int y = l.n / 3 + k * l.n / 3;
    list.push_back({"surf", int16_t(l.river_centre(y) * 32 + 16), int16_t(y * 32 + 16), 600, 0.6f, 0, 0});
  }
  list.push_back({"birds", int16_t((l.wood_x0 + l.wood_x1) * 16), int16_t((l.wood_y0 + l.wood_y1) * 16), 500, 0.8f,
                  3000, 9000});
  return list;
}

std::string briefing() {
  return "Operation River Crossing\r\n"
         "\r\n"
         "The enemy holds the east bank of the river. Our engineers\r\n"
         "report a ford in the north where pontoons can be laid, and\r\n"
         "the road bridge in the south still stands.\r\n"
         "\r\n"
         "Take the bridge, clear the village and hold it with our allies.\r\n"
         "\r\n"
         "Radio call sign: "
         "NORTHERN-RIVER-CROSSING-ENGINEER-COMPANY-SECOND-BATTALION-10\r\n"
         "# Notes for the mission maker, never shown in the briefing.\r\n";
}
}  // namespace

const char* const DEMO_LAND_NAMES[DEMO_LAND_NAME_COUNT] = {"tree", "dom",   "zabor", "most", "vor",
                                                          "fre",  "trop",  "stand", "cliff", "lay",
                                                          "ponton", "unit", "bunker"};
const char* const DEMO_UNKNOWN_LAND_NAME = DEMO_LAND_NAMES[LAND_UNKNOWN];

void demo_land_files(std::map<std::string, std::vector<uint8_t>>& files) {
  // Draw levels, hit points and damage effects naming the demo's boom types, explosions
  // and sounds; default and type lines are queued and applied to the objects each kind has.
  const struct {
    const char* kind;
    const char* text;
  } lands[] = {
      {"unit", "- remains of destroyed units\nlevel 1\n"},
      {"fre", "level 0\n"},
      {"trop", "level 0\n"},
      {"tree", "- trees\nlevel 3\nstolbnum 3\nexplosiontype default none none\nondmg_addexplosion default spark one 1.0 ; none\n"},
      {"stand", "level 2\npreload 0 1\nexplosiontype default none none\n"},
      {"vor", "level 0\nradius obj 0 12\nradius obj 8 16\n"},
      {"cliff", "level1 1\nlevel2 4\n"},
      {"dom", "- houses\nlevel 4\nhp default 100 60 30 0\nhp type 1 200 120 60 0\n"
              "explosiontype default medium medium large large\n"
              "onhit_addexplosion default spark one 0.5 ; spark one 0.5 ; spark one 0.5 ; none\n"
              "ondmg_addexplosion default none ; blast one 1.0 ; blast cell 0.5 ; burn cell 1.0\n"
              "ondmg_sound default none ; explosion ; explosion ; explosion\n"
              // The garrison's house: leaving near the end, armour, window protection, bonuses.
              "unloadhp default 20\nunloaddelay default 6\narmor default bullet 30 30 30 30 30 30\n"
              "armor default shell 120 140 120 140 120 140\nprotection default bullet 64 64 64 64 64 64\n"
              "protection default shell 128 128 128 128 128 128\nbonus_sight default 2\nbonus_shotrange default 32\n"
              "bonus_shotdeadzone default 0\nseltype default soldier\nname default House\nname obj 3 Barracks\n"},
      {"most", "- bridges: hp per state\nlevel 1\nhp default 300 200 100 50\n"
               "explosiontype default medium medium large large\n"
               "onhit_addexplosion default spark one 0.3 0 24 ; spark one 0.3 0 24 ; spark one 0.3 0 24 ; none\n"
               "ondmg_addexplosion default none ; blast cell 0.5 ; blast cell 0.8 ; burn cell 1.0\n"},
      {"lay", "level 2\nexplosiontype default none none\nondmg_addexplosion default spark one 1.0 ; none\n"},
      {"zabor", "level 2\ndestroyobjs default 1\ncracksound default click\n"},
      {"ponton", "level 1\nradius 14\nexplosiontype medium\nondmg_addexplosion splash one 1.0\n"},
  };
  for (const auto& land : lands) files[std::string("land\\") + land.kind] = bytes_of(land.text);
}

// The mission's scripts, one per paragraph: values are pushed, names are operations.
// Zones: 1 west bank, 2 east bank, 3 village, 4 wood. Players: 0 us, 1 the enemy.
const char* const SCRIPT_LISTING =
    "- timers 0 and 1, and twenty minutes on the clock\n"
    "0 20 timer_set 1 90 timer_set 1200 countdown done\n"
    "\n"
    "- a word from headquarters when timer 0 is due\n"
    "0 timer_due if 2 phrase done\n"
    "\n"
    "- the clock ran out: defeat\n"
    "0 0 countdown_is if 514 outcome 2 result done\n"
    "\n"
    "- reinforcements when timer 1 is due: armour for us at the west entry point\n"
    "1 timer_due if 0 0 0 1 10 reinforce done\n"
    "\n"
    "- our units in the village: the enemy's group attacks\n"
    "1 0 0 3 player_in_zone if 5 2 group_mode 1 phrase done\n"
    "\n"
    "- the enemy has no units left: victory\n"
    "1 1 0 0 player_count if 257 outcome 1 result done\n"
    "\n"
    "- the flag game: start reserves, flags 0 and 1, flags 2 and 3 with their rewards\n"
    "0 1 2 5 check_objects 3 0 1 2 30 reserve 12 2 0 1 60 reserve 3 2 0 planes 12 1 0 bombs 12 1 phrase_award done\n"
    "\n"
    "- the enemy's air raids on our start: bombers over the bridge after 22 seconds, a\n"
    "- transport after 70\n"
    "2 22 timer_set 3 70 timer_set done\n"
    "\n"
    "2 timer_due if waypoints_clear 1 waypoint 0 target_point 3 0 1 air_along done\n"
    "\n"
    "3 timer_due if 1 2 1 0 air_at_point done\n"
    "\n"
    "- early calls: a wing of every kind for us north of the copse (points 5 and 6), the\n"
    "- enemy's spotter and second transport over the east bank's south (point 7); its\n"
    "- bombers and first transport stay for the raids\n"
    "1 0 0 5 air_at_point 1 1 0 5 air_at_point 1 2 0 6 air_at_point 1 3 0 6 air_at_point\n"
    "1 1 1 7 air_at_point 1 3 1 7 air_at_point done\n";

// Operation names of the listing.
const std::pair<const char*, uint32_t> SCRIPT_OPERATIONS[] = {
    {"player_count", 4}, {"player_in_zone", 6}, {"if", 7},          {"done", 11},        {"timer_set", 12},
    {"phrase", 15},      {"countdown", 16},     {"outcome", 17},    {"result", 18},      {"group_mode", 19},
    {"timer_due", 27},   {"countdown_is", 28},  {"reinforce", 40},  {"check_objects", 52}, {"reserve", 53},
    {"planes", 54},      {"phrase_award", 55},  {"bombs", 56},      {"air_at_point", 42},
    {"waypoints_clear", 43}, {"waypoint", 44},     {"target_point", 45}, {"air_along", 46},
};

bool assemble_scripts(const char* listing, std::vector<std::vector<uint32_t>>& scripts, std::string& error) {
  std::istringstream in(listing);
  std::vector<uint32_t> script;
  auto close = [&] {
    if (script.empty()) return;
    script.push_back(0x7FFFFFFF);
    scripts.push_back(script);
    script.clear();
  };
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) close();
    if (line.empty() || line[0] == '-') continue;
    std::istringstream words(line);
    for (std::string w; words >> w;) {
      if (std::isdigit(uint8_t(w[0]))) {
        script.push_back(0x80000000u | uint32_t(std::stoul(w)));
        continue;
      }
      const auto* op = std::find_if(std::begin(SCRIPT_OPERATIONS), std::end(SCRIPT_OPERATIONS),
                                    [&](const auto& o) { return w == o.first; });
      if (op == std::end(SCRIPT_OPERATIONS)) {
        error = "unknown script word " + w;
        return false;
      }
      script.push_back(op->second);
    }
  }
  close();
  return true;
}

// Every group with no automatic support but the enemy's, which calls its destroyed units
// back at the east entry point when few are left or after two minutes.
std::vector<MISSION_GROUP> mission_groups() {
  std::vector<MISSION_GROUP> groups(MISSION_GROUPS);
  MISSION_GROUP& enemy = groups[ENEMY_GROUP];
  enemy.zones[0] = 2;
  enemy.zones[1] = 3;
  enemy.support_entry = 1;
  enemy.support_zone = 2;
  enemy.support_countdown = 250;
  enemy.support_interval = 750;
  enemy.support_threshold = 3;
  enemy.support_wait = 3000;
  set_ai_groups(groups);
  return groups;
}

bool demo_assemble_scripts(const char* listing, std::vector<std::vector<uint32_t>>& scripts, std::string& error) {
  return assemble_scripts(listing, scripts, error);
}

bool demo_mission(int size, std::map<std::string, std::vector<uint8_t>>& files, std::string& error) {
  if (size != 64 && size != 256) {
    error = "the demo missions are 64 or 256 cells wide";
    return false;
  }
  const LAYOUT l(size);
  MISSION_MAP map;
  map.map_set = 0;
  fill_cells(l, map);
  const std::vector<MAP_FILE_RECORD> objects = place_objects(l);

  const int bridge_x = l.river_centre(l.road_y);
  const std::vector<MISSION_POINT_RECORD> points = {
      {int16_t(l.n / 8), int16_t(l.road_y)},           // 0 our start
      {int16_t(bridge_x), int16_t(l.road_y)},          // 1 the bridge
      {int16_t(l.river_centre(l.crossing_y0)), int16_t(l.crossing_y0)},   // 2 the crossing site
      {int16_t(l.village_x), int16_t(l.village_y)},    // 3 the village
      {int16_t(l.n - l.n / 8), int16_t(l.road_y)},     // 4 the enemy's start
      // The early wings' targets, on the approaches from each player's home border: ours
      // from the north (a bomber's and a spotter's, the transports' beside it), the enemy's
      // from the south, each away from the units.
      {int16_t(l.n / 2 - 6), int16_t(6)},              // 5 our bomber's and spotter's
      {int16_t(l.n / 2 + 3), int16_t(8)},              // 6 our transports' drop, by the river
      {int16_t(l.n * 2 / 3), int16_t(l.n - 6)},        // 7 the enemy's spotter's and transport's
  };
  // Entry points in the middle of each border side: a border cell of 3 or n - 4 makes
  // the spots run along the first interior row or column, facing into the map.
  // A fifth on an inner cell of the west bank is a single spot, tried four times.
  const int mid = l.n / 2, edge = l.n - 4;
  const int inner_x = l.n / 10 + 4, inner_y = l.road_y - 4;
  const std::vector<MISSION_ENTRY_POINT> entries = {{3, mid - 4, 8, mid, 8},
                                                    {edge, mid - 4, edge - 5, mid, 8},
                                                    {mid - 4, 3, mid, 8, 8},
                                                    {mid - 4, edge, mid, edge - 5, 8},
                                                    {inner_x, inner_y, inner_x, inner_y, 4}};
  std::vector<std::vector<uint32_t>> scripts;
  if (!assemble_scripts(SCRIPT_LISTING, scripts, error)) return false;

  std::vector<std::string> land_names(std::begin(DEMO_LAND_NAMES), std::end(DEMO_LAND_NAMES));
  const bool ok = map_info_encode(map, files["map_info"], error) &&
                  map_rhombs_encode(map, files["map_rhombs"], error) &&
                  map_flags_encode(map, files["map_flags"], error) && mis_zones_encode(map, files["mis_zones"], error) &&
                  map_mines_encode(map, files["map_mines"], error) && map_mini_encode(map, files["map_mini"], error) &&
                  map_landnames_encode(land_names, files["map_landnames"], error) &&
                  map_objects_encode(objects, map.width, map.height, files["map_objects"], error) &&
                  mis_objects_encode(points, files["mis_objects"], error) &&
                  mis_players_encode(players(), files["mis_players"], error) &&
                  mis_phrases_encode(phrases(), files["mis_phrases"], error) &&
                  mis_woofers_encode(woofers(l), files["mis_woofers"], error) &&
                  mis_unitnames_encode(START_TYPES, files["mis_unitnames"], error) &&
                  mis_mapunits_encode(start_units(l, map, objects), START_TYPES.size(), files["mis_mapunits"], error) &&
                  mis_support_encode(entries, support_groups(), START_TYPES.size(), files["mis_support"], error) &&
                  mis_groups_encode(mission_groups(), files["mis_groups"], error) &&
                  mis_scripts_encode(scripts, files["mis_scripts"], error);
  if (!ok) return false;
  files["mis_desc"] = bytes_of(briefing());
  return true;
}
