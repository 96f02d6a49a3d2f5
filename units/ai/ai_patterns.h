// The shared decision patterns of the computer players' units (advance on the group point
// and its check, return to the zones, wander, the point contribution, hunting), driven by
// one parameter record per class so that every class runs them unchanged.
#pragma once
#include <cstdint>

#include "units/ai/ai_common.h"

struct AI_WAIT;
struct UNIT;

// How a pattern picks a cell of the zone pair.
enum : uint8_t { AI_PICK_OPEN, AI_PICK_OPEN_MORE, AI_PICK_PASSABLE, AI_PICK_PASSABLE_MORE };

// A class's parameters of the shared patterns.
struct AI_CLASS {
  int advance_radius;          // cells around the group point an advance aims at
  int advance_keep;            // an advance goes on while its destination is closer to the point
  uint8_t plain_order;         // the order when attack-moving is refused (74 advance, 65 move)
  uint8_t plain_action;        // the action of that order (12, 2)
  uint8_t asks_attack_move;    // 0: the plain order without asking; only the plain action moves in
  uint8_t return_pick;         // AI_PICK_* of the return to the zones
  uint8_t wander_pick;         // AI_PICK_* of the wander
  const AI_WAIT* start_wait;   // ai_start_delay
  const AI_WAIT* zone_wait;    // ai_zone_delay
  const AI_WAIT* wander_wait;  // ai_wander_delay
};
// The armour family's and the command car's parameters (the tank waits of misc\misc).
const AI_CLASS& ai_vehicle_class();

// The think fields a class keeps in its own record; start and state are null for the
// classes that neither advance nor hunt.
struct AI_DELAYS {
  uint8_t* state;          // bit 0: advancing on the group point
  uint8_t* start_delay;
  uint8_t* zone_delay;
  uint16_t* wander_delay;
};

// Everything one call of a think passes to the patterns.
struct AI_CALL {
  UNIT* unit;
  const AI_CLASS* cls;
  AI_DELAYS delays;
  AI_GROUP_VIEW view;
  int immobile;                 // the vehicle cannot move: it neither returns nor wanders
  UNIT* const* targets;         // what the unit fires at (null entries skipped)
  int target_count;
};

// The fallback order: attack-move (73) when the class asks and can_attack_move_to
// answers, otherwise the class's plain order.
void ai_send_to(const AI_CALL& call, int x, int y);
// A cell of the pair by the class's picker; 0 none.
int ai_pick_zone_cell(const AI_CALL& call, uint8_t pick, ZONE_PAIR zones, int* x, int* y);

// Phase 3: the advance on the group point.
void ai_advance(const AI_CALL& call);
// Phase 4: the advance check; in_place: in the zones (hunting: near the target).
void ai_advance_check(const AI_CALL& call, int in_place);
// Phase 6 outside the zones: back into them while the return condition holds.
void ai_return_to_zones(const AI_CALL& call);
// Phase 7 in the zones: a random move inside them.
void ai_wander(const AI_CALL& call);
// Phase 1: the cells of what the unit fires at go into the group point (each target once
// when the list repeats it).
void ai_point_contribution(const AI_CALL& call);
// The zone-holding behaviour of one phase (armour mode 5, command car modes 2 and 4).
void ai_hold_zones(const AI_CALL& call, int phase);
// The hunting behaviour of one phase (armour mode 6, command car mode 3): the target check,
// without a target the zone holding and the pick, with one the advance, the approach and
// the hunting wander.
void ai_hunt(const AI_CALL& call, int phase);
