// Soldier descriptions: keys, finish, the soldier graphics file and the shared colour block.
#include "world/descriptions/units/soldier_desc.h"

#include <cstdio>
#include <cstring>

#include "engine/files/loaders.h"
#include "engine/files/tokenizer.h"
#include "engine/module/error_report.h"
#include "engine/module/memory.h"
#include "engine/pictures/palette.h"
#include "units/unit_services.h"
#include "world/descriptions/desc_collections.h"
#include "world/descriptions/units/unit_graphics.h"

// Parses soldier keys, settles dependent values in finish, and loads or shares the picture groups.
// A description with a file_name owns its group blocks; one without borrows its source's pointers
// through share_graphics and must not free them. All soldiers use one colour block, created by the
// first load that finds this pointer null and released when a file owner frees its resources. Keys
// are tried from the most derived class towards the base, while finish runs the base step first.
uint16_t* g_soldier_colours = nullptr;

namespace {

constexpr const char* TAG = "ZR_UNITS_DESC";
constexpr char kSoldierPalette[] = "sold.pl";

bool key_is(const LINE_TOKENIZER* t, const char* key) { return !strcmp(t->lower_text[0], key); }

// (a x 256 truncated, (b x 256 truncated) - base) of tokens 1 and 2.
DESC_PAIR speed_pair_of(const LINE_TOKENIZER* t) {
  const int32_t base = scale_float(t->float_value[1], 256.0f, 0.0f);
  const int32_t full = scale_float(t->float_value[2], 256.0f, 0.0f);
  // Speeds 1.5 and 2 give 384 and 512, stored as {384, 128}. Unsigned subtraction wraps where a
  // signed overflow would be undefined.
  return {base, int32_t(uint32_t(full) - uint32_t(base))};
}

}  // namespace

int32_t soldier_sequence_index(const char* name) {
  // The position is the row in anim_speed, and finish takes row 2 as run, so the order must not
  // change.
  static const char* const kSequences[] = {"stop", "fire", "run", "throw", "die"};
  for (int32_t i = 0; i < 5; ++i)
    if (!strcmp(name, kSequences[i])) return i;
  return -1;
}

namespace {

int parse_anim_speed(SOLDIER_DESC* d, const LINE_TOKENIZER* t) {
  // The count includes the key itself: 4 tokens give the standing pair, 6 add the crouched one,
  // and 5 would leave half a pair.
  if (t->count < 4 || t->count == 5) {
    report_error(TAG, "to few params (%i) for %s", t->count, t->lower_text[0]);
    return 0;
  }
  const int sequence = soldier_sequence_index(t->lower_text[1]);
  if (sequence < 0) return 0;
  d->anim_speed[sequence][0] = pair_of(t, 2);
  if (t->count >= 6) d->anim_speed[sequence][1] = pair_of(t, 4);
  return 1;
}

// The soldier keys of SOLDIER_DESC; KEY_NOT_MINE for others.
int soldier_key(SOLDIER_DESC* d, LINE_TOKENIZER* t) {
  if (key_is(t, "anispeed")) return parse_anim_speed(d, t);
  if (key_is(t, "crouchsight")) {
    if (!check_params(t, 3)) return 0;
    // Both ends are clamped before the difference is taken, so base plus increment stays within 1
    // .. 31: 0 and 40 become {1, 30}.
    const int b = t->int_value[1] < 1 ? 1 : t->int_value[1] > 31 ? 31 : t->int_value[1];
    const int f = t->int_value[2] < 1 ? 1 : t->int_value[2] > 31 ? 31 : t->int_value[2];
    d->crouch_sight = {b, f - b};
    return 1;
  }
  if (key_is(t, "cancrouchexpa")) {
    if (!check_params(t, 2)) return 0;
    d->crouch_experience = !strcmp(t->lower_text[1], "never") ? CROUCH_NEVER : t->int_value[1];
    return 1;
  }
  // The assignment runs only when check_params accepts the line; the trailing 1 makes the result
  // success even when the stored value is 0.
  if (key_is(t, "crouchtofire")) return check_params(t, 2) && ((d->crouch_to_fire = t->int_value[1] != 0), 1);
  if (key_is(t, "crouchmovespeed")) return check_params(t, 3) && ((d->crouch_move_speed = speed_pair_of(t)), 1);
  if (key_is(t, "gun_sayselect")) return parse_select_sound(0, t, d->gun_sounds.select);
  if (key_is(t, "gun_sayack")) return parse_order_sound(0, t, d->gun_sounds.ack);
  if (key_is(t, "gun_scream")) return parse_event_sound(1, t, d->gun_sounds.events);
  return KEY_NOT_MINE;
}

// Reads one group at the file's position; 0 reported.
int read_group(VFS_FILE* file, const char* path, const char* owner, int g, uint32_t* left, SOLDIER_GRAPHICS* out) {
  uint8_t head[8];
  if (*left < 8 || vfs_read(file, head, 8) != 8) {
    report_error(TAG, "%s\ngroup %i: past the end of the file\n", path, g);
    return 0;
  }
  *left -= 8;
  const uint32_t n = le32(head), s = le32(head + 4);
  // The product is taken in 64 bits, since n = 0x40000000 would wrap to 0 in 32 bits and pass.
  // This test also keeps the offset reads below inside the group.
  if (s > *left || uint64_t(n) * 4 > s) {
    report_error(TAG, "%s\ngroup %i: %u sprites in %u bytes do not fit the file\n", path, g, n, s);
    return 0;
  }
  *left -= s;
  const size_t table = size_t(n) * sizeof(RLE_SPRITE*);
  uint8_t* block = static_cast<uint8_t*>(mem_alloc(table + s + 1, "soldgr %s", owner));
  if (!block) return 0;
  uint8_t* bytes = block + table;
  if (vfs_read(file, bytes, s) != s) {
    report_error(TAG, "%s\ngroup %i: cannot be read\n", path, g);
    mem_free(block);
    return 0;
  }
  RLE_SPRITE** sprites = reinterpret_cast<RLE_SPRITE**>(block);
  for (uint32_t i = 0; i < n; ++i) {
    // Relative to the group's bytes, not to the file as in the paratrooper's pictures.
    const uint32_t offset = le32(bytes + 4 * i);
    char where[UNIT_FILE_NAME_SIZE + 16];
    snprintf(where, sizeof where, "%s group %i", path, g);
    if (offset >= s || !check_sprite(bytes + offset, s - offset, TAG, where, i)) {
      // check_sprite reports its own failures, so only the offset case, where it was not called,
      // needs a message here.
      if (offset >= s) report_error(TAG, "%s\ngroup %i sprite %u: offset outside the group\n", path, g, i);
      mem_free(block);
      return 0;
    }
    sprites[i] = reinterpret_cast<RLE_SPRITE*>(bytes + offset);
  }
  // Recorded only once all sprites have passed: a failing group frees its own block, and the
  // caller frees the earlier groups.
  out->counts[g] = int32_t(n);
  out->groups[g] = block;
  return 1;
}

}  // namespace

