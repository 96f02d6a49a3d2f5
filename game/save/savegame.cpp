// Saved games: the writers of the save command, the readers of the session start, and
// the resumption of the tick in which the save was written.
#include "game/savegame.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "common/heap_string.h"
#include "controls/field/field_view.h"
#include "engine/files/sysfile.h"
#include "engine/maths/random.h"
#include "engine/module/error_report.h"
#include "engine/module/settings.h"
#include "engine/net/net_driver.h"
#include "engine/net/net_mplay_info.h"
#include "game/game_frame.h"
#include "game/game_mode.h"
#include "game/game_state.h"
#include "game/loading_screen.h"
#include "game/save/relocator.h"
#include "game/save/save_sections.h"
#include "game/save/save_test_seam.h"
#include "game/session.h"
#include "interface/windows/screen_setup.h"
#include "interface/windows/window_manager.h"
#include "platform/system/files.h"
#include "units/classes/house_unit.h"
#include "units/unit_occupancy.h"
#include "units/unit_services.h"
#include "world/descriptions/misc_desc.h"
#include "world/players/players.h"
#include "world/players/sides.h"
#include "world/players/support_groups.h"
#include "engine/pictures/palette.h"

const char* const GAME_SAV_PATH = "XCHNG\\game.sav";
const char* const MENU_SAV_PATH = "XCHNG\\menu.sav";

namespace {
constexpr const char* kTag = "SAVER";
constexpr uint32_t kTextSaveFolder = 72;
constexpr size_t kNameMax = 10;
constexpr size_t kGuidBytes = 16;

// Set by a load: the first frame finishes the tick in which the save was written.
bool g_resume_pending = false;

std::string save_folder() {
  HEAP_STRING folder = setting_get_string(str_load_format(kTextSaveFolder), str_format("%s", ""));
  std::string text = str_text(folder);
  str_free(folder);
  return text;
}

bool name_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '_' || c == '-' || c == '!';
}

// Units, support groups, reinforcements, wings and planes are numbered in list order before
// any section names them (houses name units, the game mode names support groups, the
// anti-aircraft units name planes).
void number_objects() {
  constexpr uint32_t kListBound = 1u << 20;   // a list longer than this is not walked further
  g_save_ids.clear();
  uint32_t n = 0;
  for (UNIT* u = g_unit_table.first; u && n <= UNIT_TABLE_SIZE; u = u->next_unit, ++n) g_save_ids.number(SAVE_UNITS, u);
  n = 0;
  for (SUPPORT_GROUP* g = g_all_support_groups; g && n < kListBound; g = g->next, ++n)
    g_save_ids.number(SAVE_SUPPORT_GROUPS, g);
  n = 0;
  for (REINFORCEMENT* r = g_reinforcements; r && n < kListBound; r = r->next, ++n)
    g_save_ids.number(SAVE_REINFORCEMENTS, r);
  wings_number();
}

void write_body(SAVE_STREAM* s, int network, std::vector<uint32_t>* ends) {
  number_objects();
  const uint32_t start = s->written;
  const auto end = [&] {
    if (ends) ends->push_back(s->written - start);
  };
  save_u32(s, SAVE_MAGIC);
  save_u32(s, SAVE_VERSION);
  end();
  void (*const single[])(SAVE_STREAM*) = {save_clock, save_map_set, save_generators, save_game_mode, save_catalogues,
                                          save_briefing};
  for (auto* section : single) section(s), end();
  save_players(s, network), end();
  void (*const world[])(SAVE_STREAM*) = {save_map_section, save_buildings, save_mission, units_save, save_support,
                                         wings_save, save_pools, save_emitters, save_view};
  for (auto* section : world) section(s), end();
}

