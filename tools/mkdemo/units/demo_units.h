// The demo's unit and plane types: the units and avia collections with one description
// of each unit keyword and one plane, and their graphics, hot points and colour tables.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

bool demo_unit_files(std::map<std::string, std::vector<uint8_t>>& files, std::string& error);
