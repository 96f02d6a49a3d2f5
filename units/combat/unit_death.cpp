// Death and decay: the common death (explosion, sound, crew survivors, the wreck's
// counter), the survivors' placement and the wreck's decay.
#include <cstdlib>

#include "engine/maths/random.h"
#include "engine/maths/math.h"
#include "engine/sound/sound_channels.h"
#include "game/game_state.h"
#include "units/combat/combat.h"
#include "units/combat/unit_alerts.h"
#include "units/unit_orders.h"
#include "units/unit_services.h"
#include "units/unit_table.h"
#include "world/effects/explosions.h"
#include "world/map/map_state.h"
#include "world/map/zones.h"

namespace {

// Turns a killed unit into a wreck, lets crew climb out and removes the wreck after a random
// decay. on_killed sets UF_DEAD, refills health to serve as the decay counter and reports the
// death; tick_dead then wears that counter down and deletes the unit when it runs out. Survivors
// are created by spawn_crew_survivor, which inherits owner, group and experience from the dead
// unit. The rolls here come from the synchronised generator, so adding, dropping or reordering a
// draw changes the later ones.
int sync_byte() { return int(random_sync_step() >> 16 & 0xFF); }


// Gives from half of the maximum to just under all of it. For 100 the draw 0 yields 50 and the
// draw 255 yields 49 + 50 = 99.
uint16_t share_of(int32_t maximum) {
  const int64_t v = int64_t(sync_byte()) * maximum / 512 + maximum / 2;
  return uint16_t(v < 0 ? 0 : v > 65535 ? 65535 : v);
}

}  // namespace

void UNIT::on_killed(int death_flags, int killer) {
  // Stored first because unit_destroyed reads last_damage at the end.
  if (killer >= 0 && killer < UNIT_OWNER_NOBODY) last_damage = uint8_t(killer);
  flags = uint16_t((flags & ~UF_DEATH_CLEARS) | UF_DEAD);
  const int32_t x = pixel_x(), y = pixel_y();
  if (!(death_flags & DEATH_NO_EXPLOSION) && description->death_explosion)
    explode_at(description->death_explosion, x, y, 0, 0, killer);
  const SOUND_REF& sound = description->death_sound;
  if (!(death_flags & DEATH_NO_SOUND) && sound.scheme && (sound.flag || (team_sight & g_game.local_side_bit)))
    unit_sound_at(sound, x, y);
  if (!(death_flags & DEATH_NO_CREW) && description->crew_unit) {
    const int32_t chance = experience_scaled(description->crew_experience, experience);
    // The chance is on a scale of 256: 0 or less lets nobody out, 256 or more lets out the full
    // crew.
    if (sync_byte() < chance) {
      for (int32_t i = 0; i < description->crew_number; ++i) {
        spawn_crew_survivor(this, description->crew_unit);
        // A failed roll skips one further place. With crew_number 4, failing each time spawns 2
        // and passing each time spawns 4.
        if (sync_byte() >= chance) ++i;
      }
    }
  }
  const int32_t h = description->health;
  // From here on health no longer means life but the wreck's remaining decay.
  health = int16_t(h > 32767 ? 32767 : h < 0 ? 0 : h);
  unit_destroyed(this);
}

int spawn_crew_survivor(UNIT* unit, UNIT_DESC* survivor) {
  if (unit->owner >= UNIT_OWNER_NOBODY || !survivor || !(survivor->flags & SOLDIER_DESC_CLASS_BIT)) return 0;
  const int32_t px = unit->pixel_x(), py = unit->pixel_y();
  // Searches 4 by 4 quarter cells of 16 pixels around the wreck for the free one whose centre is
  // nearest. Quarter (7, 4) belongs to cell (3, 2) and has the bit 1 << 1 = 2.
  const int32_t qx0 = (px >> 4) - 1, qy0 = (py >> 4) - 1;
  int32_t best = INT32_MAX, bx = 0, by = 0;
  for (int32_t qy = qy0; qy < qy0 + 4; ++qy) {
    for (int32_t qx = qx0; qx < qx0 + 4; ++qx) {
      const int cx = qx >> 1, cy = qy >> 1;
      if (!map_cell_interior(cx, cy) || !cell_free_for(cx, cy, 1 << ((qx & 1) + 2 * (qy & 1)))) continue;
      const int32_t d = math_octagonal(qx * 16 + 8 - px, qy * 16 + 8 - py);
      if (d < best) best = d, bx = qx * 16 + 8, by = qy * 16 + 8;
    }
  }
  if (best == INT32_MAX) return 0;
  UNIT* soldier = create_unit(survivor, unit->owner);
  if (!soldier) return 0;
  PLACEMENT_RECORD record = {};
  record.group = unit->mis_group;
  record.return_count = 0;
  record.health = share_of(survivor->health);
  record.ammunition[0] = share_of(survivor->ammo1);
  record.ammunition[1] = share_of(survivor->ammo2);
  record.experience = unit->experience;
  record.x = bx;
  record.y = by;
  record.direction = 0;
  if (record.health < 1) record.health = 1;
  soldier->place(&record);
  soldier->last_damage = unit->last_damage;
  soldier->last_hit_tick = unit->last_hit_tick;
  soldier->ai_target = unit->ai_target;
  soldier->put_on_map();
  // Preset to the soldier's own cell, so the order has a valid goal even if the pick leaves them
  // alone.
  int x = soldier->cell_x, y = soldier->cell_y;
  pick_cell_near(soldier->cell_x, soldier->cell_y, 2, 0, &x, &y);
  unit_push_order_xy(&soldier->orders, ORDER_ADVANCE, int16_t(x), int16_t(y));
  return 0;
}

void UNIT::tick_dead() {
  // Two draws must both come up 1, so a point is lost in about one call of four and a counter of
  // 100 lasts roughly 400 calls.
  if (random_sync_step() >> 16 & 1) health = int16_t(health - int(random_sync_step() >> 16 & 1));
  if (health < 1) delete_unit(this);
}