int write_save(const char* name, int network, const uint8_t* identity) {
  if (!save_name_valid(name, network)) return 0;
  if (!network && !single_save_fits()) return 0;
  const std::string path = save_folder() + name;
  if (!plat_path_stays_inside(path.c_str())) {
    report_error(kTag, "Can't create savegame\n%s", path.c_str());
    return 0;
  }
  SAVE_STREAM stream;
  if (!save_stream_open(&stream, path.c_str(), SAVE_MODE_WRITE_UPDATE)) {
    report_error(kTag, "Can't create savegame\n%s", path.c_str());
    return 0;
  }
  save_stream_set_level(&stream, 1);
  if (network) {
    save_bytes(&stream, identity, kGuidBytes);
    const NET_MACHINE& m = net_machine();
    uint32_t connected = 0;
    for (uint32_t n = 0; n < 32; ++n)
      if (m.drv.active & (1u << n) && n < NET_PLAYERS && m.session.net_to_slot[n] >= 0)
        connected |= 1u << m.session.net_to_slot[n];
    save_u32(&stream, connected);
  }
  save_file_block(&stream, MENU_SAV_PATH);
  write_body(&stream, network, nullptr);
  // Writing may have taken long: the whole screen is drawn again.
  g_window_manager.redraw_all_windows = 1;
  if (!save_stream_close(&stream)) {
    report_error(kTag, "Can't create savegame\n%s", path.c_str());
    return 0;
  }
  return 1;
}

// One step of the load: a section of the body, or a step of the session's own start
// (skipped when only the sections are read).
struct LOAD_STEP {
  int (*run)(SAVE_READER* r, int network);
  bool session;
};

SAVE_CLOCK g_clock_kept;
GAME_STATE g_game_kept;

int step_prepare(SAVE_READER*, int) {
  // The start block would give the setting's tick length: the saved clock holds.
  g_game_kept = g_game;
  if (!session_prepare_load()) return 0;
  g_game.tick_ms = g_game_kept.tick_ms;
  g_game.ticks_per_turn = g_game_kept.ticks_per_turn;
  g_game.start_time = g_game_kept.start_time;
  g_game.game_tick = g_game_kept.game_tick;
  loadscreen_open();
  return 1;
}
int step_pump(SAVE_READER*, int) {
  loadscreen_pump();
  return 1;
}
int step_descriptions(SAVE_READER*, int) { return load_descriptions_step(); }
int step_mission_desc(SAVE_READER*, int) { return read_mission_desc() && g_game.game_mode->read_mission_desc(); }
// The loading screen's steps 4 and 5 come at other points in network and single play.
int step_four_network(SAVE_READER*, int network) {
  if (network) loadscreen_set_step(4);
  return 1;
}
int step_four_single(SAVE_READER*, int network) {
  if (!network) loadscreen_set_step(4);
  return 1;
}
int step_five_network(SAVE_READER*, int network) {
  if (network) loadscreen_set_step(5);
  return 1;
}
int step_five_single(SAVE_READER*, int network) {
  if (!network) loadscreen_set_step(5);
  return 1;
}
int step_air_wings(SAVE_READER*, int) { return reset_air_wings(); }
int step_field(SAVE_READER*, int) { return field_start(); }
int step_graphics(SAVE_READER*, int) {
  if (!load_graphics_step()) return 0;
  apply_brightness_settings();
  if (!pal_reload_all(PAL_RELOAD_ALL)) return 0;
  loadscreen_set_step(19);
  set_current_player();
  return hud_open() && g_game.game_mode->start_view();
}
// Network play: the players the front end no longer names have left (reason 3); the
// others take the names it gives.
int step_network_players(SAVE_READER*, int network) {
  if (!network) return 1;
  MPLAY_INFO info;
  if (!mplay_info_read(MPLAY_INFO_PATH, &info)) return 0;
  for (int p = 0; p < MPLAY_SLOTS; ++p) {
    const MPLAY_ENTRY& e = info.entries[p];
    if (e.net_id != MPLAY_EMPTY_ID) {
      std::snprintf(g_players[p].name, sizeof g_players[p].name, "%s", e.name);
      continue;
    }
    const uint8_t state = g_players[p].state;
    if (state != PLAYER_EMPTY && state != PLAYER_REMOVED) g_game.game_mode->side_left(p, 3);
  }
  update_side_masks();
  return 1;
}
int step_twenty(SAVE_READER*, int) {
  loadscreen_set_step(20);
  return 1;
}

