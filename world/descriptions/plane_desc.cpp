// Plane descriptions: keys, hot points, fire speed and the planes they make.
#include "world/descriptions/plane_desc.h"

#include <cstdio>
#include <cstring>

#include "engine/files/tokenizer.h"
#include "engine/module/error_report.h"
#include "engine/module/memory.h"
#include "engine/pictures/palette.h"
#include "units/unit_services.h"
#include "world/descriptions/desc_collections.h"
#include "world/descriptions/expl_desc.h"
#include "world/descriptions/unit_desc.h"

namespace {

// Reads the keys of a plane type, settles the values that depend on one another and makes plane
// objects from the result. parse_line takes one line at a time and hands keys it does not know to
// the weapon record; finish then refuses a plane that cannot move or turn. Pictures are loaded by
// the first load_plane and shared by later planes of the same description until free_resources
// drops them.
constexpr const char* TAG = "ZR_AVIA_DESC";

// The field is written only after a successful search, so a refused line leaves the earlier
// explosion in place.
int explosion_of(EXPL_DESC** field, const LINE_TOKENIZER* t) {
  DESC* found = nullptr;
  if (!find_desc(&g_explosions, t->lower_text[1], &found, 1, 0)) return 0;
  *field = static_cast<EXPL_DESC*>(found);
  return 1;
}

}  // namespace

// The sounds and the weapon record are set up by their own functions before any key is read; the
// other members have defaults in the class.
PLANE_DESC::PLANE_DESC(const char* name) : DESC(name) {
  sound_ref_init(&idle_sound);
  sound_ref_init(&fall_sound);
  init_weapon_record(&weapon);
}

// Runs after either key, so speed and turn may come in any order. Speed 4 with a turn of 2 degrees
// (about 0.0349 radians) gives a radius of about 114.6.
void PLANE_DESC::update_radius() {
  // Only with both values: a zero turn rate would make an infinite radius.
  if (speed != 0.0f && turn != 0.0f) turn_radius = speed / turn;
}

int PLANE_DESC::parse_line(LINE_TOKENIZER* t) {
  const char* key = t->lower_text[0];
  auto is = [key](const char* k) { return !strcmp(key, k); };
  // A name longer than 127 characters is cut to the field; the comma expression answers 1
  // regardless.
  if (is("file")) return snprintf(file_name, sizeof file_name, "%s", t->lower_text[1]), 1;
  if (is("speed")) return (speed = t->float_value[1]), update_radius(), 1;
  // Sight is held within 1 to 31: 0 becomes 1 and 40 becomes 31.
  if (is("sight")) return (sight = t->int_value[1] < 1 ? 1 : t->int_value[1] > 31 ? 31 : t->int_value[1]), 1;
  if (is("turn")) return (turn = t->float_value[1] * DEGREES_TO_RADIANS), update_radius(), 1;
  if (is("health")) return (health = t->int_value[1]), update_radius(), 1;
  if (is("para")) {
    DESC* desc = nullptr;
    if (!find_desc(&g_units, t->lower_text[1], &desc, 0, 0)) return 0;
    UNIT_DESC* found = static_cast<UNIT_DESC*>(desc);
    // The class bit is tested before para is assigned, so a unit of another class never replaces
    // an earlier valid one.
    if (!(found->flags & PARA_DESC_CLASS_BIT)) {
      report_error(TAG, "para of %s is no paratrooper: %s\n", name, found->name);
      return 0;
    }
    para = found;
    return 1;
  }
  if (is("parareload")) return (para_reload = t->int_value[1]), 1;
  if (is("fallsmoke")) return explosion_of(&fall_smoke, t);
  if (is("flysmoke")) return explosion_of(&fly_smoke, t);
  if (is("idlesound")) return sound_ref_parse(&idle_sound, 1, t, 0.2f, 1, 1) >= 0;
  if (is("fallsound")) return sound_ref_parse(&fall_sound, 1, t, 0.2f, 1, 1) >= 0;
  if (is("shotahead")) return (shot_ahead = t->float_value[1]), 1;
  if (is("firespeed")) return (fire_speed = t->float_value[1]), 1;
  if (is("explosion")) return explosion_of(&explosion, t);
  if (is("spyfuel")) return (spy_fuel = t->int_value[1]), 1;
  if (is("scorevalue")) return (score_value = t->int_value[1]), 1;
  return parse_weapon_key(&weapon, t, 0);
}

void PLANE_DESC::destroy() {
  if (graphics_loaded) free_resources();
}

// Reads just the hot points, using the name from the "file" key; the pictures wait for load_plane.
int PLANE_DESC::load_resources() { return read_hot_points(file_name, 0, hot, 128); }

void PLANE_DESC::free_resources() {
  // Without a pack there are no loaded colours to release, so null is passed in their place.
  // Clearing the sprites and the flag afterwards leaves no old picture pointers and makes the next
  // load_plane load again.
  free_colours_and_pack(pack ? colours : nullptr, &pack);
  memset(sprites, 0, sizeof sprites);
  graphics_loaded = 0;
}

// The comparisons are negated so that a NaN is refused along with zero and negative values.
int PLANE_DESC::finish() {
  // The turning radius and the bombing run divide by both.
  if (!(speed > 0.0f) || !(turn > 0.0f)) {
    report_error(TAG, "plane %s needs a speed and a turn above 0\n", name);
    return 0;
  }
  // Done here and not while parsing, because speed may come after or without a firespeed line. The
  // sentinel is copied, never computed, so the exact comparison holds.
  if (fire_speed == PLANE_FIRE_SPEED_UNSET) fire_speed = speed;
  return 1;
}

PLANE* load_plane(PLANE_DESC* d, WING* wing, uint8_t value) {
  if (!d->graphics_loaded) {
    if (!load_colours_and_pack(PAL_KIND_GAME, d->file_name, d->colours, d->sprites, PLANE_SPRITES, &d->pack))
      return nullptr;
    // Set only after a successful load, so a failed one is tried again on the next call. If the
    // allocation below fails, the graphics stay loaded for later planes.
    d->graphics_loaded = 1;
  }
  void* block = mem_alloc(sizeof(PLANE), "plane.%s", d->name);
  if (!block) return nullptr;
  memset(block, 0, sizeof(PLANE));
  return plane_init(static_cast<PLANE*>(block), d, wing, value);
}
