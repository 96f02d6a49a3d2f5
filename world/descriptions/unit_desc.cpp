// The unit description root and its bases: defaults, the generic keys, finish, the
// boarding answers of the root and make_unit.
#include "world/descriptions/unit_desc.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/files/tokenizer.h"
#include "engine/module/error_report.h"
#include "engine/module/memory.h"
#include "units/unit_services.h"
#include "world/descriptions/desc_collections.h"
#include "world/descriptions/expl_desc.h"

namespace {

// Turns the text lines of a unit description into its fields, and gives the root answers that
// derived classes override. A line enters at parse_line, and parse_key passes it from the derived
// class towards the root, where generic_key holds the shared keys; the first class that knows the
// key ends the walk, even if it refuses the line. The constructors set the defaults beforehand,
// because a key absent from the file leaves them standing. finish has to follow the last line: it
// fills the sounds missing at higher ranks and resolves the crew name kept as text. Making a unit
// loads the graphics before the object is created.
constexpr const char* TAG = "ZR_UNITS_DESC";

// number is the column of the acknowledgement table, so it must stay below ORDER_SOUNDS. Columns 6
// and 10 have no name of their own here.
struct ORDER_SOUND_NAME {
  const char* name;
  int number;
};
// move sets 1 and 10 together.
constexpr ORDER_SOUND_NAME kOrderSounds[] = {
    {"stop", 0},        {"move", 1},      {"attack_ground", 2}, {"attack_unit", 3}, {"unload", 4},
    {"goin", 5},        {"pickup", 7},    {"pricep", 8},        {"attack_move", 9}, {"reload", 11},
    {"lay_mine", 12},   {"get_mine", 13}, {"fixmost", 14},      {"rotate", 15},     {"build1", 16},
    {"build2", 17},     {"build3", 18},   {"build4", 19},
};
// The position of a name is its column in the event table, so reordering the names moves the
// sounds to other events. A name short would leave a null pointer for strcmp to read.
constexpr const char* kEvents[EVENT_SOUNDS] = {"enemyinsight", "startattack", "underattack", "closetodeath",
                                               "outofammo"};

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// Rank 1 .. 4 of token i as a table index; -1 reported.
int rank_at(const LINE_TOKENIZER* t, int i) {
  // Callers test for a negative answer before they index: rank 4 gives index 3, rank 5 gives -1.
  const int rank = t->int_value[i];
  if (rank >= 1 && rank <= UNIT_RANKS) return rank - 1;
  report_error(TAG, "rank %i outside 1 .. %i for %s\n", rank, UNIT_RANKS, t->lower_text[0]);
  return -1;
}

// The parser signals refusal with a negative number, so 0 counts as success; the comparison turns
// that into the 1 or 0 of the key parsers.
int sound_at(SOUND_REF* ref, int i, const LINE_TOKENIZER* t, float volume, int permanent) {
  return sound_ref_parse(ref, i, t, volume, permanent, 0) >= 0;
}

// The sight form: both values clamped to 1 .. 31, increment = full - base.
DESC_PAIR sight_pair(const LINE_TOKENIZER* t) {
  // Clamping comes before the subtraction so that full experience cannot exceed 31 either: "sight
  // 5 40" gives base 5 and increment 31 - 5 = 26.
  const int base = clamp(t->int_value[1], 1, 31), full = clamp(t->int_value[2], 1, 31);
  return {base, full - base};
}

// Takes a file name, or "!" and the name of the description whose graphics are shared. Each form
// clears the field of the other, so the later of two file lines wins. A refused line leaves both
// fields as they were.
int parse_file_key(UNIT_DESC* d, const LINE_TOKENIZER* t) {
  const char* value = t->lower_text[1];
  if (value[0] != '!') {
    snprintf(d->file_name, sizeof d->file_name, "%s", value);
    d->source = nullptr;
    return 1;
  }
  // Class bit 0 means that the class does not share, so the line is refused before any lookup.
  const uint32_t wanted = d->share_class_bit();
  if (!wanted) {
    report_error(TAG, "%s cannot share graphics: %s\n", d->name, t->raw_text[1]);
    return 0;
  }
  UNIT_DESC* source = nullptr;
  if (!find_unit_of_class(value + 1, &source, 0, wanted, d, "file")) return 0;
  // A tank2 never broadcasts its graphics, so a description sharing one would never be served.
  if (source->flags & TANK2_DESC_CLASS_BIT) {
    report_error(TAG, "%s cannot share the graphics of the tank2 %s\n", d->name, source->name);
    return 0;
  }
  d->file_name[0] = 0;
  d->source = source;
  return 1;
}

// A nation name is tried first and stored as its own number. Otherwise the number is moved up by
// 2, so 1 .. 13 is stored as 3 .. 15.
int parse_camouflage(UNIT_DESC* d, const LINE_TOKENIZER* t) {
  const int nation = parse_nation(t->lower_text[1]);
  if (nation >= 0) {
    d->camouflage = nation;
    return 1;
  }
  const int n = t->int_value[1];
  if (n < 1 || n > 13) {
    report_error(TAG, "camouflage %s is no nation and no number 1 .. 13\n", t->raw_text[1]);
    return 0;
  }
  d->camouflage = n + 2;
  return 1;
}

int parse_refill(UNIT_DESC* d, const LINE_TOKENIZER* t, int which) {
  d->refill_cost[which] = t->int_value[1];
  // Adding 0.5 before the truncation rounds positive times to the nearest 1/256: 0.3 becomes 76.8
  // + 0.5 = 77.3, stored as 77.
  d->refill_time[which] = scale_float(t->float_value[2], 256.0f, 0.5f);
  return 1;
}

int parse_name_index(int32_t* field, int index) {
  // -1 is the lookup's answer for an unknown name; the field then keeps its earlier value.
  if (index == -1) return 0;
  *field = index;
  return 1;
}

// Keeps the name as a block of its own until finish looks it up. The new block is allocated before
// the old one is freed, so a failed allocation leaves the earlier name intact, and a repeated line
// replaces it without a leak.
int parse_crew_unit(UNIT_DESC* d, const LINE_TOKENIZER* t) {
  const size_t length = strlen(t->lower_text[1]) + 1;
  char* block = static_cast<char*>(mem_alloc(length, "crewunit"));
  if (!block) return 0;
  memcpy(block, t->lower_text[1], length);
  mem_free(d->crew_name);
  d->crew_name = block;
  return 1;
}

// Every death loops over the survivor count, on every machine: a count beyond the 16
// quarters the survivor search can fill is kept to them, with a report.
int parse_crew_number(UNIT_DESC* d, const LINE_TOKENIZER* t) {
  const int32_t n = t->int_value[1];
  // 20 is stored as 16 and -3 as 0. The line still counts as taken, and the comparison below
  // reports just the values that were changed.
  d->crew_number = n < 0 ? 0 : n > CREW_SURVIVORS_MAX ? CREW_SURVIVORS_MAX : n;
  if (d->crew_number != n)
    report_error(TAG, "crew_number %i of %s outside 0 .. %i\n", n, d->name, CREW_SURVIVORS_MAX);
  return 1;
}

int parse_explosion(EXPL_DESC** field, const LINE_TOKENIZER* t) {
  // found starts as null, so a lookup that succeeds without a description stores null, meaning no
  // explosion.
  DESC* found = nullptr;
  if (!find_desc(&g_explosions, t->lower_text[1], &found, 1, 0)) return 0;
  *field = static_cast<EXPL_DESC*>(found);
  return 1;
}

// The generic key of token 0; KEY_NOT_MINE when it is none.
int generic_key(UNIT_DESC* d, LINE_TOKENIZER* t) {
  const char* key = t->lower_text[0];
  auto is = [key](const char* k) { return !strcmp(key, k); };
  // The count includes the key itself: min(2) asks for the key and one value. Placed before &&, it
  // stops the line from being stored when tokens are missing.
  auto min = [t](int n) { return check_params(t, n); };
  if (is("name")) {
    if (!min(2)) return 0;
    // The raw text keeps the case as written. At most 39 characters are copied, which leaves room
    // for the terminator: a name of 45 characters loses its last 6.
    const size_t length = strnlen(t->raw_text[1], UNIT_DISPLAY_NAME_SIZE - 1);
    memcpy(d->display_name, t->raw_text[1], length);
    d->display_name[length] = 0;
    return 1;
  }
  if (is("file")) return min(2) && parse_file_key(d, t);
  if (is("camouflage")) return min(2) && parse_camouflage(d, t);
  // The comma expression answers 1 whatever was stored; the bare assignment would refuse a value
  // of 0.
  if (is("selector")) return min(2) && ((d->selector = t->int_value[1]), 1);
  if (is("health")) return min(2) && ((d->health = t->int_value[1]), 1);
  if (is("ammo1")) return min(2) && ((d->ammo1 = t->int_value[1]), 1);
  if (is("ammo2")) return min(2) && ((d->ammo2 = t->int_value[1]), 1);
  if (is("sight")) return min(3) && ((d->sight = sight_pair(t)), 1);
  if (is("targettype")) return min(2) && parse_name_index(&d->target_type, parse_target_type(t->lower_text[1]));
  if (is("attackpref")) {
    if (!min(3)) return 0;
    const int type = parse_target_type(t->lower_text[1]);
    // The type indexes attack_pref, so it is checked against both ends of the table before the
    // write.
    if (type < 0 || type >= TARGET_TYPES_MAX) return 0;
    d->attack_pref[type] = t->int_value[2];
    return 1;
  }
  if (is("scandelay")) return min(2) && ((d->scan_delay = t->int_value[1]), 1);
  if (is("dieexplosion")) return min(2) && parse_explosion(&d->death_explosion, t);
  if (is("mech")) return min(2) && ((d->mech = t->int_value[1] != 0), 1);
  if (is("reload1")) return min(3) && parse_refill(d, t, 0);
  if (is("reload2")) return min(3) && parse_refill(d, t, 1);
  if (is("repair")) return min(3) && parse_refill(d, t, 2);
  if (is("expa_loosehp")) {
    if (!min(3)) return 0;
    const int32_t base = scale_float(t->float_value[1], 256.0f, 0.5f);
    const int32_t full = scale_float(t->float_value[2], 256.0f, 0.5f);
    // Both ends are saturated 32-bit values, so their difference may not fit. Unsigned subtraction
    // wraps, where a signed one would be undefined.
    d->hp_loss = {base, int32_t(uint32_t(full) - uint32_t(base))};
    return 1;
  }
  if (is("canbecrushed")) return min(2) && ((d->can_be_crushed = t->int_value[1] != 0), 1);
  if (is("canattackpoint")) return min(2) && ((d->can_attack_point = t->int_value[1]), 1);
  if (is("alarmrange")) return min(3) && ((d->alarm_range = pair_of(t, 1)), 1);
  if (is("diesound")) return sound_at(&d->death_sound, 1, t, 0.6f, 1);
  if (is("sayselect")) return parse_select_sound(0, t, d->sounds.select);
  if (is("radius")) return min(2) && ((d->radius = t->int_value[1]), 1);
  if (is("sayack")) return parse_order_sound(0, t, d->sounds.ack);
  if (is("idlesnd_idle")) return sound_at(&d->idle_sound, 1, t, 0.03f, 1);
  if (is("idlesnd_move")) return sound_at(&d->moving_sound, 1, t, 0.04f, 1);
  if (is("armor")) return parse_armor(1, t, d->armour);
  if (is("dirboomtype")) return parse_name_index(&d->directed_explosion, parse_explosion_type(t->lower_text[1]));
  if (is("radboomtype")) return parse_name_index(&d->radial_explosion, parse_explosion_type(t->lower_text[1]));
  if (is("helltimefactor")) return (d->return_time_factor = t->float_value[1]), 1;
  if (is("seltype")) return parse_name_index(&d->selection_type, parse_select_unit_type(t->lower_text[1]));
  if (is("scream")) return parse_event_sound(1, t, d->sounds.events);
  if (is("crew_unit")) return parse_crew_unit(d, t);
  if (is("crew_number")) return parse_crew_number(d, t);
  if (is("crew_ver")) return (d->crew_experience = {scale_float(t->float_value[1], 256.0f, 0.0f), 0}), 1;
  if (is("paraani")) {
    const int n = t->int_value[1];
    // The valid kinds are 0 .. 9; a refused line keeps the earlier value, 8 by default.
    if (n < 0 || n >= PARA_ANIMATIONS) {
      report_error(TAG, "paraani %i outside 0 .. %i\n", n, PARA_ANIMATIONS - 1);
      return 0;
    }
    d->para_animation = n;
    return 1;
  }
  if (is("scoretype")) {
    const int c = parse_unit_class(t->lower_text[1]);
    return c != -1 && ((d->score_class = c), 1);
  }
  if (is("scorevalue")) return (d->score_value = t->int_value[1]), 1;
  // -1 is true in a condition, so callers have to compare with the KEY_ constants and not test the
  // answer as a yes or no.
  return KEY_NOT_MINE;
}

}  // namespace

