// The palette registry: every colour table of the game, where its colours come from, and
// the loads that adjust them for brightness and map set and convert them for the display.
#pragma once
#include <cstdint>

constexpr uint32_t PAL_SOURCE_SIZE = 128;   // 127 characters and the terminator
constexpr int PAL_TINTS = 16;

// Kinds of table; the destination's size follows from the kind.
enum : uint32_t {
  PAL_KIND_GAME = 0,          // 256 colours
  PAL_KIND_GAME_FADED = 1,    // 512: 256 colours, then their faded variants
  PAL_KIND_TINTED = 2,        // 8192: 16 blocks of 256 tinted colours and their faded variants
  PAL_KIND_TERRAIN = 3,       // 256 colours; bright greys darkened in map set 1
  PAL_KIND_TERRAIN_BIG = 4,   // 16384 colours, as kind 3
  PAL_KIND_PLAIN = 5,         // 256 colours, not adjusted
  PAL_KIND_LEVELLED = 6,      // 256 entries of 4 bytes: colour, level byte, spare byte
  PAL_KIND_PLAIN_4 = 7,       // 256 entries of 4 bytes, not adjusted
  PAL_KIND_INTERFACE = 8,     // 256 colours, adjusted where the interface builds its colours
  PAL_KIND_MINIMAP = 9,       // the minimap's colour image
};

// Reload masks.
enum : int32_t { PAL_RELOAD_INTERFACE = 1, PAL_RELOAD_GAME = 2, PAL_RELOAD_ALL = -1 };

// One registered table.
struct PALETTE_ENTRY {
  PALETTE_ENTRY* next;           // the newest entry is first
  uint32_t kind;
  char source[PAL_SOURCE_SIZE];  // a file name, or "!reader!argument"
  void* destination;             // the caller's table
};

// Tint records of kind 2 tables: (tR, tG, tB), 250 = unchanged; a first value of -1 copies
// the block's colours unchanged. All -1 until the misc description sets them.
extern int32_t g_pal_tints[PAL_TINTS][3];
// Sets tint record k (0 .. 15; others are ignored); it takes effect at the next reload.
void pal_set_tint(int k, int32_t r, int32_t g, int32_t b);

// Loads the map state's minimap colour image into the entry's destination (rows of 128
// colours) and gives the map's width and height in cells; 0 on failure.
typedef int (*PAL_MINIMAP_LOADER)(int32_t* width, int32_t* height);
void pal_set_minimap_loader(PAL_MINIMAP_LOADER loader);

// Registers a table in front of the registry. Once palettes are active (after the first
// reload) it is loaded at once and the load's result returned; before, 1. A source longer
// than 127 characters is refused: 0, reported, nothing registered.
int pal_register(uint32_t kind, const char* source, void* destination);
// Registers a table held in record `record` of a .rs2 file; loaded at once when active.
int pal_register_record(uint32_t kind, const char* file, uint32_t record, void* destination);
// Registers a table read from the bytes at offset of a file (several tables in one file);
// loaded at once when active.
int pal_register_range(uint32_t kind, const char* file, uint32_t offset, void* destination);
// Removes and frees the first entry of that destination.
void pal_unregister(const void* destination);
// Frees every entry; the registry stays active.
void pal_unregister_all();
// Activates the registry and loads every selected entry, newest first: mask bit 1 selects
// kind 8, bit 2 the others. The first failing load stops the walk: 0.
int pal_reload_all(int32_t mask);
// Loads one entry by its kind; kinds above 9 do nothing. 0 when its source fails.
int pal_load_entry(PALETTE_ENTRY* entry);
// Brightness factors; they take effect at the next reload.
void pal_set_game_brightness(float factor);
void pal_set_interface_brightness(float factor);
// Scales n RGB565 colours by the interface factor and converts them for the display.
void pal_apply_interface_brightness(uint16_t* colours, int n);
// The .rs2 record reader: argument "record!file"; the bytes read into destination.
uint32_t pal_read_rs2_record(const char* argument, void* destination, uint32_t maximum);

// The byte-range reader: argument "offset!file"; maximum bytes from the offset.
uint32_t pal_read_byte_range(const char* argument, void* destination, uint32_t maximum);
// The registry's head, for diagnostics and tests.
PALETTE_ENTRY* pal_registry();
