// The palette registry: registration, the colour arithmetic of each kind, the source
// readers and the reloads.
#include "engine/pictures/palette.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/byte_order.h"
#include "engine/files/data_paths.h"
#include "engine/module/error_report.h"
#include "engine/files/loaders.h"
#include "engine/module/memory.h"
#include "engine/module/module_globals.h"
#include "engine/pictures/palette_test_seam.h"
#include "interface/resources/user_palette.h"
#include "renderer/draw_interface.h"
#include "world/descriptions/animat_desc.h"


// Keeps a linked list of palette entries, each tying a source to a destination table, and fills
// those tables on load. While g_active is false, registering only links an entry; pal_reload_all
// sets the flag, and from then on registering also loads. pal_load_entry picks a loader by kind,
// which reads a file or a named reader, does its arithmetic on RGB565 colours and converts them
// for the renderer last. Tints, brightness and map set are read during a load, so changing them
// leaves filled tables as they are until the next reload.
int32_t g_pal_tints[PAL_TINTS][3] = {
    {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1},
    {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1},
};

// An index out of range is ignored. A red value of -1 turns the tint off, whatever green and blue
// hold.
void pal_set_tint(int k, int32_t r, int32_t g, int32_t b) {
  if (k < 0 || k >= PAL_TINTS) return;
  g_pal_tints[k][0] = r;
  g_pal_tints[k][1] = g;
  g_pal_tints[k][2] = b;
}

