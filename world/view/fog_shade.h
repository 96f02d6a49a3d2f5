// The fog shade: the local side's sight per corner of the screen cells, built every drawn
// frame and handed to the renderer's fog map.
#pragma once
#include <cstdint>

constexpr int FOG_SHADE_ROWS = 112;
constexpr int FOG_SHADE_COLUMNS = 80;
constexpr uint8_t FOG_SHADE_SEEN = 0x80, FOG_SHADE_EDGE = 0x40, FOG_SHADE_UNSEEN = 0;

// Grid point (r, c) is the view pixel (16 (c - 8), 8 (r - 8)), as in the renderer's fog map.
extern uint8_t g_fog_shade[FOG_SHADE_ROWS][FOG_SHADE_COLUMNS];

// Builds the grid from the map's fog layer under the camera and writes the bytes that
// differ into the renderer's fog map, marking the four cells around each with 0x18.
void update_fog_shade();
