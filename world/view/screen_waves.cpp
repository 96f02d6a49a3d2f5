// Screen waves: the table read from misc\waves and the random points tried per tick.
#include "world/view/screen_waves.h"

#include "engine/files/tokenizer.h"
#include "engine/maths/random.h"
#include "engine/module/error_report.h"
#include "game/game_state.h"
#include "controls/field/field_view.h"
#include "world/descriptions/desc_reader.h"
#include "world/descriptions/name_tables.h"
#include "world/effects/effects.h"
#include "world/map/map_state.h"

SCREEN_WAVES g_screen_waves;

namespace {

constexpr const char* kTag = "SCREEN_WAVES";
constexpr int WAVE_MIN_PIXEL = 128;
// Every try costs two draws in every ticked frame: a count beyond this is a broken file.
constexpr int WAVE_TRIES_MAX = 1024;

// One wave line; false after a report.
bool parse_wave_line(const LINE_TOKENIZER& tokens, const char* line) {
  if (token_equals(&tokens, 0, "wave") != 0) {
    report_error(kTag, "invalid waves line\n%s\n", line);
    return false;
  }
  const int tries = tokens.int_value[2];
  if (tries < 0 || tries > WAVE_TRIES_MAX) {
    report_error(kTag, "invalid waves line\n%s\n", line);
    return false;
  }
  const int ground = parse_ground_type(tokens.lower_text[1]);
  if (ground < 0 || ground >= WAVE_GROUND_TYPES) return false;
  ANIM_REF ref;
  init_anim_ref(&ref);
  if (parse_anim_ref(&ref, 3, &tokens, 0, 0, 0, 0, 0) < 0) return false;
  g_screen_waves.refs[ground] = ref;
  g_screen_waves.tries[ground] = tries;
  return true;
}

// A point of the view's plane as a map pixel point, from two local draws.
void random_point(int* map_x, int* map_y) {
  const FIELD_VIEW& v = g_field_view;
  const int r1 = random_local(), r2 = random_local();
  const int screen_x = v.camera_x + int((int64_t(r1) * v.view_width) >> 15);
  const int h = screen_x >> 1;
  const int down = int((int64_t(r2) * v.view_height) >> 15);
  *map_x = v.camera_y + h + down;
  *map_y = v.camera_y - h + down;
}

bool wave_fits(int map_x, int map_y, int ground) {
  if (map_x < WAVE_MIN_PIXEL || map_y < WAVE_MIN_PIXEL) return false;
  const int x = map_x >> 5, y = map_y >> 5;
  if (x >= g_map.width - MAP_BORDER_RINGS || y >= g_map.height - MAP_BORDER_RINGS) return false;
  const int index = map_cell_index(x, y);
  const uint32_t flags = g_map.flags[index];
  if (int((flags & CELL_GROUND_MASK) >> CELL_GROUND_SHIFT) != ground) return false;
  if (!(g_map.fog[index] & g_game.local_side_bit & 0x0F)) return false;
  return (flags & CELL_WATER) && !(flags & CELL_PONTOON);
}

}  // namespace

void init_wave_table() {
  for (int g = 0; g < WAVE_GROUND_TYPES; ++g) {
    init_anim_ref(&g_screen_waves.refs[g]);
    g_screen_waves.tries[g] = 0;
  }
}

int load_screen_waves() {
  init_wave_table();
  const int loaded = read_desc_lines("misc\\waves", [](LINE_TOKENIZER& tokens, const char* line, int kind) {
    if (kind == DESC_LINE_TOO_LONG) {
      report_error(kTag, "invalid waves line\n%s\n", line);
      return 0;
    }
    return parse_wave_line(tokens, line) ? 1 : 0;
  });
  // A refused file starts no waves, not even those of its lines before the fault.
  if (!loaded) init_wave_table();
  return loaded;
}

void update_screen_waves() {
  for (int g = 0; g < WAVE_GROUND_TYPES; ++g) {
    const ANIM_REF& ref = g_screen_waves.refs[g];
    for (int k = 0; k < g_screen_waves.tries[g]; ++k) {
      int map_x, map_y;
      random_point(&map_x, &map_y);
      if (!ref.animation || !wave_fits(map_x, map_y, g)) continue;
      const int group = random_local() & 0x1F;
      const int file = int((int64_t(random_local()) * ref.animation->file_count) >> 15);
      spawn_effect(ref.animation, map_x + ref.x, map_y + ref.y, ref.height, file, group, ref.id, ref.always);
    }
  }
}
