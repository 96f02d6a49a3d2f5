// A stand-in renderer library: its display operations only log their calls.
#include "common/module_protocol.h"
#include "renderer/draw_interface.h"
#include "tests/modules/test_log.h"

namespace {

DRAW_INTERFACE g_draw;

int open_display(plat_hwnd window, int exclusive) {
  test_log("%s open exclusive=%d window=%d", FAKEZRD_NAME, exclusive, window ? 1 : 0);
  // An unset or empty variable gives 1; text that does not start with a number gives 0, through
  // atoi.
  return test_env_int("FAKEZRD_OPEN_RESULT", 1);
}

void close_display() { test_log("%s close", FAKEZRD_NAME); }

void drop_display() { test_log("%s drop", FAKEZRD_NAME); }

}  // namespace

MODULE_EXPORT DRAW_INTERFACE* ZRDraw_Init() {
  test_log("%s init", FAKEZRD_NAME);
  // Every init resets the same static table, so members not set below return to their defaults,
  // and pointers from earlier inits see the change too.
  g_draw = DRAW_INTERFACE{};
  g_draw.width = FAKEZRD_WIDTH;
  g_draw.op.open_display = open_display;
  g_draw.op.close_display = close_display;
  g_draw.op.drop_display = drop_display;
  return &g_draw;
}
