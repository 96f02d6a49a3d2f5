// Fills the drawing slots of the operation table.
#include "renderer/draw_ops.h"

void draw_ops_fill(DRAW_OPERATIONS*) {}
