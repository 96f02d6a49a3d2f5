// The four sides: their friend and enemy masks, the players' ally and enemy masks and
// side bits that follow from them, and the masks of the sides in the game.
#pragma once
#include <cstdint>

constexpr int SIDE_COUNT = 4;          // sides 0..3
constexpr int SIDE_NEUTRAL = 4;        // the side of the neutral record

struct SIDE_RECORD {
  uint8_t friends;    // bit k: side k is a friend
  uint8_t enemies;    // bit k: side k is an enemy
  uint8_t members;    // network play: players read into the side
};

// Sides 0..3; the fifth record (the neutral side's) is only ever cleared.
extern SIDE_RECORD g_sides[SIDE_COUNT + 1];
// Per record (13): bit j = player j.
extern uint16_t g_enemy_masks[13];
extern uint16_t g_ally_masks[13];
// Per record: 1 << side, 0 for the neutral record.
extern uint8_t g_side_bits[13];
// Sides of players 0..11 in states 1, 2 or 3 (read by the units) and in states 1 or 3
// (the human and present players; read by the land objects).
extern uint32_t g_sides_with_players;
extern uint32_t g_sides_in_play;

// Clears the five side records.
void clear_sides();
// The side records of single play: sides 0 and 2 friends, side 1 their enemy, side 3 alone.
void set_single_play_sides();
// The side records of network play: every side its own friend and the enemy of all others.
void set_network_sides();
// Every record 0..11, whatever its state, takes its masks from its side's friend and enemy
// masks; the neutral record is reset.
void compute_alliances();
// Recomputes the two side masks from the states of players 0..11.
void update_side_masks();
