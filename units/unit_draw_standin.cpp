// Stand-ins of the unit and air-wing operations the map view calls until the units are
// built: nothing is drawn and no filter passes; tests replace them by doubles.
#include "units/unit_draw_seam.h"
#include "units/unit_services.h"

namespace {
// Forwards each unit drawing call to this one shared table of function pointers. With a null entry
// a query answers 0 and a drawing call does nothing. The six layer functions meet in one helper
// that adds their pass number, while the air-wing and minimap entries are reached through
// unit_draw_doubles.
UNIT_DRAW_DOUBLES g_draw_doubles = {};

void draw_layer(UNIT* unit, int pass, const DRAW_RECORD* node) {
  if (g_draw_doubles.draw_layer) g_draw_doubles.draw_layer(unit, pass, node);
}
}  // namespace

// The table is copied whole, so the caller's struct may go away afterwards, and an entry left null
// replaces an earlier double instead of keeping it.
void set_unit_draw_doubles(const UNIT_DRAW_DOUBLES* doubles) { g_draw_doubles = doubles ? *doubles : UNIT_DRAW_DOUBLES{}; }
// Refers to the live table, so a later set shows through a kept reference.
const UNIT_DRAW_DOUBLES& unit_draw_doubles() { return g_draw_doubles; }

int is_shown(UNIT* unit) { return g_draw_doubles.is_shown ? g_draw_doubles.is_shown(unit) : 0; }
int is_pickable(UNIT* unit) { return g_draw_doubles.is_pickable ? g_draw_doubles.is_pickable(unit) : 0; }
int is_visible_to(UNIT* unit, int player) {
  return g_draw_doubles.is_visible_to ? g_draw_doubles.is_visible_to(unit, player) : 0;
}
int is_seen_by(UNIT* unit, int player) { return g_draw_doubles.is_seen_by ? g_draw_doubles.is_seen_by(unit, player) : 0; }
void refresh_screen_area(UNIT* unit) {
  if (g_draw_doubles.refresh_screen_area) g_draw_doubles.refresh_screen_area(unit);
}
void queue_draw(UNIT* unit) {
  if (g_draw_doubles.queue_draw) g_draw_doubles.queue_draw(unit);
}
void draw_layer_0(UNIT* unit, const DRAW_RECORD* node) { draw_layer(unit, 0, node); }
void draw_layer_1(UNIT* unit, const DRAW_RECORD* node) { draw_layer(unit, 1, node); }
void draw_layer_2(UNIT* unit, const DRAW_RECORD* node) { draw_layer(unit, 2, node); }
void draw_layer_3(UNIT* unit, const DRAW_RECORD* node) { draw_layer(unit, 3, node); }
void draw_layer_4(UNIT* unit, const DRAW_RECORD* node) { draw_layer(unit, 4, node); }
void draw_layer_5(UNIT* unit, const DRAW_RECORD* node) { draw_layer(unit, 5, node); }
