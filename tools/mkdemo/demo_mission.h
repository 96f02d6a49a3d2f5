// The demo missions as exchange folders: a river with a crossing site and a
// bridge site, roads, a village, a wood, fences, mines, zones, mission points,
// three players, phrases, a briefing and ambient emitters.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The names of the twelve land-object kinds in registry order, as map_landnames lists them.
extern const char* const DEMO_LAND_NAMES[12];

// Every exchange file of the mission of size x size cells (64 or 256) by name.
bool demo_mission(int size, std::map<std::string, std::vector<uint8_t>>& files, std::string& error);
