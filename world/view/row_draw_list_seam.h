// Test seam of the stand-in draw list: a test that wants to watch the nodes queued sets a
// recorder; the stand-in hands every add_draw_node to it.
#pragma once
#include <cstdint>

struct DRAW_RECORD;

typedef DRAW_RECORD* (*DRAW_NODE_RECORDER)(const DRAW_RECORD* record, uint16_t pass_bits);
// Null (the default) makes add_draw_node answer null, as with no node pool.
void set_draw_node_recorder(DRAW_NODE_RECORDER recorder);
