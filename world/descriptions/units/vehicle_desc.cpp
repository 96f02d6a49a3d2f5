// Vehicle descriptions: keys, finish, hot points and graphics of the armoured classes and
// the trucks.
#include "world/descriptions/units/vehicle_desc.h"

#include <cstring>

#include "engine/files/tokenizer.h"
#include "engine/module/error_report.h"
#include "engine/module/memory.h"
#include "engine/pictures/palette.h"
#include "units/unit_services.h"
#include "world/descriptions/desc_collections.h"
#include "world/descriptions/units/soldier_desc.h"

namespace {

// Fills vehicle descriptions from key lines, completes them, and loads the hot points, colour
// tables and sprites their units are drawn with. A key goes to the most derived class first and
// moves up the parents until one takes it; finish then settles values that depend on several keys.
// The graphics_loaded flag makes repeated load_graphics calls harmless. In the classes that can
// share, a description without a file name passes loading on to its source and receives a copy of
// the graphics block through share_graphics, while the memory stays with the source.
constexpr const char* TAG = "ZR_UNITS_DESC";

// The comparison is exact against the lowered token, so the key passed in must be lower case
// itself.
bool key_is(const LINE_TOKENIZER* t, const char* key) { return !strcmp(t->lower_text[0], key); }

// The trucks' and the self-propelled gun's layers draw one block of their pack with the
// shadow blit and every other picture with the blended one.
RowCoding shadows_from(uint32_t index, uint32_t first, uint32_t end) {
  // The end is exclusive: for the samo range 160 to 192, picture 191 is a shadow and picture 192
  // would be blended.
  return index >= first && index < end ? RowCoding::shadow : RowCoding::blend;
}
RowCoding samo_coding(uint32_t index) { return shadows_from(index, 160, 192); }
RowCoding furg_coding(uint32_t index) { return shadows_from(index, 192, 256); }
RowCoding gruz_jeep_coding(uint32_t index) { return shadows_from(index, 96, 160); }
RowCoding katya_coding(uint32_t index) { return shadows_from(index, 160, 256); }

// The van's and the jeep's graphics: their own colour table and sprite block, or those of
// the description they take them from.
template <class DESC>
int load_own_graphics(DESC* d, PACK_CODING coding) {
  if (d->graphics_loaded) return 1;
  // A sharer loads nothing itself. Its source loads, and the pointers come back through
  // take_shared_graphics; with neither a file nor a source the load fails.
  if (!d->file_name[0]) return d->source ? d->source->load_graphics() : 0;
  if (!load_colours_and_pack(PAL_KIND_GAME_FADED, d->file_name, d->colours, d->graphics.sprites,
                             uint32_t(sizeof d->graphics.sprites / sizeof d->graphics.sprites[0]), &d->graphics.pack,
                             coding))
    return 0;
  // The pointer, the flag and the broadcast come only after a successful load, so sharers are not
  // handed a half-filled block.
  d->graphics.colours = d->colours;
  d->graphics_loaded = 1;
  broadcast_share_graphics(d);
  return 1;
}

template <class DESC>
void free_own_graphics(DESC* d) {
  // Only a description with its own file frees the pack, since a sharer merely holds copies of the
  // source's pointers. A null pack means the colour table was not registered either, so null is
  // passed for it.
  if (d->file_name[0]) free_colours_and_pack(d->graphics.pack ? d->colours : nullptr, &d->graphics.pack);
  // Cleared for owners and sharers alike, because the sprite pointers lead into a pack that may be
  // gone.
  memset(d->graphics.sprites, 0, sizeof d->graphics.sprites);
  d->graphics.colours = nullptr;
  d->graphics.pack = nullptr;
  d->graphics_loaded = 0;
}

template <class DESC>
void take_shared_graphics(DESC* d, UNIT_DESC* from) {
  // A description with its own file, or one that follows another source, ignores the broadcast.
  if (d->file_name[0] || d->source != from) return;
  d->graphics = static_cast<DESC*>(from)->graphics;
  // The flag travels with the pointers, so a block shared before the source has loaded its sprites
  // still counts as not loaded.
  d->graphics_loaded = from->graphics_loaded;
  // Passing the broadcast on serves chains, where another description names this one as its
  // source.
  broadcast_share_graphics(d);
}

// (value x 256) for the regeneration delays, saturated.
int32_t times_256(int64_t v) {
  // The product is formed in 64 bits and cut afterwards: 8388608 x 256 = 2147483648 is one too
  // large and becomes 2147483647.
  v *= 256;
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}

// The tank family's layers draw its shadows (hull 160 .. 191, turret 256 .. 287) with the
// shadow blit and every other picture with the blended one.
RowCoding tank_coding(uint32_t index) {
  const bool shadow = (index >= 160 && index < 192) || (index >= 256 && index < 288);
  return shadow ? RowCoding::shadow : RowCoding::blend;
}
// A tank2's own pack holds the tank's pictures from 192 on.
RowCoding tank2_coding(uint32_t index) { return tank_coding(index + TANK2_FIRST_SPRITE); }

// movespeed x 8 / 256, rounding toward zero.
int32_t crush_of(int32_t speed) { return int32_t(int64_t(speed) * 8 / 256); }

}  // namespace

