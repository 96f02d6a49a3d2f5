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

// Every exchange file of the mission of size x size cells (64 or 256) by name.
bool demo_mission(int size, std::map<std::string, std::vector<uint8_t>>& files, std::string& error);
