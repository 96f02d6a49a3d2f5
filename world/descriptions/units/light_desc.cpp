// Emplacements, paratroopers, crates and houses: keys, graphics and the paratrooper's
// picture file.
#include "world/descriptions/units/light_desc.h"

#include <cstring>

#include "engine/files/loaders.h"
#include "engine/files/tokenizer.h"
#include "engine/module/error_report.h"
#include "engine/module/memory.h"
#include "engine/pictures/palette.h"
#include "world/descriptions/units/gun_desc.h"
#include "world/descriptions/units/vehicle_desc.h"

namespace {
// Fills four light unit classes from text keys, checks them and loads the pictures they draw with.
// Where a class overrides parse_key, it tries its own keys first and hands the rest to its base
// class. Emplacement and paratrooper own a colour table and a picture block, loaded together and
// freed together; crates draw with their crew's pictures and houses have none. A set
// graphics_loaded makes a repeated load return at once, and free_resources clears it so that
// loading can start again.
constexpr const char* TAG = "ZR_UNITS_DESC";
bool key_is(const LINE_TOKENIZER* t, const char* key) { return !strcmp(t->lower_text[0], key); }
// The emplacement's layers draw its base's and weapon's shadows (33 .. 65) with the shadow blit.
RowCoding machine_coding(uint32_t index) { return index >= 33 ? RowCoding::shadow : RowCoding::blend; }
}  // namespace

// ---- machine ----

MACHINE_DESC::MACHINE_DESC(const char* name) : STATIC_DESC(name) {
  flags |= MACHINE_DESC_CLASS_BIT;
  init_weapon_record(&weapon);
}

int MACHINE_DESC::parse_key(LINE_TOKENIZER* t) {
  if (key_is(t, "art")) return parse_crew_key(this, t, &crew, 1);
  if (key_is(t, "gunturndelay")) return (gun_turn_delay = t->int_value[1]), KEY_TAKEN;
  if (key_is(t, "aninum")) return (animation = t->int_value[1]), KEY_TAKEN;
  // Block 0 is the emplacement's only weapon. Any answer but KEY_NOT_MINE, a refusal included,
  // ends the search here, so the base class never sees a key the weapon has rejected.
  const int answer = weapon_key(&weapon, t, 0);
  return answer != KEY_NOT_MINE ? answer : STATIC_DESC::parse_key(t);
}

int MACHINE_DESC::finish() { return check_crew(this, crew) && STATIC_DESC::finish(); }

int MACHINE_DESC::load_resources() {
  if (!read_hot_tables(file_name, 0, hot, 2)) return 0;
  // Only the crew places are converted; the muzzles in hot[0] stay as read. The conversion works
  // in place, turning (10, 20) into (25, 15), so it must run once per read.
  convert_hot_table(hot[1]);
  return 1;
}

int MACHINE_DESC::load_graphics() {
  if (graphics_loaded) return 1;
  if (!load_colours_and_pack(PAL_KIND_GAME_FADED, file_name, colours, sprites, MACHINE_SPRITES, &pack,
                             machine_coding)) return 0;
  graphics_loaded = 1;
  return 1;
}

void MACHINE_DESC::free_resources() {
  // A non-null pack doubles as the sign that the colours are registered. The sprite pointers lead
  // into the pack, so they are cleared along with it.
  free_colours_and_pack(pack ? colours : nullptr, &pack);
  memset(sprites, 0, sizeof sprites);
  graphics_loaded = 0;
}

UNIT* MACHINE_DESC::make_unit() { return make_crewed_unit(crew, "machine"); }
int MACHINE_DESC::may_take(UNIT_DESC* other) { return is_soldier(other); }
int MACHINE_DESC::may_enter(UNIT_DESC* other) { return other && (other->flags & FURG_DESC_CLASS_BIT); }

// ---- para ----

int read_para_pictures(const char* path, PARA_PICTURES* pictures) {
  *pictures = {};
  VFS_OPEN_FILE file;
  if (!file_open_checked(path, &file.handle, 0)) return 0;
  const uint32_t size = vfs_size(&file.handle);
  uint8_t head[4];
  if (size < 4 || vfs_read(&file.handle, head, 4) != 4) {
    report_error(TAG, "%s\nno frame count\n", path);
    return 0;
  }
  const uint32_t n = le32(head), rest = size - 4;
  // 64 bits keep the size test honest: with n = 0x20000000 the 2n offsets take 2^32 bytes, which
  // would wrap to 0 in 32 bits and pass.
  const uint64_t sprites = uint64_t(n) * 2;
  if (sprites * 4 > rest) {
    report_error(TAG, "%s\n%u frames do not fit the file\n", path, n);
    return 0;
  }
  const size_t table = size_t(sprites) * sizeof(RLE_SPRITE*);
  // One block holds the pointers and then the file bytes, so a single free releases both. The
  // extra byte keeps the request above zero even for a file with no frames.
  uint8_t* block = static_cast<uint8_t*>(mem_alloc(table + rest + 1, "parapic"));
  if (!block) return 0;
  uint8_t* bytes = block + table;   // the file from offset 4
  if (vfs_read(&file.handle, bytes, rest) != rest) {
    report_error(TAG, "%s\ncannot be read\n", path);
    mem_free(block);
    return 0;
  }
  const uint64_t table_end = 4 + sprites * 4;
  RLE_SPRITE** pointers = reinterpret_cast<RLE_SPRITE**>(block);
  for (uint32_t i = 0; i < sprites; ++i) {
    // Offsets count from the start of the file while bytes begins at offset 4, hence the offset -
    // 4 below. With n = 2 the table ends at 4 + 16 = 20, so 20 is the lowest offset accepted, at
    // bytes + 16.
    const uint32_t offset = le32(bytes + 4 * i);
    if (offset < table_end || offset >= size) {
      report_error(TAG, "%s\nsprite %u: offset %u outside the pictures\n", path, i, offset);
      mem_free(block);
      return 0;
    }
    if (!check_sprite(bytes + (offset - 4), size - offset, TAG, path, i)) {
      mem_free(block);
      return 0;
    }
    pointers[i] = reinterpret_cast<RLE_SPRITE*>(bytes + (offset - 4));
  }
  // Filled in only after every sprite has passed; on each failure path the caller is left with the
  // zeroed struct.
  pictures->frames = int32_t(n);
  pictures->block = block;
  return 1;
}