// ---- armour ----

ARMOUR_DESC::ARMOUR_DESC(const char* name) : VEHICLE_DESC(name) {
  // Each constructor in the chain adds its bit, so an apc carries the armour, tank and apc bits
  // and passes a test for any of them.
  flags |= ARMOUR_DESC_CLASS_BIT;
  for (WEAPON_RECORD& w : weapons) init_weapon_record(&w);
}

int ARMOUR_DESC::parse_key(LINE_TOKENIZER* t) {
  if (key_is(t, "davirange")) {
    if (!strcmp(t->lower_text[1], "auto")) {
      // The marker stands in both halves until finish replaces it, because movespeed may come on a
      // later line.
      crush_range = {CRUSH_RANGE_AUTO, CRUSH_RANGE_AUTO};
      return KEY_TAKEN;
    }
    // The comma expression stores the pair only after check_params accepts the line; otherwise the
    // old range stays and the result is 0.
    return check_params(t, 3) && ((crush_range = pair_of(t, 1)), 1);
  }
  // Both weapon blocks are offered the key in turn. A refusal also ends the search, so a bad
  // weapon key does not reach the parent class.
  for (int block = 1; block <= 2; ++block) {
    const int answer = weapon_key(&weapons[block - 1], t, block);
    if (answer != KEY_NOT_MINE) return answer;
  }
  return VEHICLE_DESC::parse_key(t);
}

int ARMOUR_DESC::finish() {
  if (!UNIT_DESC::finish()) return 0;
  // Both halves must hold the marker for the range to be derived. A movespeed of 100 then gives
  // 100 x 8 / 256 = 3, and -100 gives -3.
  if (crush_range.base == CRUSH_RANGE_AUTO && crush_range.increment == CRUSH_RANGE_AUTO)
    crush_range = {crush_of(move_speed.base), crush_of(move_speed.increment)};
  // Adds the first weapon's range divided by 32, so a range of 320 widens the alarm by 10. A
  // second call would add it again, so finish must run once per description. The unsigned sum
  // avoids undefined signed overflow.
  alarm_range.base = int32_t(uint32_t(alarm_range.base) + uint32_t(weapons[0].range.base >> 5));
  return 1;
}

// ---- tank family ----

TANK_DESC::TANK_DESC(const char* name) : ARMOUR_DESC(name) { flags |= TANK_DESC_CLASS_BIT; }

int TANK_DESC::parse_key(LINE_TOKENIZER* t) {
  if (key_is(t, "gunturndelay")) return (gun_turn_delay = t->int_value[1]), KEY_TAKEN;
  if (key_is(t, "gunshotwait")) return (gun_shot_wait = t->int_value[1]), KEY_TAKEN;
  return ARMOUR_DESC::parse_key(t);
}

uint32_t TANK_DESC::share_class_bit() const { return TANK_DESC_CLASS_BIT; }

int TANK_DESC::load_resources() {
  if (!file_name[0]) return source ? source->load_resources() : 0;
  // Three tables take the first 768 bytes of the file.
  if (!read_hot_tables(file_name, 0, graphics.hot, 3)) return 0;
  // The hot tables lie in the same block as the sprites, so sharers get them here without waiting
  // for load_graphics.
  broadcast_share_graphics(this);
  return 1;
}

