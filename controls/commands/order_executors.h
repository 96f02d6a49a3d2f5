// The order executors: they give a SELECTION_GROUP of units one order (clearing the
// rings unless Shift appends), lay out formations, pick the single cheapest unit, show
// target markers and highlights to the local player and play one acknowledgement. The
// command dispatch runs them with a reply, mission groups without.
#pragma once
#include <cstdint>

#include "units/unit.h"
#include "units/unit_orders.h"

// The units are chained through collection_link; linking prepends.
struct SELECTION_GROUP {
  UNIT* first;
  UNIT* second;        // the hook-up's guns
  uint32_t modifiers;  // bit 0 Shift (append), bit 1 Alt, bit 2 Ctrl
};
extern SELECTION_GROUP g_selection_group;

enum : uint32_t { MOD_SHIFT = 1, MOD_ALT = 2, MOD_CTRL = 4 };

// Target markers: 0 moves, turns and building; 1 attacks on points.
enum : int { MARKER_NONE = -1, MARKER_MOVE = 0, MARKER_ATTACK = 1 };

void group_reset(SELECTION_GROUP* group, uint32_t modifiers);
void group_link(SELECTION_GROUP* group, UNIT* unit);
void group_link_second(SELECTION_GROUP* group, UNIT* unit);
int group_size(const SELECTION_GROUP* group);

// A cost routine at a point: kind is the build kind; always_append asks every unit as
// for an appended order and never clears the chosen unit's ring (the howitzer's fire).
struct POINT_COST {
  int32_t (*cost)(UNIT* unit, int32_t x, int32_t y, int32_t kind, int busy);
  int32_t kind;
  int always_append;
};
typedef int32_t (*UNIT_COST)(UNIT* unit, UNIT* target, int busy);

// The adapters of the classes' routines and operations.
extern const POINT_COST HOWITZER_FIRE_COST;
extern const POINT_COST SALVO_COST;
POINT_COST build_cost(int kind);
int32_t tow_cost_of(UNIT* unit, UNIT* target, int busy);
int32_t service_cost_of(UNIT* unit, UNIT* target, int busy);
int32_t engineer_serve_cost_of(UNIT* unit, UNIT* target, int busy);

// Every unit's orders cleared; acknowledgement 0.
void order_clear_each(SELECTION_GROUP* group, int reply);
// Each unit: the order without an argument; own units highlighted when asked.
void order_each(SELECTION_GROUP* group, int reply, uint8_t code, int highlight);
// Each unit: the order at the map pixel point, one marker of the kind (MARKER_NONE none).
// Fire and build orders are given only at points on the map.
void order_to_point(SELECTION_GROUP* group, int reply, uint8_t code, int32_t x, int32_t y, int marker, int highlight);
// The group spread around the target cell, every unit with the order at its own cell.
void order_group_move(SELECTION_GROUP* group, int reply, uint8_t code, int32_t cell_x, int32_t cell_y, int marker,
                      int highlight);
// The same; units of soldier kinds take soldier_code.
void order_group_move_soldiers(SELECTION_GROUP* group, int reply, uint8_t code, uint8_t soldier_code, int32_t cell_x,
                               int32_t cell_y, int marker, int highlight);
// Each unit: the order with the target; the target highlighted for the local player.
void order_on_unit(SELECTION_GROUP* group, int reply, UNIT* target, uint8_t code);
// The single cheapest unit takes the order; the group becomes that unit alone.
void order_cheapest_at_point(SELECTION_GROUP* group, int reply, int32_t x, int32_t y, const POINT_COST& cost,
                             uint8_t code);
void order_cheapest_on_unit(SELECTION_GROUP* group, int reply, UNIT* target, UNIT_COST cost, uint8_t code);
// One acknowledgement of the group, on the machine of the player it belongs to.
void order_play_reply(const SELECTION_GROUP* group, uint8_t code);

// The target marker of a kind at a map pixel point; the highlight countdown of a unit.
void show_order_marker(int kind, int32_t x, int32_t y);
void highlight_unit(UNIT* unit);
