// The map view: terrain and static pictures painted into the background where the screen
// grid asks for it, what moves drawn over it every drawn frame.
#pragma once
#include <cstdint>

// One drawn frame of the field: the camera, the terrain pass, the object pass; stores the
// game tick as the field's last drawn tick.
void draw_map_view();
// Repaints the background in the cells marked 0x01 (merging the pending sprites first).
void draw_terrain_pass();
// Fog shade, collect, restores, the six passes, the crossing sites and the band.
void draw_object_pass();
// The field window's redraw: the whole view marked 0x01.
void field_redraw();

// One cell of the terrain walks (absolute screen position of its top corner): the lit
// tile of an interior cell, the blank tile at height 0 for any other position.
int draw_cell_terrain(int cell_x, int cell_y, int screen_x, int screen_y);
int draw_border_terrain(int cell_x, int cell_y, int screen_x, int screen_y);
