// States and draws of the synchronised and local random generators.
#include "engine/maths/random.h"

#include "platform/system/clock.h"

namespace {

// Holds one state per generator; each draw replaces the state before taking its value, so the seed
// itself is never drawn.
uint32_t g_sync_state = 0;
uint32_t g_local_state = 0;

// From state 0 the step gives 12345, whose bits 16 to 30 are zero, so random_sync returns 0.
uint32_t step(uint32_t& state) {
  state = random_next_state(state);
  return state;
}

}  // namespace

int random_seed(uint32_t seed) {
  g_sync_state = seed;
  const uint32_t first = plat_time_ms();
  const uint32_t second = plat_time_ms();
  g_local_state = first * second;
  return 1;
}

uint32_t random_sync_step() { return step(g_sync_state); }
int random_sync() { return random_value_of(step(g_sync_state)); }

uint32_t random_local_step() { return step(g_local_state); }
int random_local() { return random_value_of(step(g_local_state)); }

uint32_t random_sync_state() { return g_sync_state; }
uint32_t random_local_state() { return g_local_state; }

// Restores both states without stepping, so the next draws continue the saved sequences.
void random_set_states(uint32_t sync_state, uint32_t local_state) {
  g_sync_state = sync_state;
  g_local_state = local_state;
}
