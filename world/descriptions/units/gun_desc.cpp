// Towed guns: keys, hot points with the crew distance, graphics.
#include "world/descriptions/units/gun_desc.h"

#include <cstring>
#include <initializer_list>
#include <utility>

#include "engine/files/tokenizer.h"
#include "engine/maths/math.h"
#include "engine/module/error_report.h"
#include "engine/module/memory.h"
#include "engine/pictures/palette.h"
#include "world/descriptions/units/vehicle_desc.h"

namespace {
// Reads, loads and creates the towed guns on top of the engine description. A key is tried against
// the gun's own names, then its weapon record, then the base classes. finish refuses a gun without
// a crew, because make_unit needs that crew and loads its graphics before the gun's. Hot points
// come in through load_resources and pictures through load_graphics, independently of each other.
// The szenit class adds a second weapon and its own sprite order, and copies its wreck pictures to
// where the base keeps them.
bool key_is(const LINE_TOKENIZER* t, const char* key) { return !strcmp(t->lower_text[0], key); }

// The guns' layers draw the body's and barrel's shadows and the wreck's with the shadow
// blit, every other picture with the blended one.
RowCoding shadows_in(uint32_t index, std::initializer_list<std::pair<uint32_t, uint32_t>> blocks) {
  // The end of a block is excluded: {96, 160} covers pictures 96 .. 159.
  for (const auto& [first, end] : blocks)
    if (index >= first && index < end) return RowCoding::shadow;
  return RowCoding::blend;
}
RowCoding towgun_coding(uint32_t index) { return shadows_in(index, {{96, 160}, {224, 288}, {320, 352}}); }
RowCoding szenit_coding(uint32_t index) { return shadows_in(index, {{64, 128}, {256, 384}, {416, 448}}); }
}  // namespace

// Demands the soldier class bit. With allow_none a line may leave the crew null, which check_crew
// then refuses at finish.
int parse_crew_key(UNIT_DESC* desc, const LINE_TOKENIZER* tokens, UNIT_DESC** crew, int allow_none) {
  return find_unit_of_class(tokens->lower_text[1], crew, allow_none, SOLDIER_DESC_CLASS_BIT, desc, "art");
}

int check_crew(const UNIT_DESC* desc, const UNIT_DESC* crew) {
  if (crew) return 1;
  report_error("ZR_UNITS_DESC", "%s has no crew (art)\n", desc->name);
  return 0;
}

TOWGUN_DESC::TOWGUN_DESC(const char* name) : ENGINE_DESC(name) {
  flags |= TOWGUN_DESC_CLASS_BIT;
  init_weapon_record(&weapon);
  for (auto& hit : protection)
    for (DESC_PAIR& side : hit) side = {256, 0};
}

int TOWGUN_DESC::parse_key(LINE_TOKENIZER* t) {
  if (key_is(t, "gunturndelay")) return (gun_turn_delay = t->int_value[1]), KEY_TAKEN;
  if (key_is(t, "art")) return parse_crew_key(this, t, &crew, 1);
  if (key_is(t, "maxgund")) return (max_gun_turn = t->int_value[1]), KEY_TAKEN;
  if (key_is(t, "protection")) return parse_armor(1, t, protection);
  if (key_is(t, "bonus_sight")) return (bonus_sight = t->int_value[1]), KEY_TAKEN;
  const int answer = weapon_key(&weapon, t, 0);
  // A refusal by the weapon parser is final; just an unknown key goes on to the base.
  if (answer != KEY_NOT_MINE) return answer;
  return ENGINE_DESC::parse_key(t);
}

int TOWGUN_DESC::finish() { return check_crew(this, crew) && ENGINE_DESC::finish(); }

// Sets the crew distance to the mean distance of the points from the origin, less 6. The table is
// converted first, since the distances are taken from the converted points. With 32 points at (12,
// 16) the sum is 32 x 20 = 640, and the result is 20 - 6 = 14.
void TOWGUN_DESC::finish_hot_points() {
  convert_hot_table(hot[0]);
  // math_sqrt: every machine must agree on the crew's places.
  double sum = 0.0;
  for (const HOT_POINT& p : hot[0]) sum += math_sqrt(double(p.x) * p.x + double(p.y) * p.y);
  crew_distance = float(sum * (1.0 / 32.0) - 6.0);
}

int TOWGUN_DESC::load_resources() {
  if (!read_hot_tables(file_name, 0, hot, 3)) return 0;
  finish_hot_points();
  return 1;
}

int TOWGUN_DESC::load_graphics() {
  if (graphics_loaded) return 1;
  if (!load_colours_and_pack(PAL_KIND_GAME_FADED, file_name, colours, sprites, TOWGUN_SPRITES, &pack, towgun_coding)) return 0;
  // Set after success, so a failed load can be tried again.
  graphics_loaded = 1;
  return 1;
}

void TOWGUN_DESC::free_resources() {
  // The colours are handed over for freeing just when a pack is present. The sprite pointers came
  // with the pack, so they are cleared along with it.
  free_colours_and_pack(pack ? colours : nullptr, &pack);
  memset(sprites, 0, sizeof sprites);
  graphics_loaded = 0;
}

int TOWGUN_DESC::may_take(UNIT_DESC* other) { return is_soldier(other); }

ATG_DESC::ATG_DESC(const char* name) : TOWGUN_DESC(name) { flags |= ATG_DESC_CLASS_BIT; }
UNIT* ATG_DESC::make_unit() { return make_crewed_unit(crew, "atg"); }

GAUB_DESC::GAUB_DESC(const char* name) : TOWGUN_DESC(name) { flags |= GAUB_DESC_CLASS_BIT; }
UNIT* GAUB_DESC::make_unit() { return make_crewed_unit(crew, "gaub"); }

SZENIT_DESC::SZENIT_DESC(const char* name) : ATG_DESC(name) {
  flags |= SZENIT_DESC_CLASS_BIT;
  init_weapon_record(&air_weapon);
}

int SZENIT_DESC::parse_key(LINE_TOKENIZER* t) {
  // The air weapon is asked first; keys it does not know reach the gun's other weapon through the
  // base.
  const int answer = weapon_key(&air_weapon, t, 1);
  return answer != KEY_NOT_MINE ? answer : ATG_DESC::parse_key(t);
}

int SZENIT_DESC::load_resources() {
  // One table is read here instead of three, and the 128 air points are read from the offset
  // HOT_TABLE_BYTES.
  if (!read_hot_tables(file_name, 0, hot, 1) || !read_hot_points(file_name, HOT_TABLE_BYTES, air_hot, 128)) return 0;
  finish_hot_points();
  return 1;
}

int SZENIT_DESC::load_graphics() {
  if (graphics_loaded) return 1;
  if (!load_colours_and_pack(PAL_KIND_GAME_FADED, file_name, colours, own_sprites, SZENIT_SPRITES, &pack,
                             szenit_coding)) return 0;
  // The wreck and its shadow where the towed guns' remains drawing finds them.
  memcpy(&sprites[288], &own_sprites[384], 32 * sizeof(RLE_SPRITE*));
  // Pointers are copied, not pictures, so both arrays refer to the same sprites and free_resources
  // has to clear both.
  memcpy(&sprites[320], &own_sprites[416], 32 * sizeof(RLE_SPRITE*));
  graphics_loaded = 1;
  return 1;
}

void SZENIT_DESC::free_resources() {
  TOWGUN_DESC::free_resources();
  memset(own_sprites, 0, sizeof own_sprites);
}

UNIT* SZENIT_DESC::make_unit() { return make_crewed_unit(crew, "szenit"); }