int check_params(const LINE_TOKENIZER* tokens, int minimum) {
  if (tokens->count >= minimum) return 1;
  report_error(TAG, "to few params (%i) for %s", tokens->count, tokens->lower_text[0]);
  return 0;
}

// Example: tokens 10 and 4 give {10, -6}, a value that falls from 10 to 4 as experience grows.
DESC_PAIR pair_of(const LINE_TOKENIZER* tokens, int i) {
  const int32_t a = tokens->int_value[i], b = tokens->int_value[i + 1];
  return {a, int32_t(uint32_t(b) - uint32_t(a))};
}

int32_t scale_float(float value, float factor, float add) {
  const double v = double(value) * double(factor) + double(add);
  // NaN compares false with both bounds below and would reach the cast, which is undefined for it
  // and for values outside the range of int32_t.
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return int32_t(v);
}

// Clears result first, so a refused lookup leaves null there. With allow_none it may also answer 1
// with a null result, which the caller has to handle. desc must not be null, since the report
// reads its name.
int find_unit_of_class(const char* name, UNIT_DESC** result, int allow_none, uint32_t wanted, const UNIT_DESC* desc,
                       const char* key) {
  DESC* found = nullptr;
  *result = nullptr;
  if (!find_desc(&g_units, name, &found, allow_none, 0)) return 0;
  if (!found) return 1;
  UNIT_DESC* unit = static_cast<UNIT_DESC*>(found);
  // Constructors add their bit to those of their bases, so a description of a class derived from
  // the wanted one passes too. Comparing with desc keeps a description from naming itself.
  if (unit == desc || !(unit->flags & wanted)) {
    report_error(TAG, "%s of %s cannot name %s\n", key, desc->name, name);
    return 0;
  }
  *result = unit;
  return 1;
}

