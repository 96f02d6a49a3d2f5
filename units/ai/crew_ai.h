// The think routines (slot 138) of the computer players' soldiers and of what soldiers
// man: the guns, the emplacement and the house decide in the name of the group of the
// soldiers inside.
#pragma once
#include <cstdint>

#include "world/map/zones.h"

struct GAUB_UNIT;
struct GUN_UNIT;
struct GUNER_UNIT;
struct HOUSE_UNIT;
struct MACHINE_UNIT;
struct UNIT;
struct AI_WAIT;

// Host kinds of the soldier's host search.
enum : uint32_t {
  HOST_HOUSE = 0x1,
  HOST_CAR = 0x2,               // a command car that is not moving
  HOST_GUN_OWN = 0x4,           // anti-tank gun or emplacement of the soldier's group
  HOST_GUN_ANY = 0x8,
  HOST_HOWITZER_OWN = 0x10,
  HOST_HOWITZER_ANY = 0x20,
};

// How the host search filters the hosts it meets.
enum : uint8_t { HOST_FILTER_NONE, HOST_FILTER_ZONES, HOST_FILTER_TARGET };
struct HOST_FILTER {
  uint8_t kind;
  ZONE_PAIR zones;   // HOST_FILTER_ZONES: the host stands in the pair
  int limit;         // HOST_FILTER_TARGET: the host within this many cells of ai_target
};

// The soldier's think: modes 2 to 6, then the reaction to a hit.
void soldier_ai_think(GUNER_UNIT* soldier, int phase);
// The untimed search: the first host of the square within r cells that passes the filter,
// the mask (less the group's bits 7, 13, 19) and both boarding tests gets order 133 and
// AIF_CLAIMED. 1 when one was found.
int soldier_enter_host_now(GUNER_UNIT* soldier, uint32_t behaviour, const HOST_FILTER& filter, int r, uint32_t mask);
// The timed searches: the delay pattern on the field first.
int soldier_seek_host(GUNER_UNIT* soldier, uint8_t* delay, const AI_WAIT& wait, const ZONE_PAIR* zones, int r,
                      uint32_t mask, uint32_t behaviour);
int soldier_seek_host_near_target(GUNER_UNIT* soldier, uint8_t* delay, const AI_WAIT& wait, int limit, int r,
                                  uint32_t mask, uint32_t behaviour);

// The anti-tank and anti-aircraft gun's think.
void gun_ai_think(GUN_UNIT* gun, UNIT* fire_target, int phase);
// The gun outside its zones: 1 stay (waiting, or pushed back), 0 the crew gives it up.
// bits: a (abandon), b (never push), c and d (zone_pair_has_units' flags) as bit numbers.
int gun_outside_zone(GUN_UNIT* gun, ZONE_PAIR zones, uint32_t behaviour, const int bits[4]);
// A towed gun: its tractor stops or brings it into the zones.
void gun_tractor_to_zone(GUN_UNIT* gun, ZONE_PAIR zones, uint32_t behaviour, int c, int d);
// The howitzer's think and its choice of a point to shell (preferred zone -1: none); the
// unit shelled, null when nothing beat the least value.
void gaub_ai_think(GAUB_UNIT* gun, int phase);
UNIT* gaub_pick_fire_target(GAUB_UNIT* gun, int preferred_zone);
// The emplacement's think: the same on every tick.
void machine_ai_think(MACHINE_UNIT* post, int phase);
// The house's think for its garrison.
void house_ai_think(HOUSE_UNIT* house, int phase);
