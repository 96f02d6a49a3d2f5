// Stand-in bodies of the unit operations whose rules come later (sight, damage and
// death): the least that keeps units seen, hurt and killed.
#include "units/unit.h"

#include "units/unit_services.h"
#include "units/unit_table.h"
#include "world/descriptions/unit_desc.h"
#include "world/map/map_state.h"
#include "world/players/players.h"
#include "world/players/sight.h"

// Gives units their basic sight, health and death. A living unit marks a sight circle for its
// owner's side, and visibility is read back from the low four fog bits of its cell. Damage that
// brings health to 0 goes through kill_unit, which calls back into on_killed.
void UNIT::update_sight() {
  if ((flags & UF_DEAD) || owner >= UNIT_OWNER_NOBODY) return;
  const int side = g_players[owner].side;
  if (side < 0 || side > 3) return;
  mark_sight_circle(cell_x, cell_y, sight_range(), side);
}

void UNIT::update_visibility() {
  team_sight = map_cell_on_map(cell_x, cell_y) ? uint8_t(g_map.fog[map_cell_index(cell_x, cell_y)] & 0x0F) : 0;
}

int UNIT::change_health(int32_t amount, int death_flags, int player) {
  const int32_t max_health = description->health;
  if (amount > 0) {
    const int32_t h = health + amount;
    // Healing stops at the maximum but never lowers health already above it: with maximum 100, 95
    // plus 10 gives 100, while 120 plus 10 stays 120.
    health = int16_t(h > max_health ? (max_health > health ? max_health : health) : h);
    return 0;
  }
  if (player >= 0 && player <= 12) last_damage = uint8_t(player);
  const int32_t h = health + amount;
  health = int16_t(h < 0 ? 0 : h);
  if (health == 0) kill_unit(this, death_flags, player);
  return 0;
}

void UNIT::on_killed(int, int) {
  flags = uint16_t((flags & ~UF_DEATH_CLEARS) | UF_DEAD);
  const int32_t h = description->health;
  health = int16_t(h > 32767 ? 32767 : h);
}

void UNIT::tick_dead() {}