void free_para_pictures(PARA_PICTURES* pictures) {
  mem_free(pictures->block);
  *pictures = {};
}

PARA_DESC::PARA_DESC(const char* name) : STATIC_DESC(name) { flags |= PARA_DESC_CLASS_BIT; }

int PARA_DESC::parse_key(LINE_TOKENIZER* t) {
  if (key_is(t, "paraframedelay")) return (frame_delay = t->int_value[1]), KEY_TAKEN;
  if (key_is(t, "paraanicenter")) return (animation_centre = t->int_value[1]), KEY_TAKEN;
  if (key_is(t, "art")) return parse_crew_key(this, t, &crew, 0);
  if (key_is(t, "fallspeed")) return (fall_speed = scale_float(t->float_value[1], 256.0f, 0.0f)), KEY_TAKEN;
  return STATIC_DESC::parse_key(t);
}

int PARA_DESC::finish() {
  if (!check_crew(this, crew)) return 0;
  // Scaling by 256 truncates, so a small speed ends here too: 0.003 x 256 = 0.768 becomes 0.
  if (fall_speed == 0) {
    report_error(TAG, "%s falls at speed 0 and would never land\n", name);
    return 0;
  }
  return STATIC_DESC::finish();
}

int PARA_DESC::load_graphics() {
  if (graphics_loaded) return 1;
  if (!register_colour_table(PAL_KIND_GAME, file_name, colours)) return 0;
  char path[UNIT_FILE_NAME_SIZE + 8];
  graphics_path(path, sizeof path, file_name, ".pck");
  if (!read_para_pictures(path, &pictures)) {
    // The colours were registered first, so they are withdrawn here; otherwise a failed load would
    // leave them registered with no block to tell free_resources about them.
    pal_unregister(colours);
    return 0;
  }
  graphics_loaded = 1;
  return 1;
}

void PARA_DESC::free_resources() {
  // Must come before free_para_pictures, which clears the block pointer tested here.
  if (pictures.block) pal_unregister(colours);
  free_para_pictures(&pictures);
  graphics_loaded = 0;
}

UNIT* PARA_DESC::make_unit() { return make_crewed_unit(crew, "para"); }

// ---- crate ----

CRATE_DESC::CRATE_DESC(const char* name) : STATIC_DESC(name) { flags |= CRATE_DESC_CLASS_BIT; }

int CRATE_DESC::parse_key(LINE_TOKENIZER* t) {
  if (key_is(t, "art")) return parse_crew_key(this, t, &crew, 1);
  if (key_is(t, "ani")) {
    const int group = t->int_value[1];
    if (group < 0 || group >= PARA_ANIMATIONS) {
      report_error(TAG, "ani %i outside 0 .. %i\n", group, PARA_ANIMATIONS - 1);
      return KEY_REFUSED;
    }
    animation_group = group;
    return KEY_TAKEN;
  }
  return STATIC_DESC::parse_key(t);
}

int CRATE_DESC::finish() { return check_crew(this, crew) && STATIC_DESC::finish(); }

// Leaves the crate's own graphics_loaded alone; each call goes to the crew, which returns at once
// when it is already loaded.
int CRATE_DESC::load_graphics() { return crew && crew->load_graphics(); }

UNIT* CRATE_DESC::make_unit() { return make_unit_of("crate"); }

// ---- house ----

HOUSE_DESC::HOUSE_DESC(const char* name) : UNIT_DESC(name) { flags |= HOUSE_DESC_CLASS_BIT; }

int HOUSE_DESC::load_graphics() {
  graphics_loaded = 1;
  return 1;
}

UNIT* HOUSE_DESC::make_unit() { return make_unit_of("house"); }
// Narrower than SOLDIER_DESC::may_enter, which lists houses for every soldier: an ART_DESC lacks
// the guner bit and is turned away here.
int HOUSE_DESC::may_take(UNIT_DESC* other) { return other && (other->flags & GUNER_DESC_CLASS_BIT); }