void graphics_path(char* buffer, uint32_t size, const char* file_name, const char* suffix) {
  // A path longer than the buffer is cut, and still terminated.
  snprintf(buffer, size, "%s%s", file_name, suffix);
}

// Turns armour into the share of damage let through, in 1/256, taking two values for each side.
// Armour 64 rising to 128 gives factor 192 and full 128, stored as {192, -64}; armour 256 lets
// nothing through. Sides follow each other, so side 1 reads tokens first + 3 and first + 4.
int parse_armor(int first, const LINE_TOKENIZER* tokens, ARMOUR_TABLE table) {
  const int hit = parse_hit_type(tokens->lower_text[first]);
  if (hit < 0 || hit >= HIT_TYPES_MAX) return 0;
  for (int side = 0; side < ARMOUR_SIDES; ++side) {
    const int factor = 256 - clamp(tokens->int_value[first + 1 + 2 * side], 0, 256);
    const int full = 256 - clamp(tokens->int_value[first + 2 + 2 * side], 0, 256);
    table[hit][side] = {factor, full - factor};
  }
  return 1;
}

int parse_select_sound(int key, const LINE_TOKENIZER* tokens, SOUND_REF* table) {
  const int rank = rank_at(tokens, key + 1);
  return rank >= 0 && sound_at(&table[rank], key + 2, tokens, 1.1f, 0);
}