int TANK_DESC::load_graphics() {
  if (graphics_loaded) return 1;
  if (!file_name[0]) return source ? source->load_graphics() : 0;
  // The table lives on the heap, 512 x 2 = 1024 bytes, and the description with the file name owns
  // it.
  uint16_t* colours = static_cast<uint16_t*>(mem_alloc(COLOURS_FADED * 2, "tankpal"));
  if (!colours) return 0;
  if (!load_colours_and_pack(PAL_KIND_GAME_FADED, file_name, colours, graphics.sprites, TANK_SPRITES,
                             &graphics.pack, tank_coding)) {
    // A failed load has already unregistered the table, so nothing refers to the block when it is
    // released.
    mem_free(colours);
    return 0;
  }
  graphics.colours = colours;
  graphics_loaded = 1;
  broadcast_share_graphics(this);
  return 1;
}

void TANK_DESC::free_resources() {
  if (file_name[0]) {
    // The colour table must be unregistered before its memory is released below, or the
    // registration would point at freed memory.
    free_colours_and_pack(graphics.colours, &graphics.pack);
    mem_free(graphics.colours);
  }
  memset(graphics.sprites, 0, sizeof graphics.sprites);
  graphics.colours = nullptr;
  graphics.pack = nullptr;
  graphics_loaded = 0;
}

// Copies the sprite, colour and pack pointers but the hot tables by value; the pictures themselves
// are not duplicated, so the copy is usable only while the source keeps its pack.
void TANK_DESC::copy_graphics_from(TANK_DESC* from) { graphics = from->graphics; }

void TANK_DESC::share_graphics(UNIT_DESC* from) {
  if (file_name[0] || source != from) return;
  // The virtual call lets a derived class copy tables that lie outside the graphics block.
  copy_graphics_from(static_cast<TANK_DESC*>(from));
  graphics_loaded = from->graphics_loaded;
  broadcast_share_graphics(this);
}

// Derived classes change only unit_kind; this one method serves the whole tank family.
UNIT* TANK_DESC::make_unit() { return make_unit_of(unit_kind()); }

APC_DESC::APC_DESC(const char* name) : TANK_DESC(name) { flags |= APC_DESC_CLASS_BIT; }

int APC_DESC::parse_key(LINE_TOKENIZER* t) {
  // Larger values are cut, not refused: 12 becomes 8.
  if (key_is(t, "stock")) return (stock = stock_of(t->int_value[1], APC_STOCK_MAX)), KEY_TAKEN;
  return TANK_DESC::parse_key(t);
}

int APC_DESC::may_take(UNIT_DESC* other) { return is_soldier(other); }

MZENIT_DESC::MZENIT_DESC(const char* name) : TANK_DESC(name) {
  flags |= MZENIT_DESC_CLASS_BIT;
  init_weapon_record(&air_weapon);
}

int MZENIT_DESC::parse_key(LINE_TOKENIZER* t) {
  // Block 2 is claimed before ARMOUR_DESC sees it, so those keys fill air_weapon and weapons[1]
  // keeps its initial values.
  const int answer = weapon_key(&air_weapon, t, 2);
  if (answer != KEY_NOT_MINE) return answer;
  if (key_is(t, "airscandelay")) return (air_scan_delay = t->int_value[1]), KEY_TAKEN;
  return TANK_DESC::parse_key(t);
}

int MZENIT_DESC::load_resources() {
  if (!file_name[0]) return source ? source->load_resources() : 0;
  if (!read_hot_tables(file_name, 0, graphics.hot, 3)) return 0;
  // The two reads overlap on purpose of the layout: bytes 256 to 767 are hot tables 1 and 2 and
  // also the first 64 anti-aircraft entries. The file therefore needs at least 256 + 2048 = 2304
  // bytes.
  if (!read_hot_points(file_name, HOT_TABLE_BYTES, air_hot, 256)) return 0;
  broadcast_share_graphics(this);
  return 1;
}

void MZENIT_DESC::copy_graphics_from(TANK_DESC* from) {
  TANK_DESC::copy_graphics_from(from);
  // The source may be another member of the tank family without this table; the cast is valid only
  // when the class bit is set, and otherwise the own table stays.
  if (from->flags & MZENIT_DESC_CLASS_BIT) memcpy(air_hot, static_cast<MZENIT_DESC*>(from)->air_hot, sizeof air_hot);
}

