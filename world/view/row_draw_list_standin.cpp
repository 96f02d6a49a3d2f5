// Stand-in for the row draw list until the map view is built: no node pool, so nothing
// is queued; a test may watch the calls through the recorder seam.
#include "world/view/row_draw_list.h"
#include "world/view/row_draw_list_seam.h"

namespace {
DRAW_NODE_RECORDER g_recorder = nullptr;
}

void set_draw_node_recorder(DRAW_NODE_RECORDER recorder) { g_recorder = recorder; }

DRAW_RECORD* add_draw_node(const DRAW_RECORD* record, uint16_t pass_bits) {
  return g_recorder ? g_recorder(record, pass_bits) : nullptr;
}