int parse_order_sound(int key, const LINE_TOKENIZER* tokens, SOUND_REF (*table)[ORDER_SOUNDS]) {
  const int rank = rank_at(tokens, key + 1);
  if (rank < 0) return 0;
  const char* name = tokens->lower_text[key + 2];
  for (const ORDER_SOUND_NAME& order : kOrderSounds) {
    if (strcmp(order.name, name)) continue;
    // Parsing into a local record leaves the table unchanged when the sound is refused, and lets a
    // move sound be stored in both of its columns.
    SOUND_REF ref;
    sound_ref_init(&ref);
    if (!sound_at(&ref, key + 3, tokens, 1.1f, 0)) return 0;
    table[rank][order.number] = ref;
    if (order.number == 1) table[rank][10] = ref;
    return 1;
  }
  return 0;
}

int parse_event_sound(int first, const LINE_TOKENIZER* tokens, EVENT_SOUND (*table)[EVENT_SOUNDS]) {
  const int rank = rank_at(tokens, first);
  if (rank < 0) return 0;
  for (int e = 0; e < EVENT_SOUNDS; ++e) {
    if (strcmp(kEvents[e], tokens->lower_text[first + 2])) continue;
    EVENT_SOUND& record = table[rank][e];
    if (!sound_at(&record.sound, first + 3, tokens, 0.5f, 0)) return 0;
    // The value is stored after the sound has been accepted. On the line it stands before the
    // event name.
    record.value = tokens->int_value[first + 1];
    return 1;
  }
  return 0;
}

