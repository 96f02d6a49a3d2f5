// Stand-in until the explosions are built: nothing goes off; the call is traced.
#include "world/effects/explode.h"

EXPLODE_TRACE g_explode_trace = {};

void explode_at(DESC* explosion, int32_t x, int32_t y, int32_t height, int32_t group, int32_t owner) {
  g_explode_trace = EXPLODE_TRACE{g_explode_trace.calls + 1, explosion, x, y, height, group, owner};
}
