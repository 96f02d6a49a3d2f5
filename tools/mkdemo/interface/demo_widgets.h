// The demo's picture packs of the menu widgets and the message boxes: menu.dat and
// msgb.dat.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Adds "menu.dat" (the palette, slider and scroller pictures, font and text colours)
// with the in-game menu's pictures and page layouts, "msgb.dat" (a framed background,
// fonts, palettes, the box's rectangles) and "pdrop.dat" (the player-drop panel).
bool demo_widget_files(std::map<std::string, std::vector<uint8_t>>& files, std::string& error);
