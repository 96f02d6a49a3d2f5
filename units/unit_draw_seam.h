// Test seam of the unit and air-wing operations the map view calls: a test sets the
// doubles it needs; an operation left null goes to the unit's slot (or the wings' body).
#pragma once
#include <cstdint>

struct DRAW_RECORD;
struct UNIT;

struct UNIT_DRAW_DOUBLES {
  int (*is_shown)(UNIT* unit);
  int (*is_pickable)(UNIT* unit);
  int (*is_visible_to)(UNIT* unit, int player);
  int (*is_seen_by)(UNIT* unit, int player);
  void (*refresh_screen_area)(UNIT* unit);
  void (*queue_draw)(UNIT* unit);
  void (*draw_layer)(UNIT* unit, int pass, const DRAW_RECORD* node);   // operations 125 + pass
  void (*air_wings_refresh)();
  void (*air_wings_draw_marks)();
  void (*air_wings_draw)();
  void (*minimap_plot)(int32_t x, int32_t y, uint32_t colour);   // the units' minimap dots
};
// Null restores the least answers.
void set_unit_draw_doubles(const UNIT_DRAW_DOUBLES* doubles);
const UNIT_DRAW_DOUBLES& unit_draw_doubles();
