// What the bridges and houses give the building-layer queries: their site tables.
#pragma once
#include <cstdint>

struct SHOT_RECORD;
struct UNIT;

constexpr int BRIDGE_SITES = 32;
constexpr int HOUSE_SITES = 200;
// The owner of a bridge site's view sprites: this base plus the site.
constexpr uint32_t BRIDGE_SPRITE_OWNER = 0x33334444u;

struct BRIDGE_SITE {
  int16_t x, y;
  int16_t hp;
  uint8_t state, seen_state;
  int8_t kind;   // -1 ends the entries in use
  uint32_t last_reaction;
};
struct HOUSE_SITE {
  UNIT* unit;        // null until placed or when its creation failed
  uint16_t record;   // map object index; MAP_NO_RECORD marks a free entry
  int16_t x, y;
  uint32_t kind;
  uint8_t state, seen_state;
  uint32_t last_reaction;
};
// The site records as the savegame keeps them; null for a site outside the table.
BRIDGE_SITE* bridge_site_record(int site);
HOUSE_SITE* house_site_record(int site);

// Whether a site of the table holds a bridge or a house.
int bridge_site_used(int site);
int house_site_used(int site);
// A shot's impact on the site: the boom type it shows.
int bridge_impact(int site, SHOT_RECORD* shot);
int house_impact(int site, SHOT_RECORD* shot);
// The sides of the mask see the site's cell (x, y).
void bridge_seen(int site, int x, int y, uint32_t sides);
void house_seen(int site, int x, int y, uint32_t sides);
// Engineers: whether the bridge needs repair, and one repair step.
int bridge_needs_repair(int site);
int bridge_repair_step(int site);
// The bridge's hit points and damage state for the world hash; 0 for a site not in use.
int bridge_site_state(int site, int32_t* hp, int32_t* state);
// 1 when the bridge is in its destroyed state; 1 when the house has no unit or it is dead.
int bridge_destroyed(int site);
int house_destroyed(int site);
// The house's unit (the site's game object); null for none or a site outside the table.
UNIT* house_site_unit(int site);
// Loading step 19: the bridges, then the houses, stamp their cells.
void place_bridges();
void place_houses();
// The map view's terrain pass: the view sprites of every bridge again.
void draw_bridges();
