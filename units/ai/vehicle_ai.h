// The think routines (slot 138) of the computer players' vehicles: the armour family's,
// and the command car's, van's, engineer truck's and rocket truck's as functions over a
// truck-family unit with the think fields its class keeps.
#pragma once
#include <cstdint>

struct ARMOUR_UNIT;
struct TRUCK_UNIT;
struct UNIT;

// The think fields of the truck classes, in their records' order.
struct JEEP_AI {
  uint8_t ai_state;          // bit 0: advancing on the group point
  uint8_t ai_start_delay;
  uint8_t ai_zone_delay;
  uint16_t ai_wander_delay;
};
struct FURG_AI {
  uint8_t ai_zone_delay;
  uint8_t ai_scan_delay;     // cycles until the next gun search
  uint16_t ai_wander_delay;
};
struct GRUZ_AI {
  uint8_t ai_scan_delay;     // cycles until the next serve decision
  uint8_t ai_zone_delay;
  uint16_t ai_wander_delay;
};
struct KATYA_AI {
  uint16_t ai_fire_delay;    // cycles until the next salvo decision
  uint8_t ai_zone_delay;
  uint16_t ai_wander_delay;
};

// The values each class's place gives them: the command car draws like the armour (zone
// and wander waits divided by 4), van and engineer truck start at 0, the rocket truck
// draws each as a random 0 .. 63.
void jeep_ai_place(JEEP_AI* ai);
void furg_ai_place(FURG_AI* ai);
void gruz_ai_place(GRUZ_AI* ai);
void katya_ai_place(KATYA_AI* ai);

// The armour family's think: modes 5 (hold the zones) and 6 (hunt), then the reaction to
// a hit.
void armour_ai_think(ARMOUR_UNIT* unit, int phase);
// The command car's: a claimed car stops unless standing, picking up or towing; modes 2,
// 3 and 4; the reaction to a hit. targets: what its places fire at (null entries skipped).
void jeep_ai_think(TRUCK_UNIT* car, JEEP_AI* ai, UNIT* const* targets, int target_count, int phase);
// The van's: a towing van under fire drops its gun; mode 7 fetches guns that wait for a
// tractor (or escorts), mode 8 holds the zones; the reaction to a hit. towed_gun: the gun
// it tows, null none.
void furg_ai_think(TRUCK_UNIT* van, FURG_AI* ai, UNIT* towed_gun, int phase);
// The engineer truck's: holds its fire; mode 9 serves units, repairs bridges and builds
// pontoons in its work zone; the reaction to a hit.
void gruz_ai_think(TRUCK_UNIT* truck, GRUZ_AI* ai, int phase);
// The rocket truck's: mode 10 returns to the zones, wanders and decides its salvos.
void katya_ai_think(TRUCK_UNIT* truck, KATYA_AI* ai, int phase);
// The salvo decision's choice: 1 and the aim point (map pixels) of the best-rated 8 x 8
// block the truck may fire at, 0 when none beats ai_katyaminfireunits.
int katya_choose_salvo_point(TRUCK_UNIT* truck, int32_t* x, int32_t* y);
