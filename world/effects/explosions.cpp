// Setting off an explosion: crater, sound, animations, then the fragments from the
// synchronised generator in a fixed order.
#include "world/effects/explosions.h"

#include "engine/maths/math.h"
#include "engine/maths/random.h"
#include "engine/sound/sound_channels.h"
#include "game/game_state.h"
#include "world/descriptions/expl_desc.h"
#include "world/descriptions/shot_desc.h"
#include "world/effects/effect_pools.h"
#include "world/effects/effects.h"
#include "world/land/kinds/craters.h"
#include "world/map/map_state.h"

namespace {

// Turns one explosion description into its effects on the map, dropping it entirely near the edge.
// The crater comes first, then a sound that may depend on what the local side sees, then the
// animations, and last the fragments. Animation variants come from the local generator, while
// fragments draw from the synchronised one, so the order and number of those draws must not depend
// on anything local. Fragments become waiting shot records, which the shot pool launches on later
// ticks.
constexpr int EDGE = 56;   // explosions this close to the map's edge are dropped
EXPLOSION_STEP_DOUBLES g_step_doubles = {};

// minimum + (15 bits of a synchronised draw x range >> 15).
int64_t drawn(const EXPL_SPAN& span) { return span.minimum + ((int64_t(random_sync()) * span.range) >> 15); }

// Each fragment draws angle, reach and delay in that order before it asks for a record. Reordering
// these lines would change every later synchronised result.
void throw_fragments(EXPL_DESC* e, int x, int y, int owner) {
  // The byte runs from 0 to 255, so a chance of 127 lets half of the values through and 255 lets
  // all through.
  if (int((random_sync_step() >> 16) & 0xFF) > e->fragment_chance) return;
  // The upper end is exclusive: minimum 2 and range 3 give 2 to 4, and a draw of 16384 gives 3.
  const int64_t count = drawn(e->fragment_count);
  for (int64_t n = 0; n < count; ++n) {
    // A 15-bit draw spans one full turn, with 16384 at half a turn.
    const double angle = random_sync() * MATH_PI / 16384;
    const int64_t reach = drawn(e->fragment_reach);
    const int64_t wait = drawn(e->fragment_delay);
    // The wait counter is a byte.
    SHOT_RECORD* r = e->fragment_shot->take_record(int(wait < 0 ? 0 : wait > 255 ? 255 : wait));
    // Goes on instead of stopping, so the remaining fragments still make their draws when no
    // record is free.
    if (!r) continue;
    r->start_x = uint16_t(x);
    r->start_y = uint16_t(y);
    r->damage = uint16_t(e->fragment_damage);
    // Not 0, because the launch drops a record whose shooter is 0. This marker sends it to
    // launch_unowned instead.
    r->shooter = SHOT_NO_SHOOTER;
    r->target = 0;
    r->target_x = uint16_t(x + int64_t(math_sin(angle) * double(reach)));
    r->target_y = uint16_t(y + int64_t(math_cos(angle) * double(reach)));
    r->step = 0;
    // With the base flight step, a single step means the fragment hits on its first flying tick.
    r->steps = 1;
    r->direction = 0;
    r->owner = uint8_t(owner);
    r->spare = 0;
  }
}

}  // namespace

void set_explosion_step_doubles(const EXPLOSION_STEP_DOUBLES* doubles) {
  g_step_doubles = doubles ? *doubles : EXPLOSION_STEP_DOUBLES{};
}

void explode_at(EXPL_DESC* e, int x, int y, int height, int group, int owner) {
  if (!e) return;
  // On a map 100 cells wide, x from 56 to 3144 passes. This also keeps the cell lookup below on
  // the map.
  if (x < EDGE || y < EDGE || x > g_map.width * 32 - EDGE || y > g_map.height * 32 - EDGE) return;
  if (e->crater_group != -1) (g_step_doubles.crater ? g_step_doubles.crater : add_crater)(x, y, e->crater_group);
  const int cell = map_cell_index(x >> 5, y >> 5);
  // A set flag plays the sound even where the local side does not see the cell.
  if (e->sound.scheme && (e->sound.flag || (g_map.fog[cell] & g_game.local_side_bit & 0x0F))) {
    if (g_step_doubles.sound) g_step_doubles.sound(e->sound.scheme, x, y, e->sound.volume, e->sound.repeat_ms);
    else sound_play_at(e->sound.scheme, x, y, e->sound.volume, e->sound.repeat_ms);
  }
  for (int32_t i = 0; i < e->animation_count; ++i) {
    const ANIM_REF& ref = e->animations[i];
    if (!ref.animation || ref.animation->file_count <= 0) continue;
    // With 4 files, a draw of 20000 picks variant 2.
    const int variant = (random_local() * ref.animation->file_count) >> 15;
    spawn_effect(ref.animation, x + ref.x, y + ref.y, height + ref.height, variant, group, ref.id, ref.always);
  }
  if (e->fragment_shot) throw_fragments(e, x, y, owner);
}
