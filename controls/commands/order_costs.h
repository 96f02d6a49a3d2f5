// What the order executors ask a unit class when they pick the single cheapest unit of
// a group: 16777215 or more means the unit cannot take the order.
#pragma once
#include <cstdint>

struct UNIT;

constexpr int32_t ORDER_COST_NONE = 0xFFFFFF;

// A howitzer's cost of firing at a map pixel point, always as for an appended order.
int32_t gaub_fire_cost(UNIT* howitzer, int32_t x, int32_t y);
// A rocket truck's cost of a salvo at a map pixel point; busy: the order is appended.
int32_t katya_salvo_cost(UNIT* truck, int32_t x, int32_t y, int busy);
// An engineer truck's cost of building kind 0 .. 3 at a map pixel point.
int32_t gruz_build_cost(UNIT* truck, int32_t x, int32_t y, int kind, int busy);
// An engineer truck's cost of serving or repairing the target.
int32_t gruz_serve_cost(UNIT* truck, UNIT* target, int busy);