TANK2_DESC::TANK2_DESC(const char* name) : TANK_DESC(name) { flags |= TANK2_DESC_CLASS_BIT; }

int TANK2_DESC::parse_key(LINE_TOKENIZER* t) {
  if (key_is(t, "base")) {
    UNIT_DESC* found = nullptr;
    // The result goes through a UNIT_DESC pointer and reaches base only on success, so a refused
    // line leaves an earlier base in place.
    if (!find_unit_of_class(t->lower_text[1], &found, 0, TANK_DESC_CLASS_BIT, this, "base")) return KEY_REFUSED;
    base = static_cast<TANK_DESC*>(found);
    return KEY_TAKEN;
  }
  return TANK_DESC::parse_key(t);
}

int TANK2_DESC::finish() {
  // load_graphics takes most of its pictures from the base, so a tank2 without one is rejected
  // here.
  if (!base) {
    report_error(TAG, "tank2 %s has no base\n", name);
    return 0;
  }
  return TANK_DESC::finish();
}

// The tank2's file holds a single table, which goes into the second slot; the first and third come
// from the base in load_graphics.
int TANK2_DESC::load_resources() { return read_hot_tables(file_name, 0, &graphics.hot[1], 1); }

int TANK2_DESC::load_graphics() {
  if (graphics_loaded) return 1;
  // The base must be loaded first, because its sprite pointers are copied below.
  if (!base || !base->load_graphics()) return 0;
  // The base's block but for the own sprites 192 .. 287, the own second hot table and the
  // own pack.
  TANK_GRAPHICS own = graphics;
  // Sprites 0 to 191 now point into the base's pack, so they are valid only as long as the base
  // keeps it loaded.
  graphics = base->graphics;
  memcpy(&graphics.sprites[TANK2_FIRST_SPRITE], &own.sprites[TANK2_FIRST_SPRITE], TANK2_SPRITES * sizeof(RLE_SPRITE*));
  memcpy(graphics.hot[1], own.hot[1], sizeof own.hot[1]);
  // The copied pack pointer belongs to the base; left in place, it could be freed through this
  // description too.
  graphics.pack = nullptr;
  // Pack picture 0 lands in slot 192. The coding adds the same 192, so pack pictures 64 to 95 are
  // the turret shadows in slots 256 to 287.
  if (!load_colours_and_pack(PAL_KIND_GAME_FADED, file_name, own_colours, &graphics.sprites[TANK2_FIRST_SPRITE],
                             TANK2_SPRITES, &graphics.pack, tank2_coding))
    return 0;
  graphics_loaded = 1;
  return 1;
}

void TANK2_DESC::free_resources() {
  // Releases the own pack and own colour table only; the base's sprites and colours are just
  // forgotten.
  free_colours_and_pack(graphics.pack ? own_colours : nullptr, &graphics.pack);
  memset(graphics.sprites, 0, sizeof graphics.sprites);
  graphics.colours = nullptr;
  graphics_loaded = 0;
}

// ---- samo ----

SAMO_DESC::SAMO_DESC(const char* name) : ARMOUR_DESC(name) { flags |= SAMO_DESC_CLASS_BIT; }

int SAMO_DESC::load_resources() { return read_hot_tables(file_name, 0, hot, 2); }

int SAMO_DESC::load_graphics() {
  if (graphics_loaded) return 1;
  if (!load_colours_and_pack(PAL_KIND_GAME_FADED, file_name, colours, sprites, 192, &pack, samo_coding)) return 0;
  graphics_loaded = 1;
  return 1;
}

void SAMO_DESC::free_resources() {
  // The pack pointer doubles as the sign that the colour table is registered, so calling this
  // before a load or twice passes null for both.
  free_colours_and_pack(pack ? colours : nullptr, &pack);
  memset(sprites, 0, sizeof sprites);
  graphics_loaded = 0;
}

UNIT* SAMO_DESC::make_unit() { return make_unit_of("samo"); }

// ---- furg ----

FURG_DESC::FURG_DESC(const char* name) : VEHICLE_DESC(name) { flags |= FURG_DESC_CLASS_BIT; }

