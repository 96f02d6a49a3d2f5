// Pontoons that engineer units lay on crossing-site cells.
#pragma once

// Lays a pontoon of the cell's crossing group at cell (x, y): the cell becomes passable
// and bridged. 1 when laid; 0 for a cell without a crossing code (no generator step) or a
// full record pool.
int build_pontoon_at(int x, int y);
