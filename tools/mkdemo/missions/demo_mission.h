// The demo missions as exchange folders: a river with a crossing site and a
// bridge site, roads, a village, a wood, fences, mines, zones, mission points,
// three players, phrases, a briefing and ambient emitters.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The names map_landnames lists: the twelve land-object kinds out of their registry
// order, and one name no kind has (its records are dropped by the map load).
constexpr int DEMO_LAND_NAME_COUNT = 13;
extern const char* const DEMO_LAND_NAMES[DEMO_LAND_NAME_COUNT];
extern const char* const DEMO_UNKNOWN_LAND_NAME;

// The land-object kinds' description files "land\<kind>", by game path.
void demo_land_files(std::map<std::string, std::vector<uint8_t>>& files);

// The landmark: a flat patch of DEMO_LANDMARK_CELLS by DEMO_LANDMARK_CELLS cells of the
// landmark tile, its first cell at (size / 2 - DEMO_LANDMARK_OFFSET) on both axes: in the
// start view (the map's centre), above where the bottom panel lies, with nothing on it.
constexpr int DEMO_LANDMARK_OFFSET = 6;
constexpr int DEMO_LANDMARK_CELLS = 2;
constexpr int DEMO_LANDMARK_HEIGHT = 12;
// Water cells carry this flag bit (read by the screen waves).
constexpr uint32_t DEMO_WATER_FLAG = 1u << 15;
inline bool demo_landmark_cell(int size, int x, int y) {
  const int first = size / 2 - DEMO_LANDMARK_OFFSET;
  return x >= first && x < first + DEMO_LANDMARK_CELLS && y >= first && y < first + DEMO_LANDMARK_CELLS;
}

// The small mission's start view (its centre in the middle of the screen): the house west
// of the landmark, which the ally's riflemen garrison, a house on the east bank which the
// enemy's garrison, and our units of every class in four rows from the set's first cell,
// each row two cells south and two east of the one before (columns two cells apart; the
// last row one cell west): a rifleman, a loaded car and van; the manned anti-tank gun, a
// howitzer nobody mans, (column 3) the manned emplacement; the rocket truck, the engineer truck, the
// self-propelled gun, a crate of nobody; a tank, a tank2 and a loaded carrier. The flak gun
// before the bridge stands in the view too.
constexpr int DEMO_VIEW_HOUSE_X = 22, DEMO_VIEW_HOUSE_Y = 30;
constexpr int DEMO_ENEMY_HOUSE_X = 39, DEMO_ENEMY_HOUSE_Y = 26;
constexpr int DEMO_VIEW_SET_X = 18, DEMO_VIEW_SET_Y = 33;

// The small mission's enemy soldiers of modes 2, 3, 5, 6 and 4 (in this order), two each,
// in the north-east of the east bank round the empty house there.
constexpr uint8_t DEMO_AI_SOLDIER_GROUPS[5] = {40, 42, 43, 44, 47};
constexpr int DEMO_AI_HOUSE_X = 57, DEMO_AI_HOUSE_Y = 14;

// The 256 x 256 mission's start units add a company of this many units for each of its
// three players to the small mission's.
constexpr int DEMO_COMPANY_UNITS = 100;

// Every exchange file of the mission of size x size cells (64 or 256) by name.
bool demo_mission(int size, std::map<std::string, std::vector<uint8_t>>& files, std::string& error);

// A script listing (one script a paragraph, "- " lines comments, numbers pushed, names of
// operations) as the words of mis_scripts.
bool demo_assemble_scripts(const char* listing, std::vector<std::vector<uint32_t>>& scripts, std::string& error);
