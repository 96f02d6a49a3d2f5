// Stand-in bodies of the unit services whose rules come later: the planes and the air
// wings.
#include "units/unit_services.h"

#include <cstring>

#include "engine/module/error_report.h"
#include "engine/module/memory.h"
#include "units/unit_shot_seam.h"
#include "world/descriptions/desc_collections.h"
#include "world/descriptions/plane_desc.h"
#include "world/descriptions/unit_desc.h"
#include "world/map/map_state.h"
#include "world/players/players.h"
#include "world/players/sides.h"

// The planes have no hit rules yet: an air impact shows nothing but the default answer.
int air_explosion_hit(SHOT_RECORD* shot, int default_answer) {
  return unit_shot_doubles().air_explosion_hit ? unit_shot_doubles().air_explosion_hit(shot, default_answer) : default_answer;
}

int reset_air_wings() { return 1; }
void air_wings_tick() {}
void free_air_wings() {}

WING* g_wings = nullptr;

PLANE* plane_init(PLANE* plane, PLANE_DESC* description, WING* wing, uint8_t value) {
  plane->description = description;
  plane->wing = wing;
  if (wing) {
    plane->next = wing->planes;
    wing->planes = plane;
  }
  const int32_t health = description->health;
  plane->health = uint16_t(health < 0 ? 0 : health > 65535 ? 65535 : health);
  plane->value = value;
  plane->flying = 0;
  plane->spare[0] = plane->spare[1] = 0;
  return plane;
}