int sec_map_set(SAVE_READER* r, int) { return load_map_set(r); }
int sec_mode(SAVE_READER* r, int) { return load_generators(r) && load_game_mode(r); }
int sec_catalogues(SAVE_READER* r, int) { return load_catalogues(r) && load_briefing(r); }
int sec_players_map(SAVE_READER* r, int network) { return load_players_section(r, network) && load_map_section(r); }
int sec_houses(SAVE_READER* r, int) { return load_buildings(r); }
int sec_world(SAVE_READER* r, int) { return load_mission(r) && units_load(r) && load_support_section(r); }
int sec_wings(SAVE_READER* r, int) { return wings_load(r); }
int sec_pools(SAVE_READER* r, int) { return load_pools(r); }
int sec_emitters(SAVE_READER* r, int) { return load_emitters(r); }
int sec_relocate(SAVE_READER* r, int) {
  save_reader_section(r, "relocation");
  g_game.start_time += g_save_clock.load_time - g_save_clock.save_time;
  if (g_game.game_mode) g_game.game_mode->relocate();
  return relocate_entry_points() && units_relocate() && relocate_support() && wings_relocate() && relocate_buildings();
}
int sec_view(SAVE_READER* r, int) { return load_view(r); }

const LOAD_STEP kSteps[] = {
    {step_prepare, true},        {sec_map_set, false},      {step_pump, true},
    {sec_mode, false},           {step_descriptions, true}, {sec_catalogues, false},
    {step_mission_desc, true},   {step_four_network, true}, {sec_players_map, false},
    {sec_houses, false},         {step_four_single, true},  {sec_world, false},
    {step_air_wings, true},      {step_five_network, true}, {sec_wings, false},
    {sec_pools, false},          {step_five_single, true},  {step_field, true},
    {sec_emitters, false},       {sec_relocate, false},     {step_graphics, true},
    {sec_view, false},           {step_network_players, true}, {step_twenty, true},
};

// Magic, version and clock: the first words of every body.
int read_head(SAVE_READER* r) {
  save_reader_section(r, "head");
  const uint32_t first = load_u32(r);
  if (r->failed) return 0;
  if (first != SAVE_MAGIC) {
    // A body without the magic is the old form: its first word is the tick length.
    g_game.tick_ms = first;
    return load_clock(r, SAVE_VERSION_OLD);
  }
  const uint32_t version = load_u32(r);
  if (r->failed) return 0;
  if (version == SAVE_VERSION_OLD) {
    g_game.tick_ms = load_u32(r);
    return load_clock(r, SAVE_VERSION_OLD);
  }
  if (version != SAVE_VERSION_I16_SUMS && version != SAVE_VERSION)
    return save_reader_fail(r, "version %u", version);
  return load_clock(r, version);
}

int run_load(SAVE_READER* r, int network, bool session) {
  relocation_reset();
  if (!read_head(r)) return 0;
  for (const LOAD_STEP& step : kSteps) {
    if (step.session && !session) continue;
    if (!step.run(r, network)) {
      if (!r->failed) report_error(kTag, "The saved game could not be started (section %s)\n", r->section);
      return 0;
    }
    if (r->failed) return 0;
  }
  save_reader_section(r, "end");
  if (save_reader_left(r) != 0) return save_reader_fail(r, "%zu bytes after the body", save_reader_left(r));
  if (!house_places_fit(r)) return 0;
  // The saved occupancy words must be what the loaded units mark.
  if (!occupancy_recount()) return save_reader_fail(r, "the occupancy layer differs from the units' marks");
  return 1;
}

