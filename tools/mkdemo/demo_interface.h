// The demo's interface data: the stand-in bottom panel's records of the interface
// pack, misc\interface, misc\mouse and the cursor animations.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Fills record 0 (the panel's rectangle table) and 17 to 19 (its button pictures).
bool demo_interface_records(std::vector<std::vector<uint8_t>>& pack, std::string& error);
// misc\interface, misc\mouse, the cursor animations (.ani, .col, their descriptions)
// and their lines appended to the animat list.
bool demo_interface_files(std::map<std::string, std::vector<uint8_t>>& files, std::string& error);
