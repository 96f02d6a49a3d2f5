// What the engineer truck's files share: its description, the serving steps and the
// search for units to serve, the worker figures, the build times and the crossings.
#pragma once
#include <cstdint>

#include "units/classes/unit_classes.h"
#include "world/descriptions/units/vehicle_desc.h"

// Work kinds: which description animation pair and sound the workers show.
enum : int { GRUZ_WORK_SERVE = 0, GRUZ_WORK_EZ1 = 1, GRUZ_WORK_EZ2 = 2, GRUZ_WORK_BRIDGE = 3, GRUZ_WORK_PONTOON = 4 };
constexpr int GRUZ_KIND_PONTOON = 2;
constexpr int GRUZ_KINDS = 3;
// A crate chosen as the serve target outranks every other unit.
constexpr int64_t GRUZ_CRATE_RATING = 10000000;

inline const GRUZ_DESC* gruz_desc(const GRUZ_UNIT* truck) { return static_cast<const GRUZ_DESC*>(truck->description); }
inline bool is_crate(const UNIT* unit) { return (unit->class_bits() & CRATE_DESC_CLASS_BIT) != 0; }

// The octagonal distance of two cells: the larger difference plus half the smaller.
int32_t cell_octagonal(int x0, int y0, int x1, int y1);
// The larger of the two cell differences.
int32_t cell_chebyshev(int x0, int y0, int x1, int y1);
// A draw of the synchronised generator in 0 .. span - 1.
int gruz_sync_span(int span);
// The wanted facing that turns a side of the truck towards direction a.
int gruz_side_facing(int facing, int a);

// The serving steps on u for one tick; 1 when finished (nothing needed, given up or
// nothing given), 0 while it goes on.
int gruz_serve_steps(GRUZ_UNIT* truck, UNIT* unit);
// Who a computer player's truck may serve: units of two mission groups and of two zones
// (each pair used only when its flag is set).
struct GRUZ_SERVE_FILTER {
  bool by_group;
  int groups[2];
  bool by_zone;
  int zones[2];
};
// The search of the standing truck (filter null) and of the computer player's.
void gruz_find_serve_target(GRUZ_UNIT* truck, const GRUZ_SERVE_FILTER* filter);

// The workers: hidden, beside a served unit (no progress), animated by the serving steps,
// at an obstacle point, beside the truck at a bridge or towards a pontoon cell.
void gruz_hide_workers(GRUZ_UNIT* truck);
void gruz_workers_at_unit(GRUZ_UNIT* truck, UNIT* unit);
void gruz_animate_serving(GRUZ_UNIT* truck);
void gruz_workers_at_point(GRUZ_UNIT* truck, int32_t x, int32_t y, int work);
void gruz_workers_beside(GRUZ_UNIT* truck, int a, int work);

// A build kind's time x 256 at the truck's experience and its cost in second-counter units.
int32_t gruz_build_time(const GRUZ_UNIT* truck, int kind);
int32_t gruz_kind_cost(const GRUZ_UNIT* truck, int kind);
// The unbridged cell of the crossing through (x, y) nearest to the truck (the first
// from the crossing's lower end on ties); 0 when the cell has no crossing code or every
// cell of it is bridged.
int gruz_nearest_crossing_cell(const GRUZ_UNIT* truck, int x, int y, int32_t* out_x, int32_t* out_y);