int FURG_DESC::parse_key(LINE_TOKENIZER* t) {
  if (key_is(t, "stock")) return check_params(t, 2) && ((stock = stock_of(t->int_value[1], FURG_STOCK_MAX)), 1);
  if (key_is(t, "healdelay")) return check_params(t, 3) && ((heal_delay = pair_of(t, 1)), 1);
  if (key_is(t, "expa_heal")) return check_params(t, 3) && ((heal_experience = pair_of(t, 1)), 1);
  // Any value but 0 is stored as 1.
  if (key_is(t, "havepricep")) return check_params(t, 2) && ((trailer = t->int_value[1] != 0), 1);
  return VEHICLE_DESC::parse_key(t);
}

int FURG_DESC::load_resources() {
  if (!file_name[0]) return source ? source->load_resources() : 0;
  HOT_TABLE hitch;
  if (!read_hot_tables(file_name, 0, &hitch, 1)) return 0;
  // Converted once here, before sharing, so sharers copy finished map offsets. An entry (64, 10)
  // has h = 32 and becomes (42, -22).
  convert_hot_table(hitch);
  for (int i = 0; i < FACINGS; ++i) {
    graphics.hitch[i][0] = float(hitch[i].x);
    graphics.hitch[i][1] = float(hitch[i].y);
  }
  broadcast_share_graphics(this);
  return 1;
}

int FURG_DESC::load_graphics() { return load_own_graphics(this, furg_coding); }

void FURG_DESC::free_resources() { free_own_graphics(this); }

void FURG_DESC::share_graphics(UNIT_DESC* from) { take_shared_graphics(this, from); }

UNIT* FURG_DESC::make_unit() { return make_unit_of("furg"); }

int FURG_DESC::may_take(UNIT_DESC* other) {
  return is_soldier(other) || (other && (other->flags & MACHINE_DESC_CLASS_BIT));
}

// ---- gruz ----

namespace {

// The position in this list is the first index into work, so the order must match the activities
// there.
constexpr const char* kGruzActivities[GRUZ_ACTIVITIES] = {"anireload", "anibuildez1", "anibuildez2", "anifixmost",
                                                          "anibuildpont"};
// One sound fewer than the activities, because both obstacle builds use idlesnd_buildez.
constexpr const char* kGruzSounds[4] = {"idlesnd_reload", "idlesnd_buildez", "idlesnd_fixmost", "idlesnd_buildpont"};
// Times and costs are parallel lists: the same index picks the entry in build_time and in
// build_cost.
constexpr const char* kGruzTimes[3] = {"ez1buildtime", "ez2buildtime", "pontbuildtime"};
constexpr const char* kGruzCosts[3] = {"ez1buildcost", "ez2buildcost", "pontbuildcost"};

// A new ez1 or ez2 list; the other list keeps its place (ez1 first, ez2 right after).
int parse_obstacles(GRUZ_DESC* d, const LINE_TOKENIZER* t, bool first_list) {
  // The count includes the key itself, so a bare key gives an empty list.
  const int n = t->count > 1 ? t->count - 1 : 0;
  const int other = first_list ? d->ez2_count : d->ez1_count;
  // Checked before anything is written, which keeps both lists intact on refusal and bounds the
  // local copy below.
  if (n + other > GRUZ_OBSTACLES_MAX) {
    report_error(TAG, "%s: ez1 and ez2 hold %i types, more than %i\n", d->name, n + other, GRUZ_OBSTACLES_MAX);
    return 0;
  }
  uint8_t list[GRUZ_OBSTACLES_MAX];
  for (int i = 0; i < n; ++i) list[i] = uint8_t(t->int_value[1 + i]);
  if (first_list) {
    // The ez2 entries must move before the new ez1 list overwrites them, and the ranges may
    // overlap, hence memmove. With 3 ez1 and 2 ez2 entries, a new ez1 of 5 moves entries 3 and 4
    // to 5 and 6.
    memmove(d->obstacles + n, d->obstacles + d->ez1_count, size_t(d->ez2_count));
    memcpy(d->obstacles, list, size_t(n));
    d->ez1_count = n;
  } else {
    memcpy(d->obstacles + d->ez1_count, list, size_t(n));
    d->ez2_count = n;
  }
  return 1;
}

int parse_work_animation(GRUZ_DESC* d, const LINE_TOKENIZER* t, int activity) {
  const int part = t->int_value[1], animation = t->int_value[2];
  // The animation number later selects a speed pair of the crew in finish, so it is bounded here;
  // parts count from 1 in the file and from 0 in work.
  if (part < 1 || part > 2 || animation < 0 || animation >= SOLDIER_SPEED_PAIRS) {
    report_error(TAG, "%s: part %i (1 or 2) or animation %i (0 .. %i) out of range\n", t->lower_text[0], part,
                 animation, SOLDIER_SPEED_PAIRS - 1);
    return 0;
  }
  GRUZ_ANIMATION& work = d->work[activity][part - 1];
  work.animation = uint8_t(animation);
  // The speed is optional. Left out, it keeps its former value, at first GRUZ_SPEED_DEFAULT.
  if (t->count >= 4) work.speed = uint8_t(t->int_value[3]);
  return 1;
}

}  // namespace

