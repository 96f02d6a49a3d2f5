// The demo's picture packs of the menu widgets and the message boxes: menu.dat and
// msgb.dat.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Adds "menu.dat" (the palette, slider and scroller pictures, font and text colours)
// and "msgb.dat" (a framed background, fonts, palettes, the box's rectangles).
bool demo_widget_files(std::map<std::string, std::vector<uint8_t>>& files, std::string& error);
