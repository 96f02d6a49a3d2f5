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
// The minimap's top corner (cell (0, 0)) in the panel: rectangle 10's x; the diamond is
// centred vertically in the panel.
constexpr int DEMO_MINIMAP_X = 104;
// The hint line: its size and its right edge on the screen, over the panel's plain strip
// right of the order grid.
constexpr int DEMO_HINT_W = 224, DEMO_HINT_H = 32, DEMO_HINT_RIGHT = 799;

// Fills record 0 (the panel's rectangle table), 1 (its background), 2 and 3 (its
// decorations), 4 to 10 (the hint line's rectangle table, background, rim and bar frames),
// 13 (the units' group digits) and 17 to 84 (its button pictures).
bool demo_interface_records(std::vector<std::vector<uint8_t>>& pack, std::string& error);
// Interface texts 2 to 32: the panel's hints (26 to 29 take three numbers).
void demo_panel_texts(std::vector<std::string>& texts);
// The user palette: the game colours with the units' overlay colours at entries 1 to 8
// (bar background, health good, middling, bad, ammunition, allied, enemy, experience),
// the group digit's colour at 63 and the players' colours from 64.
std::vector<uint16_t> demo_user_colours(const std::vector<uint16_t>& game);
// The players' colours the demo's user palette holds at 64 + player.
uint16_t demo_player_colour(int player);
// misc\interface, misc\mouse, the cursor animations (.ani, .col, their descriptions)
// and their lines appended to the animat list.
bool demo_interface_files(std::map<std::string, std::vector<uint8_t>>& files, std::string& error);