GRUZ_DESC::GRUZ_DESC(const char* name) : VEHICLE_DESC(name) {
  flags |= GRUZ_DESC_CLASS_BIT;
  for (auto& activity : work)
    for (GRUZ_ANIMATION& part : activity) part = {0, GRUZ_SPEED_DEFAULT};
  for (SOUND_REF& s : work_sounds) sound_ref_init(&s);
}

int GRUZ_DESC::parse_key(LINE_TOKENIZER* t) {
  if (key_is(t, "art")) return find_unit_of_class(t->lower_text[1], &crew, 1, SOLDIER_DESC_CLASS_BIT, this, "art");
  if (key_is(t, "scanrange")) return (scan_range = t->int_value[1]), KEY_TAKEN;
  if (key_is(t, "ez1")) return parse_obstacles(this, t, true);
  if (key_is(t, "ez2")) return parse_obstacles(this, t, false);
  for (int i = 0; i < 3; ++i) {
    if (key_is(t, kGruzTimes[i])) return (build_time[i] = pair_of(t, 1)), KEY_TAKEN;
    if (key_is(t, kGruzCosts[i])) return (build_cost[i] = t->int_value[1]), KEY_TAKEN;
  }
  for (int a = 0; a < GRUZ_ACTIVITIES; ++a)
    if (key_is(t, kGruzActivities[a])) return parse_work_animation(this, t, a);
  for (int s = 0; s < 4; ++s)
    if (key_is(t, kGruzSounds[s])) return sound_ref_parse(&work_sounds[s], 1, t, 0.3f, 0, 0) >= 0;
  if (key_is(t, "ammoregendelay")) {
    for (int k = 0; k < 2; ++k) {
      // The file gives two values per pair, and the second is stored as a difference: 10 and 30
      // become base 2560 and increment 5120. The 64-bit variables keep the subtraction from
      // overflowing.
      const int64_t a = t->int_value[1 + 2 * k], b = t->int_value[2 + 2 * k];
      ammo_regen[k] = {times_256(a), times_256(b - a)};
    }
    return KEY_TAKEN;
  }
  if (key_is(t, "expa_reload")) return (reload_experience = pair_of(t, 1)), KEY_TAKEN;
  return VEHICLE_DESC::parse_key(t);
}

int GRUZ_DESC::finish() {
  // The crew supplies the default speeds below, so this check has to come first.
  if (!crew) {
    report_error(TAG, "%s has no crew (art)\n", name);
    return 0;
  }
  const SOLDIER_DESC* soldier = static_cast<const SOLDIER_DESC*>(crew);
  // Resolved here and not while parsing, since the art line may follow the animation lines. A
  // speed written as 255 in the file is also replaced by the crew's.
  for (auto& activity : work)
    for (GRUZ_ANIMATION& part : activity)
      if (part.speed == GRUZ_SPEED_DEFAULT) part.speed = uint8_t(soldier->speed_pair(part.animation).base);
  return UNIT_DESC::finish();
}

int GRUZ_DESC::load_graphics() {
  if (graphics_loaded) return 1;
  // The shadow block 96 to 159 reaches the end of the 160 pictures, so the blended ones are 0 to
  // 95.
  if (!load_colours_and_pack(PAL_KIND_GAME_FADED, file_name, colours, sprites, 160, &pack, gruz_jeep_coding)) return 0;
  graphics_loaded = 1;
  return 1;
}

