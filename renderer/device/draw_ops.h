// What the renderer's source files share: the one static record and its layers,
// and the filling of the drawing slots of the operation table.
#pragma once
#include "renderer/draw_interface.h"
#include "renderer/build_constants.h"

// The library's one record; its layer pointers point into g_layers.
extern DRAW_INTERFACE g_draw;
// The three layer buffers, one after the other: frame, background, depth.
extern uint8_t g_layers[3 * LAYER_BYTES];

// Fills every drawing slot (everything but the device operations).
void draw_ops_fill(DRAW_OPERATIONS* op);