int read_soldier_graphics(const char* path, const char* owner, SOLDIER_GRAPHICS* graphics) {
  // Zeroed first, so that a failure halfway frees only groups that were really read.
  memset(graphics, 0, sizeof *graphics);
  VFS_OPEN_FILE file;
  if (!file_open_checked(path, &file.handle, 0)) return 0;
  uint32_t left = vfs_size(&file.handle);
  for (int g = 0; g < SOLDIER_GROUPS; ++g) {
    if (!read_group(&file.handle, path, owner, g, &left, graphics)) {
      free_soldier_graphics(graphics);
      return 0;
    }
  }
  return 1;
}

void free_soldier_graphics(SOLDIER_GRAPHICS* graphics) {
  // Sharing descriptions hold copies of these same pointers, so only the file's owner may free
  // them.
  for (void* group : graphics->groups) mem_free(group);
  memset(graphics, 0, sizeof *graphics);
}

INFANTRY_DESC::INFANTRY_DESC(const char* name) : STATIC_DESC(name) { flags |= INFANTRY_DESC_CLASS_BIT; }

int INFANTRY_DESC::parse_key(LINE_TOKENIZER* t) {
  if (key_is(t, "movespeed")) return (move_speed = speed_pair_of(t)), KEY_TAKEN;
  return STATIC_DESC::parse_key(t);
}

SOLDIER_DESC::SOLDIER_DESC(const char* name) : INFANTRY_DESC(name) {
  flags |= SOLDIER_DESC_CLASS_BIT;
  init_rank_sounds(&gun_sounds);
}

int SOLDIER_DESC::parse_key(LINE_TOKENIZER* t) {
  const int answer = soldier_key(this, t);
  return answer != KEY_NOT_MINE ? answer : INFANTRY_DESC::parse_key(t);
}

int SOLDIER_DESC::finish() {
  if (!UNIT_DESC::finish()) return 0;
  DESC_PAIR(&run)[2] = anim_speed[2];
  // A base of -1 asks for a run animation derived from the movement speed, divided by 16: a speed
  // of {384, 128} gives {24, 8}. Row 2 holds the standing pair, then the crouched one.
  if (run[0].base == -1) run[0] = {move_speed.base >> 4, move_speed.increment >> 4};
  if (run[1].base == -1) run[1] = {crouch_move_speed.base >> 4, crouch_move_speed.increment >> 4};
  finish_rank_sounds(&gun_sounds);
  return 1;
}

