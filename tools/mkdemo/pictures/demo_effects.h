// The demo's animations, shots and explosions: the three collections' list files and
// descriptions, the .ani files of formats 0 to 4 and their colour tables.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

bool demo_effect_files(std::map<std::string, std::vector<uint8_t>>& files, std::string& error);