namespace {

constexpr const char* TAG = "PALETTE";
constexpr int COLOURS = 256;
// Colours per tint: 256 tinted ones, then their 256 faded copies.
constexpr int TINT_BLOCK = 512;
constexpr int BIG_COLOURS = 16384;
// Both the row pitch of the minimap image, in colours, and the largest width and height handled.
constexpr int MINIMAP_ROW = 128;
constexpr double MAP_SET_1_GAME = 1.2;
constexpr double MAP_SET_1_GREY = 0.7;

// Readers a source "!reader!argument" can name, by their fixed identifiers.
typedef uint32_t (*PAL_READER)(const char* argument, void* destination, uint32_t maximum);
struct READER_NAME {
  const char* id;
  PAL_READER reader;
};
constexpr const char* RS2_READER_ID = "rs2";
constexpr const char* RANGE_READER_ID = "range";
const READER_NAME READERS[] = {{RS2_READER_ID, pal_read_rs2_record},
                              {RANGE_READER_ID, pal_read_byte_range},
                              {ANI_COLOR_READER_ID, color_palette_generate},
                              {"user", user_palette_generate}};

PALETTE_ENTRY* g_registry = nullptr;
bool g_active = false;
float g_game_factor = 1.0f;
float g_interface_factor = 1.0f;
PAL_MINIMAP_LOADER g_minimap_loader = nullptr;

struct RGB {
  int r, g, b;
};

// The low bits stay zero, so 0xFFFF splits into 248, 252, 248 and not 255 each.
RGB split(uint16_t c) { return {(c >> 8) & 0xF8, (c >> 3) & 0xFC, (c & 0x1F) << 3}; }

// Channels must lie in 0 to 255: a blue of 256 would spill into the green bits.
uint16_t pack(RGB c) { return uint16_t(((c.r & 0xF8) << 8) | ((c.g & 0xFC) << 3) | (c.b >> 3)); }

int clamp_channel(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

int scale_channel(int channel, double factor) {
  const double v = double(channel) * factor;
  // Written as a negation so that a NaN product also gives 0 and never reaches the conversion to
  // int.
  if (!(v > 0.0)) return 0;
  return v >= 255.0 ? 255 : int(v);
}

RGB scale(RGB c, double factor) {
  return {scale_channel(c.r, factor), scale_channel(c.g, factor), scale_channel(c.b, factor)};
}

// The largest difference between two channels: small for greys, large for strong colours.
int spread(RGB c) {
  const int rg = std::abs(c.r - c.g), gb = std::abs(c.g - c.b), rb = std::abs(c.r - c.b);
  return rg > gb ? (rg > rb ? rg : rb) : (gb > rb ? gb : rb);
}

int mean(RGB c) { return (c.r + c.g + c.b) / 3; }

// Channels 120, 124, 120 have spread 4 and mean 121; 4 is below 30 and 121 above 100, so they
// count as bright grey.
bool bright_grey(RGB c) { return spread(c) < mean(c) / 4 && mean(c) > 100; }

// Recolours near-greys only and returns stronger colours and the key unchanged. A tint value of
// 250 keeps the mean: with mean 100, a spread up to 20 is tinted, and a value of 125 gives 50. The
// 64-bit product keeps large tint values from overflowing.
uint16_t tint(uint16_t colour, const int32_t t[3]) {
  if (colour == COLOUR_KEY) return colour;
  const RGB c = split(colour);
  const int a = mean(c);
  if (spread(c) > a / 5) return colour;
  auto tinted = [&](int32_t factor) { return clamp_channel(int(int64_t(a) * factor / 250)); };
  return pack({tinted(t[0]), tinted(t[1]), tinted(t[2])});
}

// Averages each channel with a pale grey taken from the colour's mean, which halves the contrast.
// Black has m = 63 and becomes 31 per channel before packing; 248, 252, 248 has m = 126 and its
// red falls to 187.
uint16_t faded(uint16_t colour) {
  if (colour == COLOUR_KEY) return colour;
  const RGB c = split(colour);
  const int m = (mean(c) + 255) / 4;
  auto fade = [&](int channel) { return clamp_channel((m + channel) / 2); };
  return pack({fade(c.r), fade(c.g), fade(c.b)});
}

// Game colours: the game factor, 1.2 times that in map set 1. The colour key stays the key.
void adjust_game(uint16_t* colours, int n) {
  const double factor = double(g_game_factor) * (g_map_set == 1 ? MAP_SET_1_GAME : 1.0);
  for (int i = 0; i < n; ++i)
    if (colours[i] != COLOUR_KEY) colours[i] = pack(scale(split(colours[i]), factor));
}

// Terrain colours: the game factor; in map set 1 bright greys by 0.7 times it.
void adjust_terrain(uint16_t* colours, int n) {
  const double factor = g_game_factor;
  for (int i = 0; i < n; ++i) {
    if (colours[i] == COLOUR_KEY) continue;
    const RGB c = split(colours[i]);
    colours[i] = pack(scale(c, g_map_set == 1 && bright_grey(c) ? factor * MAP_SET_1_GREY : factor));
  }
}

// Converts in place. Without a draw interface or its converter the table stays in RGB565.
void convert_keyed(uint16_t* colours, int n) {
  if (n > 0 && g_draw_interface && g_draw_interface->op.convert_pixels_keyed)
    g_draw_interface->op.convert_pixels_keyed(colours, colours, n);
}

void convert_strided(uint32_t* entries, int n) {
  if (n > 0 && g_draw_interface && g_draw_interface->op.convert_pixels_strided)
    g_draw_interface->op.convert_pixels_strided(entries, entries, n);
}

bool is_reader_source(const char* source) { return source[0] == '!'; }

// Reads up to n bytes of the entry's source; the count delivered, 0 on failure. A file is
// read whole or not at all; a reader may deliver less.
uint32_t read_source(const PALETTE_ENTRY& entry, uint8_t* out, uint32_t n) {
  if (!is_reader_source(entry.source)) return file_read_range(entry.source, 0, out, int32_t(n)) ? n : 0;
  const char* id = entry.source + 1;
  const char* end = std::strchr(id, '!');
  // Without a second exclamation mark the rest of the source is the id and the reader gets an
  // empty argument.
  const size_t id_length = end ? size_t(end - id) : std::strlen(id);
  for (const READER_NAME& known : READERS) {
    if (std::strlen(known.id) == id_length && std::strncmp(known.id, id, id_length) == 0) {
      const uint32_t got = known.reader(end ? end + 1 : "", out, n);
      // The cap keeps callers inside their buffer should a reader report more than was asked for.
      return got < n ? got : n;
    }
  }
  report_error(TAG, "Unknown palette reader in %s\n", entry.source);
  return 0;
}

// Reads RGB565 colours into a table; the count read (whole colours only).
int read_colours(const PALETTE_ENTRY& entry, uint16_t* table, int count) {
  std::vector<uint8_t> bytes(size_t(count) * 2);
  // The division drops a trailing half colour: 5 bytes give 2 colours.
  const int got = int(read_source(entry, bytes.data(), uint32_t(bytes.size())) / 2);
  for (int i = 0; i < got; ++i) table[i] = get_u16_le(&bytes[size_t(i) * 2]);
  return got;
}

int read_entries(const PALETTE_ENTRY& entry, uint32_t* table, int count) {
  std::vector<uint8_t> bytes(size_t(count) * 4);
  const int got = int(read_source(entry, bytes.data(), uint32_t(bytes.size())) / 4);
  for (int i = 0; i < got; ++i) table[i] = get_u32_le(&bytes[size_t(i) * 4]);
  return got;
}

// Needs all 256 colours; a short source fails, but the colours it did deliver are already in the
// table.
int load_game(const PALETTE_ENTRY& entry, uint16_t* table, bool with_faded) {
  if (read_colours(entry, table, COLOURS) != COLOURS) return 0;
  int n = COLOURS;
  if (with_faded) {
    // Made from the colours before brightness, so that adjust_game scales both halves exactly
    // once.
    for (int i = 0; i < COLOURS; ++i) table[COLOURS + i] = faded(table[i]);
    n = 2 * COLOURS;
  }
  adjust_game(table, n);
  convert_keyed(table, n);
  return 1;
}

// Takes plain files only. The table must hold 16 blocks of 512, that is 8192 colours; reading into
// base first leaves it untouched when the read fails.
int load_tinted(const PALETTE_ENTRY& entry, uint16_t* table) {
  if (is_reader_source(entry.source)) return 0;
  uint16_t base[COLOURS];
  if (read_colours(entry, base, COLOURS) != COLOURS) return 0;
  for (int k = 0; k < PAL_TINTS; ++k) {
    uint16_t* block = table + k * TINT_BLOCK;
    for (int i = 0; i < COLOURS; ++i) {
      block[i] = g_pal_tints[k][0] == -1 ? base[i] : tint(base[i], g_pal_tints[k]);
      block[COLOURS + i] = faded(block[i]);
    }
  }
  const int n = PAL_TINTS * TINT_BLOCK;
  // The game factor alone: the extra 1.2 of map set 1 is not applied to this kind.
  const double factor = g_game_factor;
  for (int i = 0; i < n; ++i)
    if (table[i] != COLOUR_KEY) table[i] = pack(scale(split(table[i]), factor));
  convert_keyed(table, n);
  return 1;
}

// Kinds 3, 4, 5 and 8: as many colours as the source delivers.
int load_colours(const PALETTE_ENTRY& entry, uint16_t* table, int count, bool terrain) {
  const int n = read_colours(entry, table, count);
  // A short source is accepted, and entries past n keep their old contents.
  if (n < 1) return 0;
  if (terrain) adjust_terrain(table, n);
  convert_keyed(table, n);
  return 1;
}

// Kinds 6 and 7: 4-byte entries of colour, level byte and spare byte.
int load_levelled(const PALETTE_ENTRY& entry, uint32_t* table, bool adjust) {
  const int n = read_entries(entry, table, COLOURS);
  if (n < 1) return 0;
  if (adjust) {
    for (int i = 0; i < n; ++i) {
      // The level byte lowers the ceiling of all three channels: level 55 gives a cap of 200, so a
      // channel scaled to 230 ends at 200.
      const int cap = 255 - int((table[i] >> 16) & 0xFF);
      RGB c = scale(split(uint16_t(table[i])), g_game_factor);
      c = {c.r < cap ? c.r : cap, c.g < cap ? c.g : cap, c.b < cap ? c.b : cap};
      // The upper half holds the level and spare bytes and must survive the new colour.
      table[i] = (table[i] & 0xFFFF0000u) | pack(c);
    }
  }
  convert_strided(table, n);
  return 1;
}

int load_minimap(const PALETTE_ENTRY& entry) {
  int32_t width = 0, height = 0;
  if (!g_minimap_loader || !entry.destination || !g_minimap_loader(&width, &height)) return 0;
  // One oversized side halves both, which keeps the proportions: 200 by 100 becomes 100 by 50.
  if (width > MINIMAP_ROW || height > MINIMAP_ROW) {
    width /= 2;
    height /= 2;
  }
  // The clamps hold the loop within 128 by 128 colours whatever size the loader reports.
  width = width < 0 ? 0 : (width > MINIMAP_ROW ? MINIMAP_ROW : width);
  height = height < 0 ? 0 : (height > MINIMAP_ROW ? MINIMAP_ROW : height);
  auto* image = static_cast<uint16_t*>(entry.destination);
  for (int32_t row = 0; row < height; ++row) {
    // Rows start 128 colours apart even when the picture is narrower, so each one is handled
    // separately.
    adjust_terrain(image + row * MINIMAP_ROW, width);
    convert_keyed(image + row * MINIMAP_ROW, width);
  }
  return 1;
}

// Interface palettes answer only to their own mask bit; kinds above PAL_KIND_MINIMAP are otherwise
// never reloaded.
bool selected(uint32_t kind, int32_t mask) {
  if (kind == PAL_KIND_INTERFACE) return mask & PAL_RELOAD_INTERFACE;
  return kind <= PAL_KIND_MINIMAP && (mask & PAL_RELOAD_GAME);
}

// Allocates and links an entry; null (reported) when the source does not fit its field.
PALETTE_ENTRY* add_entry(uint32_t kind, const char* source, const char* tag_name, void* destination) {
  // A length equal to the field size is refused too, as the closing zero needs a byte.
  if (std::strlen(source) >= PAL_SOURCE_SIZE) {
    report_error(TAG, "Palette source too long: %.127s...\n", source);
    return nullptr;
  }
  auto* entry = static_cast<PALETTE_ENTRY*>(mem_alloc(sizeof(PALETTE_ENTRY), "pal:%s", tag_name));
  if (!entry) return nullptr;
  // New entries go to the head, so reloads run from the newest to the oldest.
  entry->next = g_registry;
  entry->kind = kind;
  std::snprintf(entry->source, sizeof entry->source, "%s", source);
  entry->destination = destination;
  g_registry = entry;
  return entry;
}

}  // namespace

void pal_set_minimap_loader(PAL_MINIMAP_LOADER loader) { g_minimap_loader = loader; }

// The entry keeps the bare destination pointer, so the table must outlive the registration. When
// the load fails the result is 0 but the entry stays linked, and a later reload tries it again.
int pal_register(uint32_t kind, const char* source, void* destination) {
  if (!source) source = "";
  PALETTE_ENTRY* entry = add_entry(kind, source, source, destination);
  if (!entry) return 0;
  return g_active ? pal_load_entry(entry) : 1;
}

namespace {
// A colour table read by one of the registry's readers from a part of the file.
int register_through_reader(const char* reader, uint32_t kind, const char* file, uint32_t part, void* destination) {
  if (!file) file = "";
  // Larger than the entry's field, so an overlong name, even when cut here, still fails the length
  // check in add_entry.
  char source[PAL_SOURCE_SIZE + 32];
  // Record 3 of a file f becomes !rs2!3!f, which read_source splits again at the exclamation
  // marks.
  std::snprintf(source, sizeof source, "!%s!%u!%s", reader, part, file);
  PALETTE_ENTRY* entry = add_entry(kind, source, file, destination);
  if (!entry) return 0;
  return g_active ? pal_load_entry(entry) : 1;
}
}  // namespace

int pal_register_record(uint32_t kind, const char* file, uint32_t record, void* destination) {
  return register_through_reader(RS2_READER_ID, kind, file, record, destination);
}

int pal_register_range(uint32_t kind, const char* file, uint32_t offset, void* destination) {
  return register_through_reader(RANGE_READER_ID, kind, file, offset, destination);
}

// Removes one entry, the newest for this destination; a table registered twice needs two calls.
void pal_unregister(const void* destination) {
  // Walking the links rather than the entries lets the head be removed like any other entry.
  for (PALETTE_ENTRY** link = &g_registry; *link; link = &(*link)->next) {
    if ((*link)->destination != destination) continue;
    PALETTE_ENTRY* entry = *link;
    *link = entry->next;
    mem_free(entry);
    return;
  }
}

void pal_unregister_all() {
  while (PALETTE_ENTRY* entry = g_registry) {
    // The head moves on before the entry is freed, since next lies inside it.
    g_registry = entry->next;
    mem_free(entry);
  }
}

int pal_reload_all(int32_t mask) {
  // Set before loading, so it stays on even when an entry fails.
  g_active = true;
  for (PALETTE_ENTRY* entry = g_registry; entry; entry = entry->next) {
    // The first failure ends the reload; entries after it keep their old colours.
    if (selected(entry->kind, mask) && !pal_load_entry(entry)) return 0;
  }
  return 1;
}

int pal_load_entry(PALETTE_ENTRY* entry) {
  auto* colours = static_cast<uint16_t*>(entry->destination);
  switch (entry->kind) {
    case PAL_KIND_GAME: return load_game(*entry, colours, false);
    case PAL_KIND_GAME_FADED: return load_game(*entry, colours, true);
    case PAL_KIND_TINTED: return load_tinted(*entry, colours);
    case PAL_KIND_TERRAIN: return load_colours(*entry, colours, COLOURS, true);
    case PAL_KIND_TERRAIN_BIG: return load_colours(*entry, colours, BIG_COLOURS, true);
    case PAL_KIND_PLAIN: return load_colours(*entry, colours, COLOURS, false);
    case PAL_KIND_LEVELLED: return load_levelled(*entry, static_cast<uint32_t*>(entry->destination), true);
    case PAL_KIND_PLAIN_4: return load_levelled(*entry, static_cast<uint32_t*>(entry->destination), false);
    case PAL_KIND_INTERFACE: return load_colours(*entry, colours, COLOURS, false);
    case PAL_KIND_MINIMAP: return load_minimap(*entry);
    // An unknown kind counts as loaded, so it cannot stop a reload.
    default: return 1;
  }
}

void pal_set_game_brightness(float factor) { g_game_factor = factor; }

void pal_set_interface_brightness(float factor) { g_interface_factor = factor; }

// Expects RGB565 colours not yet converted; a second call on the same table would scale and
// convert them again.
void pal_apply_interface_brightness(uint16_t* colours, int n) {
  for (int i = 0; i < n; ++i)
    if (colours[i] != COLOUR_KEY) colours[i] = pack(scale(split(colours[i]), g_interface_factor));
  convert_keyed(colours, n);
}

uint32_t pal_read_rs2_record(const char* argument, void* destination, uint32_t maximum) {
  uint32_t record = 0;
  const char* p = argument;
  if (*p < '0' || *p > '9') return 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    // Stops before the next digit could overflow: at most 429496728 may be multiplied, which gives
    // 4294967289 with a last digit of 9.
    if (record > (0xFFFFFFFFu - 9) / 10) return 0;
    record = record * 10 + uint32_t(*p - '0');
  }
  // The number must be followed by an exclamation mark and a file name that is not empty.
  if (*p != '!' || p[1] == 0) return 0;
  return rs2_read_record(p + 1, record, destination, maximum);
}

uint32_t pal_read_byte_range(const char* argument, void* destination, uint32_t maximum) {
  uint32_t offset = 0;
  const char* p = argument;
  if (*p < '0' || *p > '9') return 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    // A lower limit than for records, because the offset is passed on as a signed 32-bit value.
    if (offset > (0x7FFFFFFFu - 9) / 10) return 0;
    offset = offset * 10 + uint32_t(*p - '0');
  }
  if (*p != '!' || p[1] == 0 || maximum > 0x7FFFFFFFu) return 0;
  // All or nothing: a range running short yields 0, not a partial count.
  return file_read_range(p + 1, int32_t(offset), destination, int32_t(maximum)) ? maximum : 0;
}

PALETTE_ENTRY* pal_registry() { return g_registry; }

// Tints, brightness factors and the minimap loader keep their values.
void pal_test_reset() {
  pal_unregister_all();
  g_active = false;
}
