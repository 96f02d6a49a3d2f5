// Fences: what breaks a fence object outside its own kind's operations.
#pragma once

struct MAP_OBJECT_RECORD;

// Breaks the fence object of cell (x, y): a post frees the cell and breaks the pieces
// leading to it; a piece is gone. Fence type 3 or a shape past the post is left alone.
void break_fence(int x, int y, MAP_OBJECT_RECORD* record);
