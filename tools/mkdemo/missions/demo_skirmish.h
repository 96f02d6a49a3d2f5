// The skirmish mission: the small demo map, where the computer player's force of every
// behaviour hunts the human player's smaller one; scripts decide it.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Our force: a worn tank, a gun with its crew and riflemen round this cell of the west bank.
constexpr int DEMO_SKIRMISH_OURS_X = 8, DEMO_SKIRMISH_OURS_Y = 44;

// Every exchange file of the skirmish mission by name.
bool demo_skirmish(std::map<std::string, std::vector<uint8_t>>& files, std::string& error);