void GRUZ_DESC::free_resources() {
  free_colours_and_pack(pack ? colours : nullptr, &pack);
  memset(sprites, 0, sizeof sprites);
  graphics_loaded = 0;
}

UNIT* GRUZ_DESC::make_unit() { return make_crewed_unit(crew, "gruz"); }

// ---- jeep ----

JEEP_DESC::JEEP_DESC(const char* name) : VEHICLE_DESC(name) { flags |= JEEP_DESC_CLASS_BIT; }

int JEEP_DESC::parse_key(LINE_TOKENIZER* t) {
  if (key_is(t, "stock")) return (stock = stock_of(t->int_value[1], JEEP_STOCK_MAX)), KEY_TAKEN;
  if (key_is(t, "bonus_sight")) return (bonus_sight = t->int_value[1]), KEY_TAKEN;
  if (key_is(t, "bonus_shotrange")) return (bonus_shot_range = t->int_value[1]), KEY_TAKEN;
  if (key_is(t, "bonus_shotdeadzone")) return (bonus_shot_dead_zone = t->int_value[1]), KEY_TAKEN;
  return VEHICLE_DESC::parse_key(t);
}

int JEEP_DESC::load_resources() {
  if (!file_name[0]) return source ? source->load_resources() : 0;
  // The 128 entries are kept as read, without the conversion the van's hitch table gets.
  if (!read_hot_points(file_name, 0, graphics.hot, 128)) return 0;
  broadcast_share_graphics(this);
  return 1;
}

int JEEP_DESC::load_graphics() { return load_own_graphics(this, gruz_jeep_coding); }

void JEEP_DESC::free_resources() { free_own_graphics(this); }

void JEEP_DESC::share_graphics(UNIT_DESC* from) { take_shared_graphics(this, from); }

UNIT* JEEP_DESC::make_unit() { return make_unit_of("jeep"); }

int JEEP_DESC::may_take(UNIT_DESC* other) { return is_soldier(other); }

// ---- katya ----

KATYA_DESC::KATYA_DESC(const char* name) : VEHICLE_DESC(name) {
  flags |= KATYA_DESC_CLASS_BIT;
  init_weapon_record(&weapon);
  sound_ref_init(&siege_sound);
  sound_ref_init(&unsiege_sound);
}

int KATYA_DESC::parse_key(LINE_TOKENIZER* t) {
  // The single weapon is offered the key first, as block 0, and its refusal is final.
  const int answer = weapon_key(&weapon, t, 0);
  if (answer != KEY_NOT_MINE) return answer;
  if (key_is(t, "siegespeed")) return (siege_speed = t->int_value[1]), KEY_TAKEN;
  if (key_is(t, "siegesound")) return sound_ref_parse(&siege_sound, 1, t, 0.4f, 0, 0) >= 0;
  if (key_is(t, "unsiegesound")) return sound_ref_parse(&unsiege_sound, 1, t, 0.4f, 0, 0) >= 0;
  return VEHICLE_DESC::parse_key(t);
}

int KATYA_DESC::load_resources() { return read_hot_points(file_name, 0, hot, 256); }

int KATYA_DESC::load_graphics() {
  if (graphics_loaded) return 1;
  if (!load_colours_and_pack(PAL_KIND_GAME_FADED, file_name, colours, sprites, 256, &pack, katya_coding)) return 0;
  // The hot points are read here as well as in load_resources, so graphics_loaded is set only when
  // both they and the sprites are present.
  if (!read_hot_points(file_name, 0, hot, 256)) {
    // The pack has just loaded, so the colour table is known to be registered and is passed
    // without the null test that free_resources needs.
    free_colours_and_pack(colours, &pack);
    memset(sprites, 0, sizeof sprites);
    return 0;
  }
  graphics_loaded = 1;
  return 1;
}

void KATYA_DESC::free_resources() {
  free_colours_and_pack(pack ? colours : nullptr, &pack);
  memset(sprites, 0, sizeof sprites);
  graphics_loaded = 0;
}

UNIT* KATYA_DESC::make_unit() { return make_unit_of("katya"); }
