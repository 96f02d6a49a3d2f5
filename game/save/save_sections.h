// The sections of a save body: one writer, one reader and, where references are saved,
// one relocation pass per section. Writers number the objects they save in g_save_ids;
// readers check every count, index and link against the body and its range, record the
// objects they re-create in the relocators and defer the references they read; a failed
// read is reported under SAVER with its section and answers 0.
#pragma once
#include <cstdint>
#include <vector>

#include "game/save/save_stream.h"

constexpr uint32_t SAVE_MAGIC = 0x56455232;      // the bytes "2REV"
constexpr uint32_t SAVE_VERSION_OLD = 0;
constexpr uint32_t SAVE_VERSION_I16_SUMS = 256;  // group sums only in the i16 fields
constexpr uint32_t SAVE_VERSION = 257;           // the 32-bit group sums follow the groups

// Identities of pooled records: a fixed base plus stride x index.
constexpr uint32_t SAVE_MAP_POOL_BASE = 0x10000000u;
constexpr uint32_t SAVE_MAP_RECORD_STRIDE = 5;
constexpr uint32_t SAVE_SHOT_POOL_BASE = 0x20000000u;
constexpr uint32_t SAVE_SHOT_RECORD_STRIDE = 28;
// Phrase lines: the block of phrase i is saved at this value plus i x the step.
constexpr uint32_t SAVE_PHRASE_BASE = 0x30000000u;
constexpr uint32_t SAVE_PHRASE_STEP = 0x10000u;

// What the clock section told the rest of the load.
struct SAVE_CLOCK {
  uint32_t save_time = 0;
  uint32_t load_time = 0;
  uint32_t version = SAVE_VERSION;
  uint32_t sync_state = 0;    // the generators of section 5
  uint32_t local_state = 0;
};
extern SAVE_CLOCK g_save_clock;

// The whole file of an exchange-folder path, empty when it is missing.
std::vector<uint8_t> save_read_file(const char* path);
// Writes the bytes as the whole file (created anew); 0 (reported) when it cannot.
int save_write_file(const char* path, const uint8_t* data, size_t size);
// u32 size and the file's bytes; the reader writes them back.
void save_file_block(SAVE_STREAM* s, const char* path);
int load_file_block(SAVE_READER* r, const char* path);

// Sections 3 to 9: clock, map set, generators, game mode, catalogues, briefing, players.
void save_clock(SAVE_STREAM* s);
int load_clock(SAVE_READER* r, uint32_t version);   // tick_ms is read already for version 0
void save_map_set(SAVE_STREAM* s);
int load_map_set(SAVE_READER* r);
void save_generators(SAVE_STREAM* s);
int load_generators(SAVE_READER* r);
void save_game_mode(SAVE_STREAM* s);
int load_game_mode(SAVE_READER* r);
void save_catalogues(SAVE_STREAM* s);
int load_catalogues(SAVE_READER* r);
void save_briefing(SAVE_STREAM* s);
int load_briefing(SAVE_READER* r);
// Network form: 13 records and the side table; single form: players 0 to 3.
void save_players(SAVE_STREAM* s, int network);
int load_players_section(SAVE_READER* r, int network);
// The single form keeps players 0 to 3 only: 0 (reported) when a player above 3 plays.
int single_save_fits();

// Sections 10 and 11: the map; houses, bridges and remains.
void save_map_section(SAVE_STREAM* s);
int load_map_section(SAVE_READER* r);
void save_buildings(SAVE_STREAM* s);
int load_buildings(SAVE_READER* r);
// Entry points' arrivals and alert times; houses' units and remains' descriptions.
int relocate_entry_points();
int relocate_buildings();

// Sections 12 and 14: scripts, census and groups; support queues, groups, reinforcements.
void save_mission(SAVE_STREAM* s);
int load_mission(SAVE_READER* r);
void save_support(SAVE_STREAM* s);
int load_support_section(SAVE_READER* r);
int relocate_support();

// Section 13 (the units) and 15 (the wings).
void units_save(SAVE_STREAM* s);
int units_load(SAVE_READER* r);
int units_relocate();
// Wings are numbered in list order, their planes wing by wing (with the plane types as the
// catalogue numbers them); the units' anti-aircraft targets name planes, so the numbering
// comes before any section.
void wings_number();
void wings_save(SAVE_STREAM* s);
int wings_load(SAVE_READER* r);
int wings_relocate();

// Sections 16 to 18: shot and effect pools, emitters, view.
void save_pools(SAVE_STREAM* s);
int load_pools(SAVE_READER* r);
void save_emitters(SAVE_STREAM* s);
int load_emitters(SAVE_READER* r);
void save_view(SAVE_STREAM* s);
int load_view(SAVE_READER* r);

// The pool references of the map-object and shot pools.
uint32_t save_map_record_ref(uint16_t index);   // 0 for none
// The index of a saved reference, MAP_NO_RECORD for 0; 0 (reported) off the pool or its stride.
int load_map_record_ref(SAVE_READER* r, uint32_t ref, uint16_t* index);
