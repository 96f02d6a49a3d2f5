// The text data of the demo: key.map, the interface texts, the name lists,
// misc\misc and the description collections' list files.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The 42 action names of the key table, in table order.
extern const char* const DEMO_KEY_ACTIONS[42];

// Every text data file by game path.
bool demo_text_files(std::map<std::string, std::vector<uint8_t>>& files, std::string& error);
// The interface texts (record i is text i).
std::vector<std::string> demo_interface_texts();
