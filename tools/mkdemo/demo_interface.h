// The demo's interface data: the bottom panel's records of the interface pack and its
// texts, misc\interface, misc\mouse and the cursor animations.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The bottom panel's picture: its size and the palette index of its plain background
// (between the controls, right of the minimap's well).
constexpr int DEMO_PANEL_W = 800, DEMO_PANEL_H = 96;
constexpr uint8_t DEMO_PANEL_FILL = 80 + 5;

// Fills record 0 (the panel's rectangle table), 1 (its background), 2 and 3 (its
// decorations) and 17 to 84 (its button pictures).
bool demo_interface_records(std::vector<std::vector<uint8_t>>& pack, std::string& error);
// Interface texts 2 to 32: the panel's hints (26 to 29 take three numbers).
void demo_panel_texts(std::vector<std::string>& texts);
// misc\interface, misc\mouse, the cursor animations (.ani, .col, their descriptions)
// and their lines appended to the animat list.
bool demo_interface_files(std::map<std::string, std::vector<uint8_t>>& files, std::string& error);