void init_rank_sounds(RANK_SOUNDS* sounds) {
  for (int r = 0; r < UNIT_RANKS; ++r) {
    // Index 0 has no rank below to copy from, so it starts with a null scheme instead of the mark.
    SOUND_SCHEME* scheme = r ? SOUND_NOT_GIVEN : nullptr;
    sound_ref_init(&sounds->select[r]);
    // This must follow sound_ref_init, so that the mark is what remains in the record.
    sounds->select[r].scheme = scheme;
    for (SOUND_REF& ref : sounds->ack[r]) {
      sound_ref_init(&ref);
      ref.scheme = scheme;
    }
    for (EVENT_SOUND& event : sounds->events[r]) {
      sound_ref_init(&event.sound);
      event.value = 0;
    }
  }
}

// Goes upwards so that gaps are filled in a chain: with just rank 1 given, rank 2 copies it, then
// rank 3 copies rank 2, and rank 4 copies rank 3. The mark is no real pointer, so this has to run
// before a scheme is used.
void finish_rank_sounds(RANK_SOUNDS* sounds) {
  for (int r = 1; r < UNIT_RANKS; ++r) {
    if (sounds->select[r].scheme == SOUND_NOT_GIVEN) sounds->select[r] = sounds->select[r - 1];
    for (int k = 0; k < ORDER_SOUNDS; ++k)
      if (sounds->ack[r][k].scheme == SOUND_NOT_GIVEN) sounds->ack[r][k] = sounds->ack[r - 1][k];
  }
}

UNIT_DESC::UNIT_DESC(const char* name) : DESC(name) {
  // A hit type without an armour line takes full damage, 256/256, at any experience.
  for (auto& hit : armour)
    for (DESC_PAIR& side : hit) side = {256, 0};
  sound_ref_init(&death_sound);
  init_rank_sounds(&sounds);
  sound_ref_init(&idle_sound);
  sound_ref_init(&moving_sound);
}

void UNIT_DESC::destroy() {
  mem_free(crew_name);
  // Cleared so that a second call does not free the block again.
  crew_name = nullptr;
  // A description freed with its graphics still loaded (a session load that failed half
  // way) must not leave its colour tables registered: a reload would write into them.
  if (graphics_loaded) free_resources();
}

// Unknown keys (-1) and refused lines (0) both become 0 here; the difference matters just between
// the classes.
int UNIT_DESC::parse_line(LINE_TOKENIZER* tokens) { return parse_key(tokens) == KEY_TAKEN; }

int UNIT_DESC::parse_key(LINE_TOKENIZER* tokens) { return generic_key(this, tokens); }

// Fills the rank sounds, checks that a class with graphics has a file or a source, then replaces
// the crew name by a pointer. If the crew is not found the name stays allocated, and destroy frees
// it.
int UNIT_DESC::finish() {
  finish_rank_sounds(&sounds);
  if (has_graphics() && !file_name[0] && !source) {
    report_error(TAG, "%s has neither a graphics file nor a source\n", name);
    return 0;
  }
  if (!crew_name) return 1;
  DESC* crew = nullptr;
  if (!find_desc(&g_units, crew_name, &crew, 0, 0)) return 0;
  mem_free(crew_name);
  crew_name = nullptr;
  crew_unit = static_cast<UNIT_DESC*>(crew);
  return 1;
}