int SOLDIER_DESC::load_graphics() {
  if (graphics_loaded) return 1;
  // Without a file of its own the description asks its source to load; the pictures then arrive
  // through share_graphics.
  if (!file_name[0]) return source ? source->load_graphics() : 0;
  char path[UNIT_FILE_NAME_SIZE + 8];
  graphics_path(path, sizeof path, file_name, ".rs2");
  if (!read_soldier_graphics(path, display_name, &graphics)) return 0;
  if (!g_soldier_colours) {
    uint16_t* block = static_cast<uint16_t*>(mem_alloc(SOLDIER_COLOUR_BYTES, "soldpal %s", display_name));
    if (!block || !pal_register(PAL_KIND_TINTED, kSoldierPalette, block)) {
      // A failed registration is withdrawn as well, before its memory goes, as
      // register_colour_table does.
      if (block) pal_unregister(block);
      mem_free(block);
      free_soldier_graphics(&graphics);
      return 0;
    }
    g_soldier_colours = block;
  }
  // Set before the broadcast, because share_graphics copies this flag together with the pointers.
  graphics_loaded = 1;
  broadcast_share_graphics(this);
  return 1;
}

void SOLDIER_DESC::free_resources() {
  if (file_name[0]) {
    free_soldier_graphics(&graphics);
    // The next soldier load makes a new block; clearing the pointer frees it only once.
    if (g_soldier_colours) {
      pal_unregister(g_soldier_colours);
      mem_free(g_soldier_colours);
      g_soldier_colours = nullptr;
    }
  }
  // For a borrower this only forgets the pointers; the blocks stay with their owner.
  memset(&graphics, 0, sizeof graphics);
  graphics_loaded = 0;
}

void SOLDIER_DESC::share_graphics(UNIT_DESC* from) {
  // Owners of a file and descriptions with another source ignore the broadcast.
  if (file_name[0] || source != from) return;
  graphics = static_cast<SOLDIER_DESC*>(from)->graphics;
  graphics_loaded = from->graphics_loaded;
  // Passed on so that descriptions which name this one as their source receive the pictures too.
  broadcast_share_graphics(this);
}

int SOLDIER_DESC::may_enter(UNIT_DESC* other) {
  constexpr uint32_t kEnterable = APC_DESC_CLASS_BIT | FURG_DESC_CLASS_BIT | JEEP_DESC_CLASS_BIT |
                                  TOWGUN_DESC_CLASS_BIT | MACHINE_DESC_CLASS_BIT | HOUSE_DESC_CLASS_BIT;
  return other && (other->flags & kEnterable) != 0;
}

GUNER_DESC::GUNER_DESC(const char* name) : SOLDIER_DESC(name) {
  flags |= GUNER_DESC_CLASS_BIT;
  for (WEAPON_RECORD& w : weapons) init_weapon_record(&w);
}

int GUNER_DESC::parse_key(LINE_TOKENIZER* t) {
  if (key_is(t, "mineammo")) return (mine_stock = t->int_value[1]), KEY_TAKEN;
  if (key_is(t, "layminetime")) return check_params(t, 3) && ((lay_mine_time = pair_of(t, 1)), 1);
  if (key_is(t, "getminetime")) return check_params(t, 3) && ((get_mine_time = pair_of(t, 1)), 1);
  for (int block = 1; block <= 2; ++block) {
    // Blocks 1 and 2 fill weapons[0] and weapons[1]; a key neither block claims goes on to the
    // soldier keys.
    const int answer = weapon_key(&weapons[block - 1], t, block);
    if (answer != KEY_NOT_MINE) return answer;
  }
  return SOLDIER_DESC::parse_key(t);
}

int GUNER_DESC::finish() {
  if (!SOLDIER_DESC::finish()) return 0;
  // The first weapon's range, divided by 32, extends the alarm range: a range base of 640 adds 20.
  // It adds in place, so a second finish would add it again.
  alarm_range.base = int32_t(uint32_t(alarm_range.base) + uint32_t(weapons[0].range.base >> 5));
  alarm_range.increment = int32_t(uint32_t(alarm_range.increment) + uint32_t(weapons[0].range.increment >> 5));
  return 1;
}

UNIT* GUNER_DESC::make_unit() { return make_unit_of("guner"); }

ART_DESC::ART_DESC(const char* name) : SOLDIER_DESC(name) { flags |= ART_DESC_CLASS_BIT; }
