// Speech: the sound records by rank, speaking with cool-downs and the cool-downs pushed
// to the units around the speaker.
#include <cassert>

#include "engine/maths/random.h"
#include "engine/sound/sound_channels.h"
#include "game/game_state.h"
#include "units/combat/combat.h"
#include "units/combat/unit_alerts.h"
#include "units/unit_table.h"
#include "world/map/map_state.h"

namespace {
// Chooses a unit's sounds by rank and keeps neighbours from repeating the same speech. say sends
// numbers from SPEECH_ALERT on to the player's alert; lower ones must find their cool-down
// expired, then play the record for the rank and go through delay_sound_near, which raises the
// cool-down on the cells around. The cool-downs are absolute game ticks, not counters.
constexpr int SPEECH_ALERT = 128;   // from 128: the owner's under-attack alert
constexpr int SPEECH_NEAR = 12;     // cells around the speaker whose cool-downs follow

int clamp_rank(int rank) { return rank < 0 ? 0 : rank > 3 ? 3 : rank; }
}  // namespace

// When set, it replaces playing entirely and is also called for sounds without a scheme.
void (*g_unit_sound_seam)(const SOUND_REF* sound, int x, int y) = nullptr;

void unit_sound_at(const SOUND_REF& sound, int x, int y) {
  if (g_unit_sound_seam) return g_unit_sound_seam(&sound, x, y);
  if (sound.scheme) sound_play_at(sound.scheme, x, y, sound.volume, sound.repeat_ms);
}

const void* UNIT::select_sound(int rank) { return &description->sounds.select[clamp_rank(rank)]; }
const void* UNIT::ack_sound(int rank, int order) {
  // Masking the sign bit keeps the remainder, and so the index, from going negative.
  return &description->sounds.ack[clamp_rank(rank)][(order & 0x7FFFFFFF) % ORDER_SOUNDS];
}

void UNIT::say(int n, const EVENT_SOUND* table) {
  if (n >= SPEECH_ALERT) {
    if (owner == g_game.local_player) alert_units_attacked(n, cell_x, cell_y);
    return;
  }
  assert(n >= 0 && n < EVENT_SOUNDS && "speech number past the cool-downs");
  // Repeats the assertion for builds without it, and also ends the call when there is no table.
  if (n < 0 || n >= EVENT_SOUNDS || !table) return;
  uint32_t& cooldown = sound_cooldowns[n];
  // An attempt that comes too early takes 0 to 3 ticks off, so frequent attempts shorten the wait.
  if (g_game.game_tick <= cooldown) {
    // At most its value: a cool-down wrapped below 0 would silence the speech for good.
    const uint32_t lower = random_sync_step() >> 16 & 3;
    cooldown -= lower < cooldown ? lower : cooldown;
    return;
  }
  // The table holds one row of EVENT_SOUNDS records per rank; rank 2 starts at 2 * EVENT_SOUNDS.
  const EVENT_SOUND& record = table[n + EVENT_SOUNDS * unit_rank(this)];
  if (record.sound.scheme) {
    const int x = pixel_x() >> 5, y = pixel_y() >> 5;
    const bool seen = map_cell_on_map(x, y) && (g_map.fog[map_cell_index(x, y)] & g_game.local_side_bit);
    if (record.sound.flag || seen)
      unit_sound_at(record.sound, pixel_x(), pixel_y());
  }
  // Outside the visibility test on purpose of order: the synchronised draw inside must not depend
  // on what the local player sees.
  delay_sound_near(this, n, uint32_t(record.value));
}

void UNIT::say_default(int n) { say(n, &description->sounds.events[0][0]); }

void delay_sound_near(UNIT* unit, int n, uint32_t delay) {
  if (n < 0 || n >= EVENT_SOUNDS) return;
  // At tick 1000 with delay 100, a draw of 16384 adds 25, and the cool-down runs until 1125.
  const uint64_t t = uint64_t(g_game.game_tick) + ((uint64_t(random_sync()) * delay) >> 16);
  const uint64_t until64 = t + delay;
  const uint32_t until = until64 > UINT32_MAX ? UINT32_MAX : uint32_t(until64);
  const int x0 = unit->cell_x - SPEECH_NEAR < MAP_BORDER_RINGS ? MAP_BORDER_RINGS : unit->cell_x - SPEECH_NEAR;
  const int y0 = unit->cell_y - SPEECH_NEAR < MAP_BORDER_RINGS ? MAP_BORDER_RINGS : unit->cell_y - SPEECH_NEAR;
  const int x1 = unit->cell_x + SPEECH_NEAR > g_map.width - 5 ? g_map.width - 5 : unit->cell_x + SPEECH_NEAR;
  const int y1 = unit->cell_y + SPEECH_NEAR > g_map.height - 5 ? g_map.height - 5 : unit->cell_y + SPEECH_NEAR;
  // The speaker gets its own cool-down through this walk as well; a later one already set is left
  // alone.
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      for (UNIT* u = unit_by_id(g_map.unit_ids[map_cell_index(x, y)]); u; u = u->next_on_cell)
        if (u->sound_cooldowns[n] <= until) u->sound_cooldowns[n] = until;
}
