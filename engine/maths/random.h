// The two linear congruential generators: synchronised (game state) and local (looks and sounds).
#pragma once
#include <cstdint>

// Both generators step state := state * 1103515245 + 12345 (mod 2^32) and draw bits 16 to 30
// of the new state. Only the synchronised one may influence the simulation: every machine
// of a network game advances it identically. The local one serves sound, music and visual
// variety and differs per machine. Only the game thread uses them; they are not guarded.

constexpr uint32_t RANDOM_MULTIPLIER = 1103515245u;
constexpr uint32_t RANDOM_INCREMENT = 12345u;

// The state that follows state.
constexpr uint32_t random_next_state(uint32_t state) { return state * RANDOM_MULTIPLIER + RANDOM_INCREMENT; }
// The 15-bit value (0 .. 32767) that a state gives: bits 16 to 30.
constexpr int random_value_of(uint32_t state) { return static_cast<int>((state >> 16) & 0x7FFF); }

// Seeds the synchronised generator with seed (the same on every machine) and the local one
// with the product of two readings of the multimedia clock. Returns 1.
int random_seed(uint32_t seed);

// Synchronised generator: one step, answering the new state (callers that take other bits
// than 16 to 30 use this), or its 15-bit value. Callers narrow a value themselves, by a
// mask or a remainder as each rule says.
uint32_t random_sync_step();
int random_sync();

// Local generator: the same two draws.
uint32_t random_local_step();
int random_local();

// The states as save games write and read them.
uint32_t random_sync_state();
uint32_t random_local_state();
void random_set_states(uint32_t sync_state, uint32_t local_state);