void UNIT_DESC::share_graphics(UNIT_DESC*) {}
void UNIT_DESC::draw_remains(void*, uint32_t, int) {}
int UNIT_DESC::can_be_queued() { return 0; }
int UNIT_DESC::capacity() { return 0; }
int UNIT_DESC::may_take(UNIT_DESC*) { return 0; }
int UNIT_DESC::may_enter(UNIT_DESC*) { return 0; }
int UNIT_DESC::can_return(int) { return 0; }
// With this answer parse_file_key refuses "file !name"; a class that shares overrides it.
uint32_t UNIT_DESC::share_class_bit() const { return 0; }
int UNIT_DESC::has_graphics() const { return 1; }
int UNIT_DESC::mover_mode() const { return 0; }
int32_t UNIT_DESC::immobility_threshold() const { return 0; }

// Graphics come first, so a unit object is not created for a type that cannot be drawn.
UNIT* UNIT_DESC::make_unit_of(const char* unit_kind) {
  if (!load_graphics()) return nullptr;
  return unit_object_create(unit_kind, display_name);
}

// The crew's graphics load before the unit's own, so a missing crew or a failed load there stops
// the work before the unit's graphics are touched. If the unit's own load fails afterwards, the
// crew's graphics stay loaded.
UNIT* UNIT_DESC::make_crewed_unit(UNIT_DESC* crew, const char* unit_kind) {
  if (!crew || !crew->load_graphics()) return nullptr;
  return make_unit_of(unit_kind);
}

// The base constructor has already run, so the bits add up along the chain: flags is 1 for the
// root, 3 here, 7 for an engine and 15 for a vehicle.
TURN_DESC::TURN_DESC(const char* name) : UNIT_DESC(name) { flags |= TURN_DESC_CLASS_BIT; }

int TURN_DESC::parse_key(LINE_TOKENIZER* t) {
  // A known key with too few tokens answers 0 and is not passed on to the base.
  if (!strcmp(t->lower_text[0], "turndelay")) return check_params(t, 3) && ((turn_delay = pair_of(t, 1)), 1);
  return UNIT_DESC::parse_key(t);
}

ENGINE_DESC::ENGINE_DESC(const char* name) : TURN_DESC(name) { flags |= ENGINE_DESC_CLASS_BIT; }

int ENGINE_DESC::parse_key(LINE_TOKENIZER* t) {
  const char* key = t->lower_text[0];
  if (!strcmp(key, "engine")) {
    if (!check_params(t, 2)) return 0;
    const int type = parse_track_type(t->lower_text[1]);
    // A negative type is refused before the assignment, because mover_mode hands out track_type
    // unchanged.
    return type >= 0 && ((track_type = type), 1);
  }
  if (!strcmp(key, "movespeed")) {
    if (!check_params(t, 3)) return 0;
    move_speed = {scale_float(t->float_value[1], 256.0f, 0.0f), scale_float(t->float_value[2], 256.0f, 0.0f)};
    return 1;
  }
  if (!strcmp(key, "expa_crush")) return check_params(t, 3) && ((crush_experience = pair_of(t, 1)), 1);
  return TURN_DESC::parse_key(t);
}

int ENGINE_DESC::mover_mode() const { return track_type; }
int32_t VEHICLE_DESC::immobility_threshold() const { return moving_damage; }
int ENGINE_DESC::can_be_queued() { return 1; }
int ENGINE_DESC::can_return(int) { return 1; }

// Both references are set to their initial state, since a file may give neither a smoke nor its
// sound.
VEHICLE_DESC::VEHICLE_DESC(const char* name) : ENGINE_DESC(name) {
  flags |= VEHICLE_DESC_CLASS_BIT;
  init_anim_ref(&move_smoke);
  sound_ref_init(&move_smoke_sound);
}

int VEHICLE_DESC::parse_key(LINE_TOKENIZER* t) {
  const char* key = t->lower_text[0];
  if (!strcmp(key, "movedamagehp")) return check_params(t, 2) && ((moving_damage = t->int_value[1]), 1);
  // As with sounds, a negative answer is the refusal, and the comparison yields KEY_TAKEN or
  // KEY_REFUSED.
  if (!strcmp(key, "movesmoke")) return parse_anim_ref(&move_smoke, 1, t, 5, 0, 0, 0, 0) >= 0;
  if (!strcmp(key, "movesmokesound")) return sound_ref_parse(&move_smoke_sound, 1, t, 0.3f, 1, 0) >= 0;
  return ENGINE_DESC::parse_key(t);
}

STATIC_DESC::STATIC_DESC(const char* name) : UNIT_DESC(name) { flags |= STATIC_DESC_CLASS_BIT; }
