// The skirmish mission on the small demo map: the map, its objects, points, players and
// entry points as the demo mission has them; its own start units, groups, scripts and
// briefing.
#include "tools/mkdemo/missions/demo_skirmish.h"

#include <algorithm>
#include <cstring>

#include "tools/mkdemo/missions/demo_mission.h"
#include "world/map/mission_files_writer.h"

namespace {

constexpr int N = 64;

// The computer's groups: armour hunting and wandering, riflemen hunting, a hunting gun, a
// howitzer holding the west bank and shelling it, riflemen holding the house they garrison,
// a rocket truck, an anti-aircraft vehicle holding and wandering.
enum : uint8_t {
  SK_ARMOUR = 10, SK_RIFLES, SK_GUN, SK_HOWITZER, SK_GARRISON, SK_ROCKET, SK_FLAK,
};

// Scripts: the enemy's bombers over our start after 40 seconds; our force gone: defeat;
// the enemy's gone: victory.
const char* const SKIRMISH_LISTING =
    "- the bombers' timer\n"
    "0 40 timer_set done\n"
    "\n"
    "- two of the enemy's bombers at our start (point 0)\n"
    "0 timer_due if 2 0 1 0 air_at_point done\n"
    "\n"
    "- we have no units left: defeat\n"
    "1 0 0 0 player_count if 514 outcome 2 result done\n"
    "\n"
    "- the enemy has no units left: victory\n"
    "1 1 0 0 player_count if 257 outcome 1 result done\n";

uint8_t type_of(const std::vector<uint8_t>& names, const char* name) {
  for (size_t i = 0; i + 16 <= names.size(); i += 16)
    if (!std::strncmp(reinterpret_cast<const char*>(&names[i]), name, 16)) return uint8_t(i / 16);
  return 0;
}

// Whether a cell is free of land objects (the map records lie at their cells' pixels).
bool free_of_objects(const std::vector<uint8_t>& objects, int x, int y) {
  for (size_t at = 0; at + 8 <= objects.size(); at += 8) {
    const int ox = int16_t(objects[at] | objects[at + 1] << 8) / 32, oy = int16_t(objects[at + 2] | objects[at + 3] << 8) / 32;
    if (ox == x && oy == y) return false;
  }
  return true;
}

std::vector<MISSION_UNIT> skirmish_units(const std::vector<uint8_t>& names, const std::vector<uint8_t>& objects) {
  std::vector<MISSION_UNIT> list;
  auto add = [&](const char* type, int x, int y, uint8_t owner, uint8_t group, const char* inside, int n) {
    while (!free_of_objects(objects, x, y)) ++x;
    MISSION_UNIT u;
    u.type = type_of(names, type);
    u.x = int16_t(x * 32 + 16), u.y = int16_t(y * 32 + 16);
    u.owner = owner, u.facing = owner ? 8 : 24;
    u.percent.group = group;
    for (int k = 0; k < n; ++k) u.contained.push_back({MISSION_PERCENT{group, 100, 100, 0, 0}, type_of(names, inside)});
    list.push_back(u);
  };
  // Ours, south-west on the west bank: a worn tank, a manned gun and three riflemen.
  const int x = DEMO_SKIRMISH_OURS_X, y = DEMO_SKIRMISH_OURS_Y;
  add("t34", x + 2, y, 0, 0, "", 0);
  list.back().percent.health = 60;
  add("atg", x + 4, y + 1, 0, 0, "crew", 2);
  for (int k = 0; k < 3; ++k) add("rifle", x + k, y + 2, 0, 0, "", 0);
  // The enemy's, in the field north of us.
  for (int k = 0; k < 3; ++k) add("t34", 14 + 2 * k, 12, 1, SK_ARMOUR, "", 0);
  add("t34cmd", 16, 14, 1, SK_ARMOUR, "", 0);
  add("su85", 20, 12, 1, SK_ARMOUR, "", 0);
  add("carrier", 18, 14, 1, SK_ARMOUR, "rifle", 2);
  for (int k = 0; k < 4; ++k) add("rifle", 12 + k, 17, 1, SK_RIFLES, "", 0);
  add("atg", 20, 16, 1, SK_GUN, "crew", 2);
  add("howitzer", 12, 24, 1, SK_HOWITZER, "crew", 2);
  add("katya", 20, 20, 1, SK_ROCKET, "", 0);
  add("flakv", 16, 19, 1, SK_FLAK, "", 0);
  // The garrison of the house west of the landmark: two riflemen at its entry.
  for (int k = 0; k < 2; ++k) add("rifle", DEMO_VIEW_HOUSE_X + 2, DEMO_VIEW_HOUSE_Y + k, 1, SK_GARRISON, "", 0);
  return list;
}

std::vector<MISSION_GROUP> skirmish_groups() {
  std::vector<MISSION_GROUP> groups(MISSION_GROUPS);
  const struct {
    uint8_t group, mode;
    uint32_t flags;
  } settings[] = {
      {SK_ARMOUR, 6, 1u << 4}, {SK_RIFLES, 3, 0}, {SK_GUN, 3, 0},     {SK_HOWITZER, 4, 0},
      {SK_GARRISON, 2, 0},     {SK_ROCKET, 10, 0}, {SK_FLAK, 5, 1u << 0},
  };
  for (const auto& k : settings) {
    MISSION_GROUP& g = groups[k.group];
    g.mode = k.mode, g.flags = k.flags;
    // The west bank, our group the target.
    g.zones[0] = g.zones[1] = 1;
    g.target_groups[0] = g.target_groups[1] = 0;
  }
  return groups;
}

}  // namespace

bool demo_skirmish(std::map<std::string, std::vector<uint8_t>>& files, std::string& error) {
  if (!demo_mission(N, files, error)) return false;
  std::vector<std::vector<uint32_t>> scripts;
  if (!demo_assemble_scripts(SKIRMISH_LISTING, scripts, error)) return false;
  const std::vector<uint8_t> names = files["mis_unitnames"], objects = files["map_objects"];
  const std::string briefing =
      "Skirmish\r\n"
      "\r\n"
      "Enemy armour, riflemen and guns are coming down from the north.\r\n"
      "Hold out with what you have.\r\n";
  files["mis_desc"].assign(briefing.begin(), briefing.end());
  return mis_mapunits_encode(skirmish_units(names, objects), names.size() / 16, files["mis_mapunits"], error) &&
         mis_groups_encode(skirmish_groups(), files["mis_groups"], error) &&
         mis_scripts_encode(scripts, files["mis_scripts"], error);
}