// The load ends like a new start; the turn logic goes on from the saved turn.
void finish_load(const uint32_t states[2]) {
  random_set_states(states[0], states[1]);
  const uint32_t now = net_clock();
  g_game.frame_time = now;
  g_game.next_tick_time = now + g_game.tick_ms;
  g_game.pause_flags = 0;
  NET_MACHINE& m = net_machine();
  const uint32_t per_turn = g_game.ticks_per_turn ? g_game.ticks_per_turn : 1;
  // The save ran in the last tick of its turn, after the turn's blocks.
  const uint32_t turns_done = (g_game.game_tick + 1) / per_turn;
  m.drv.store.turn = uint16_t(turns_done + 1);
  m.drv.out_turn = uint16_t(turns_done);
  m.session.tick_counter = turns_done * per_turn;
  m.block_encoded = 0;
  g_resume_pending = true;
}

int load_game(int network) {
  std::vector<uint8_t> body = save_read_file(GAME_SAV_PATH);
  SYSFILE probe = SYSFILE_CLOSED;
  const bool exists = sysfile_open(&probe, GAME_SAV_PATH, 0);
  sysfile_close(&probe);
  if (!exists) {
    report_error(kTag, "Can't open savegame.");
    return 0;
  }
  SAVE_READER r;
  save_reader_init(&r, body.data(), body.size());
  g_resume_pending = false;
  if (!run_load(&r, network, true)) return 0;
  // The later steps may draw from the generators: the saved states come back.
  const uint32_t states[2] = {g_save_clock.sync_state, g_save_clock.local_state};
  finish_load(states);
  return 1;
}
}  // namespace

int save_name_valid(const char* name, int network) {
  const size_t length = name ? strnlen(name, kNameMax + 5) : 0;
  const char* extension = network ? ".sms" : ".sss";
  const bool fits = length > 4 && length - 4 <= kNameMax && std::strcmp(name + length - 4, extension) == 0;
  bool characters = fits;
  for (size_t i = 0; characters && i < length - 4; ++i) characters = name_char(name[i]);
  if (characters) return 1;
  report_error(kTag, "Can't create savegame\n%s: a name is 1 to %zu of A-Z, 0-9, space, _, - and ! with %s",
               name ? name : "", kNameMax, extension);
  return 0;
}

namespace {
SAVE_WRITER g_save_writer = nullptr;
}  // namespace

void set_save_writer(SAVE_WRITER writer) { g_save_writer = writer; }

int save_game_single(const char* name) { return g_save_writer ? g_save_writer(name, 0, nullptr) : write_save(name, 0, nullptr); }
int save_game_multi(const char* name, const uint8_t* identity) {
  return g_save_writer ? g_save_writer(name, 1, identity) : write_save(name, 1, identity);
}

int load_game_single() { return load_game(0); }
int load_game_multi() { return load_game(1); }

void save_body_to_memory(std::vector<uint8_t>* out, int network, std::vector<uint32_t>* section_ends) {
  out->clear();
  if (section_ends) section_ends->clear();
  SAVE_STREAM stream;
  save_stream_open_memory(&stream, out);
  write_body(&stream, network, section_ends);
  save_stream_close(&stream);
}

int load_body_sections(const uint8_t* body, size_t size, int network) {
  SAVE_READER r;
  save_reader_init(&r, body, size);
  r.write_files = 0;
  const GAME_STATE kept = g_game;
  const int ok = run_load(&r, network, false);
  // The session's own clock and mode stay what they were.
  g_game.network_play = kept.network_play;
  g_game.text_library = kept.text_library;
  return ok;
}

int save_resume_tick() {
  if (!g_resume_pending) return 0;
  g_resume_pending = false;
  // The tick's counters moved on before its world update, as the turn logic does.
  ++g_game.game_tick;
  const GAME_FRAME_STEPS& steps = g_game_frame_steps;
  steps.age_fog();
  steps.tick_effects();
  steps.mode_tick();
  steps.mission_tick();
  steps.update_units();
  steps.air_wings_tick();
  return 1;
}
