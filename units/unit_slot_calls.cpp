// The unit operations the world calls by unit: each goes to the unit's slot, unless a
// test has set a double for it.
#include "units/unit_draw_seam.h"
#include "units/unit_services.h"
#include "units/unit_shot_seam.h"

namespace {
// Forwards calls that take a unit to that unit's method of the same name, unless a replacement
// function is installed for the operation. Two tables of function pointers hold the replacements,
// one for drawing and picking and one for shots, and both start zeroed, so a call reaches the unit
// by default. The six draw layer functions share one replacement, which tells them apart by pass
// number. Placing a unit and putting it on the map have no replacement and go straight to the
// unit.
UNIT_DRAW_DOUBLES g_draw_doubles = {};
UNIT_SHOT_DOUBLES g_shot_doubles = {};
}  // namespace

// The whole struct is copied, so the caller's may go out of scope, and each set drops the doubles
// of the previous one.
void set_unit_draw_doubles(const UNIT_DRAW_DOUBLES* doubles) { g_draw_doubles = doubles ? *doubles : UNIT_DRAW_DOUBLES{}; }
const UNIT_DRAW_DOUBLES& unit_draw_doubles() { return g_draw_doubles; }
void set_unit_shot_doubles(const UNIT_SHOT_DOUBLES* doubles) { g_shot_doubles = doubles ? *doubles : UNIT_SHOT_DOUBLES{}; }
const UNIT_SHOT_DOUBLES& unit_shot_doubles() { return g_shot_doubles; }

void weapon_origin(UNIT* unit, int weapon, int* screen_x, int* screen_y) {
  // Returning the void call ends the function here, so the unit's own method does not run as well.
  if (g_shot_doubles.weapon_origin) return g_shot_doubles.weapon_origin(unit, weapon, screen_x, screen_y);
  unit->weapon_origin(weapon, screen_x, screen_y);
}
int hit_by_shot(UNIT* unit, SHOT_RECORD* shot, int test) {
  if (g_shot_doubles.hit_by_shot) return g_shot_doubles.hit_by_shot(unit, shot, test);
  return unit->hit_by_shot(shot, test);
}
int weapon_for_target(UNIT* unit, SHOT_RECORD* shot) {
  return g_shot_doubles.weapon_for_target ? g_shot_doubles.weapon_for_target(unit, shot) : unit->weapon_for_target(shot);
}

int is_shown(UNIT* unit) { return g_draw_doubles.is_shown ? g_draw_doubles.is_shown(unit) : unit->is_shown(); }
int is_pickable(UNIT* unit) { return g_draw_doubles.is_pickable ? g_draw_doubles.is_pickable(unit) : unit->is_pickable(); }
int is_visible_to(UNIT* unit, int player) {
  return g_draw_doubles.is_visible_to ? g_draw_doubles.is_visible_to(unit, player) : unit->is_visible_to(player);
}
int is_seen_by(UNIT* unit, int player) {
  return g_draw_doubles.is_seen_by ? g_draw_doubles.is_seen_by(unit, player) : unit->is_seen_by(player);
}
void refresh_screen_area(UNIT* unit) {
  if (g_draw_doubles.refresh_screen_area) return g_draw_doubles.refresh_screen_area(unit);
  unit->refresh_screen_area();
}
void queue_draw(UNIT* unit) {
  if (g_draw_doubles.queue_draw) return g_draw_doubles.queue_draw(unit);
  unit->queue_draw();
}

namespace {
// The double is tested once for all passes, so it must handle each of 0 to 5 itself.
void draw_layer(UNIT* unit, int pass, const DRAW_RECORD* node) {
  if (g_draw_doubles.draw_layer) return g_draw_doubles.draw_layer(unit, pass, node);
  switch (pass) {
    case 0: return unit->draw_layer_0(node);
    case 1: return unit->draw_layer_1(node);
    case 2: return unit->draw_layer_2(node);
    case 3: return unit->draw_layer_3(node);
    case 4: return unit->draw_layer_4(node);
    // Pass 5 lands here.
    default: return unit->draw_layer_5(node);
  }
}
}  // namespace

void draw_layer_0(UNIT* unit, const DRAW_RECORD* node) { draw_layer(unit, 0, node); }
void draw_layer_1(UNIT* unit, const DRAW_RECORD* node) { draw_layer(unit, 1, node); }
void draw_layer_2(UNIT* unit, const DRAW_RECORD* node) { draw_layer(unit, 2, node); }
void draw_layer_3(UNIT* unit, const DRAW_RECORD* node) { draw_layer(unit, 3, node); }
void draw_layer_4(UNIT* unit, const DRAW_RECORD* node) { draw_layer(unit, 4, node); }
void draw_layer_5(UNIT* unit, const DRAW_RECORD* node) { draw_layer(unit, 5, node); }

int place(UNIT* unit, const PLACEMENT_RECORD* record) { return unit->place(record); }
void put_on_map(UNIT* unit) { unit->put_on_map(); }
