// Side records and the alliance masks that follow from them.
#include "world/players/sides.h"

#include <cstring>

#include "world/players/players.h"

// Turns the friend and enemy bits of the sides into masks for each player. One of the two setters
// fills the side records, then the players' sides are loaded, and compute_alliances derives the
// masks from both, so it has to run last. update_side_masks stands apart: it reads the players'
// states and sides, and must be run again when a state changes.
SIDE_RECORD g_sides[SIDE_COUNT + 1];
uint16_t g_enemy_masks[13];
uint16_t g_ally_masks[13];
uint8_t g_side_bits[13];
uint32_t g_sides_with_players;
uint32_t g_sides_in_play;

void clear_sides() { memset(g_sides, 0, sizeof g_sides); }

void set_single_play_sides() {
  g_sides[0] = {5, 2, 0};
  g_sides[1] = {2, 5, 0};
  g_sides[2] = {5, 2, 0};
  g_sides[3] = {0, 0, 0};
}

void set_network_sides() {
  // Side 1 gets friends 2 and enemies 15 - 2 = 13.
  for (int k = 0; k < SIDE_COUNT; ++k) g_sides[k] = {(uint8_t)(1u << k), (uint8_t)(15u - (1u << k)), 0};
}

void compute_alliances() {
  for (int i = 0; i < PLAYER_COUNT; ++i) {
    PLAYER_RECORD& p = g_players[i];
    p.vehicle_mask = 0xFFFF0000u;
    p.soldier_mask = 0xF0u;
    g_ally_masks[i] = 0;
    g_enemy_masks[i] = 0;
    g_side_bits[i] = (uint8_t)((1u << (p.side & 7)) & 15u);
    // Loaded sides are 0..3; anything else has the neutral side's empty record.
    const SIDE_RECORD& side = g_sides[p.side < SIDE_COUNT ? p.side : SIDE_NEUTRAL];
    for (int j = 0; j < PLAYER_COUNT; ++j) {
      uint32_t other = 1u << (g_players[j].side & 7);
      // The friend bit is tested first and wins. A player whose side is its own friend is also its
      // own ally.
      if (side.friends & other) g_ally_masks[i] |= (uint16_t)(1u << j);
      else if (side.enemies & other) g_enemy_masks[i] |= (uint16_t)(1u << j);
    }
    for (int k = 0; k < SIDE_COUNT; ++k) {
      if (!(side.enemies & (1u << k))) continue;
      // Enemy side 1 clears bit 5 here, 0xF0 to 0xD0, and bits 20..23 below, 0xFFFF0000 to
      // 0xFF0F0000.
      p.soldier_mask &= ~(1u << (4 + k));
      p.vehicle_mask &= ~(0xFu << (16 + 4 * k));
    }
  }
  PLAYER_RECORD& neutral = g_players[PLAYER_NEUTRAL];
  neutral.name[0] = 0;
  neutral.state = PLAYER_COMPUTER;
  neutral.colour = 0xFFFF;
  neutral.nation = 0;
  neutral.side = SIDE_NEUTRAL;
  neutral.vehicle_mask = 0xFFFF0000u;
  neutral.soldier_mask = 0xF0u;
  g_side_bits[PLAYER_NEUTRAL] = 0;
}

void update_side_masks() {
  g_sides_with_players = 0;
  g_sides_in_play = 0;
  for (int i = 0; i < PLAYER_COUNT; ++i) {
    const PLAYER_RECORD& p = g_players[i];
    uint32_t bit = 1u << (p.side & 7);
    if (p.state == PLAYER_HUMAN || p.state == PLAYER_COMPUTER || p.state == PLAYER_PRESENT)
      g_sides_with_players |= bit;
    // Computer players are left out of this mask.
    if (p.state == PLAYER_HUMAN || p.state == PLAYER_PRESENT) g_sides_in_play |= bit;
  }
}
