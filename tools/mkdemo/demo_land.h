// The land-object kinds' picture files of the demo, each picture in the coding of the
// layer its kind draws it to, in colours that tell the kinds apart.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

bool demo_land_pictures(std::map<std::string, std::vector<uint8_t>>& files, std::string& error);
