// The session lifecycle: the module's game init and done callbacks, the new-mission
// start with its loading steps, the switch from the loading wait to the running game,
// and the orderly end.
#include "game/session.h"

#include <cstdlib>

#include "common/callback_lists.h"
#include "common/heap_string.h"
#include "common/settings_source.h"
#include "controls/commands/command_queue.h"
#include "engine/files/data_paths.h"
#include "engine/files/vfs.h"
#include "engine/input/input.h"
#include "engine/input/keymap.h"
#include "engine/maths/random.h"
#include "engine/module/error_report.h"
#include "engine/module/module_globals.h"
#include "engine/module/settings.h"
#include "engine/module/static_registration.h"
#include "engine/net/net_driver.h"
#include "engine/net/net_session_calls.h"
#include "engine/net/net_session_hooks.h"
#include "engine/pictures/palette.h"
#include "engine/sound/sound_manager.h"
#include "engine/sound/woofers.h"
#include "game/game_frame.h"
#include "game/game_mode.h"
#include "game/game_state.h"
#include "game/loading_screen.h"
#include "game/mission_groups.h"
#include "game/mission_results.h"
#include "game/mission_scripts.h"
#include "game/savegame.h"
#include "controls/game_menu.h"
#include "interface/boxes/message_box.h"
#include "interface/text/message_log.h"
#include "controls/field/field_view.h"
#include "interface/cursor/cursor.h"
#include "interface/resources/interface_desc.h"
#include "interface/resources/user_palette.h"
#include "interface/windows/screen_setup.h"
#include "platform/system/files.h"
#include "renderer/draw_interface.h"
#include "units/unit_services.h"
#include "world/descriptions/animat_desc.h"
#include "world/descriptions/desc_collections.h"
#include "world/descriptions/misc_desc.h"
#include "world/descriptions/name_tables.h"
#include "world/effects/effect_pools.h"
#include "world/land/clipped_records.h"
#include "world/land/land_registry.h"
#include "world/map/land_base.h"
#include "world/map/map_files.h"
#include "world/map/map_state.h"
#include "world/map/mines.h"
#include "world/players/players.h"
#include "world/players/sight.h"

namespace {

constexpr const char* kTag = "SESSION";
constexpr uint32_t TEXT_TICK_LENGTH = 63;
constexpr uint32_t TEXT_BRIGHTNESS = 46;
constexpr uint32_t SINGLE_TICK_MS = 40;
constexpr uint32_t SINGLE_TICKS_PER_TURN = 4;

// What the end needs to know about the start.
struct SESSION_STATE {
  int links_taken;     // game_module_init took the renderer link
  int started;         // the start returned 1
};
SESSION_STATE g_session;

// Headless runs: TOLVAR_AUTOQUIT_FRAMES=N, the local player quits as through the menu's quit
// page after N frames of the running game; TOLVAR_AUTOQUIT_TURNS=N, it leaves through the leave command once N
// turns have run, so that every machine of a network game given the same N ends after the
// same turn, or as soon as the game has recorded the local player's result (nobody is there
// to press the end box's leave).
long autoquit_after(const char* variable) {
  const char* text = std::getenv(variable);
  return text && *text ? std::atol(text) : 0;
}
long g_frames_played = 0;
bool g_turns_quit = false;
bool g_started_in_command = false;  // the local player commanded when the game began

void pump() { loadscreen_pump(); }
void step(int n) { loadscreen_set_step(n); }

// Runs the loaders in order, a pump or a step number after each; the first 0 ends it.
constexpr int NOTHING = -1, PUMP = 0;
struct LOAD_STEP {
  int (*load)();
  int after;   // NOTHING, PUMP, or the step number to report
};
int run_steps(const LOAD_STEP* steps, int n) {
  for (int i = 0; i < n; ++i) {
    if (!steps[i].load()) return 0;
    if (steps[i].after > 0) step(steps[i].after);
    else if (steps[i].after == PUMP) pump();
  }
  return 1;
}

int create_game_mode() {
  g_game.game_mode = cgame_create(g_game.network_play);
  if (g_game.game_mode) return 1;
  report_error(kTag, "Not enough memory for the game mode\n");
  return 0;
}

// Generators, game mode, data paths, key map, sound, screen state, network session.
int prepare_common() {
  random_seed(SESSION_SEED);
  command_session_reset();
  if (!create_game_mode()) return 0;
  if (!datapath_init()) return 0;
  if (!keymap_load()) return 0;
  if (!sound_init()) return 0;
  if (!hud_init()) return 0;
  return net_open() ? 1 : 0;
}

int reset_the_clock() {
  const uint32_t now = net_clock();
  g_game.game_tick = 0;
  g_game.pause_flags = 0;
  g_game.frame_time = g_game.start_time = now;
  g_game.next_tick_time = now + g_game.tick_ms;
  return 1;
}

int reload_palettes() {
  apply_brightness_settings();
  return pal_reload_all(PAL_RELOAD_ALL);
}

int open_the_screen() {
  set_current_player();
  return hud_open();
}

int mode_setup_starts() { return g_game.game_mode->setup_starts(); }
int run_scripts_once() {
  scripts_run_all();
  return 1;
}
int mode_bind_groups() { return g_game.game_mode->bind_groups(); }
int mode_start_view() { return g_game.game_mode->start_view(); }

int place_on_map() {
  place_bridges_and_houses();
  for (UNIT* unit = g_unit_table.first; unit; unit = unit->next_unit) put_on_map(unit);
  groups_take_unit_sides();
  return 1;
}

// From the map stamps to the first camera position (loading steps 19 and 20).
int finish_load() {
  static const LOAD_STEP steps[] = {
      {place_on_map, NOTHING},  {reset_the_clock, PUMP},   {reload_palettes, 19},
      {open_the_screen, PUMP},  {mode_setup_starts, NOTHING}, {run_scripts_once, NOTHING},
      {mode_bind_groups, PUMP}, {mode_start_view, 20},
  };
  return run_steps(steps, int(sizeof steps / sizeof steps[0]));
}

void free_collections_graphics() {
  free_collection_graphics(&g_avia);
  free_collection_graphics(&g_units);
  free_collection_graphics(&g_shots);
  free_collection_graphics(&g_explosions);
  free_collection_graphics(&g_animat);
}
void free_collections() {
  free_desc_collection(&g_avia);
  free_desc_collection(&g_units);
  free_desc_collection(&g_shots);
  free_desc_collection(&g_explosions);
  free_desc_collection(&g_animat);
}

}  // namespace

int read_start_block() {
  const MODULE_CONTEXT* context = module_context();
  if (!context) return 0;
  g_game.network_play = context->multiplayer != 0;
  if (g_game.network_play) {
    // The turn logic divides by the turn length and paces by the tick length.
    if (context->net_tick_ms < 1 || context->net_ticks_per_turn < 1) {
      report_error(kTag, "Bad network tick length %i ms or ticks per turn %i\n", context->net_tick_ms,
                   context->net_ticks_per_turn);
      return 0;
    }
    g_game.tick_ms = uint32_t(context->net_tick_ms);
    g_game.ticks_per_turn = uint32_t(context->net_ticks_per_turn);
  } else {
    const int32_t ms = setting_get_int(str_load_format(TEXT_TICK_LENGTH), int32_t(SINGLE_TICK_MS));
    g_game.tick_ms = ms >= 1 ? uint32_t(ms) : SINGLE_TICK_MS;
    g_game.ticks_per_turn = SINGLE_TICKS_PER_TURN;
  }
  g_game.text_library = g_text_library = context->texts;
  return 1;
}

void apply_brightness_settings() {
  const int32_t interface = setting_get_int(str_load_format(TEXT_BRIGHTNESS, 0), 100);
  const int32_t game = setting_get_int(str_load_format(TEXT_BRIGHTNESS, int32_t(g_map.map_set) + 1), 100);
  pal_set_interface_brightness(float(double(interface) * 0.01));
  pal_set_game_brightness(float(double(game) * 0.01));
}

int session_prepare_load() {
  if (!read_start_block()) return 0;
  g_game.frame_time = net_clock();
  return prepare_common();
}

int load_descriptions_step() {
  static const LOAD_STEP steps[] = {
      {load_name_tables, NOTHING},
      {[] { return load_desc_collection(&g_animat); }, 1},
      {[] { return load_desc_collection(&g_explosions); }, PUMP},
      {[] { return load_desc_collection(&g_shots); }, PUMP},
      {[] { return resolve_explosion_shots(&g_explosions); }, 2},
      {[] { return load_desc_collection(&g_units); }, PUMP},
      {[] { return load_desc_collection(&g_avia); }, 3},
      {load_mines_desc, PUMP},
      {load_mouse_desc, PUMP},
      {[] { return g_game.game_mode->load_keys(); }, PUMP},
  };
  return run_steps(steps, int(sizeof steps / sizeof steps[0]));
}

int load_mission_step() {
  static const LOAD_STEP steps[] = {
      {read_mission_desc, PUMP},
      {[] { return g_game.game_mode->read_mission_desc(); }, PUMP},
      {load_players, PUMP},
      {load_map, 4},
      {mis_groups, PUMP},
      {reset_unit_table, PUMP},
      {reset_air_wings, PUMP},
      {alloc_effect_pools, PUMP},
      {field_start, PUMP},
      {woofers_load, 5},
  };
  return run_steps(steps, int(sizeof steps / sizeof steps[0]));
}

int load_graphics_step() {
  static const LOAD_STEP steps[] = {
      {load_interface_desc, 6},
      {load_move_curves, 7},
      {load_vis_circles, 8},
      {load_land_objects, 9},
      {load_animations, 10},
      {[] { return load_collection_graphics(&g_animat); }, 11},
      {[] { return load_collection_graphics(&g_explosions); }, 12},
      {[] { return load_collection_graphics(&g_shots); }, 13},
      {[] { return load_collection_graphics(&g_units); }, 14},
      {[] { return load_collection_graphics(&g_avia); }, 15},
      {load_user_palette, 16},
      {[] { return g_game.game_mode->on_start(); }, 17},
      {load_support_graphics, 18},
  };
  return run_steps(steps, int(sizeof steps / sizeof steps[0]));
}

int start_new_mission() {
  if (!read_start_block()) return 0;
  g_game.frame_time = net_clock();
  if (!prepare_common()) return 0;
  loadscreen_open();
  if (!datapath_load_mapset()) return 0;
  pump();
  return load_descriptions_step() && load_mission_step() && load_graphics_step() && finish_load();
}

int start_session() {
  const MODULE_CONTEXT* context = module_context();
  if (!context) return 0;
  if (context->start_kind == 0) return start_new_mission();
  return context->multiplayer == 0 ? load_game_single() : load_game_multi();
}

int game_play_wait_loading() {
  if (!loadscreen_all_done()) {
    // Nothing changes before the next look: the launcher's loop may sleep till then.
    if (g_module_app) g_module_app->idle_ms = loadscreen_idle_ms();
    return 1;
  }
  tick_list_remove(game_play_wait_loading);
  g_frames_played = 0;
  g_turns_quit = false;
  g_started_in_command = !local_player_not_playing();
  auto_save_reset();
  tick_list_add(PRIORITY_GAME, game_play_tick);
  return 1;
}

int game_play_tick() {
  save_resume_tick();
  const long quit_after = autoquit_after("TOLVAR_AUTOQUIT_FRAMES");
  if (quit_after > 0 && ++g_frames_played == quit_after) menu_request_quit(MENU_QUIT_TO_FRONT_END);
  // A player that left through the leave command asks for the front end only once the
  // others hold its last block: leaving earlier could stall them for good.
  if (!game_frame() && g_module_profile && net_leave_settled()) g_module_profile->next_module = 1;
  // Between two frames, like the leave below: every machine saves in the same turn.
  auto_save_check(uint16_t(net_machine().drv.store.turn - 1));
  const long quit_turns = autoquit_after("TOLVAR_AUTOQUIT_TURNS");
  // Between two frames: the leave goes into the block of the turn after the N-th everywhere.
  const bool result_recorded = g_started_in_command && local_player_not_playing();
  if (quit_turns > 0 && !g_turns_quit &&
      (result_recorded || long(uint16_t(net_machine().drv.store.turn - 1)) >= quit_turns)) {
    g_turns_quit = true;
    local_player_leave();
  }
  return 1;
}

int game_module_init() {
  MODULE_CONTEXT* context = module_context();
  if (!context || !context->draw) return 0;
  g_draw_interface = context->draw;
  g_text_library = context->texts;
  g_sound_device = context->sound_device;
  g_session.links_taken = 1;
  g_session.started = 0;
  g_game = GAME_STATE{};
  settings_read_mode();
  g_draw_interface->op.reset_screen_clip();
  if (!g_draw_interface->op.set_display_mode(g_draw_interface->width, g_draw_interface->height)) return 0;
  input_set_mode(INPUT_MODE_MOUSE | INPUT_MODE_KEYBOARD);
  if (!start_session()) return 0;
  g_session.started = 1;
  tick_list_add(PRIORITY_GAME, game_play_wait_loading);
  return 1;
}

void session_unload() {
  pal_unregister_all();
  if (g_game.game_mode) g_game.game_mode->on_end();
  unload_land_objects();
  free_vis_circles();
  free_collections_graphics();
  woofers_free();
  field_stop();
  free_effect_pools();
  free_air_wings();
  free_move_curves();
  free_units();
  free_mission_scripts();
  free_map();
  free_player_planes();
  free_collections();
  net_close();
  game_menu_close();
  close_all_message_boxes();
  // The mode's messages leave texts in the arguments (a save's name): none outlives the session.
  message_log_clear_args(&g_message_log);
  hud_close();
  loadscreen_close();
  sound_done();
  keymap_free();
  free_animations();
  free_interface_pictures();
  vfs_shutdown();
  cgame_destroy(g_game.game_mode);
  g_game.game_mode = nullptr;
  command_session_reset();
}

int session_end() {
  mission_write_results();
  // A failed start leaves the front end's files alone: there is no edited map to give back.
  if (g_session.started && !g_game.network_play) save_map();
  session_unload();
  remove_clipped_records();
  g_session.started = 0;
  return 1;
}

int game_module_done() {
  tick_list_remove(game_play_wait_loading);
  tick_list_remove(game_play_tick);
  if (!session_end()) return 0;
  input_set_mode(0);
  if (g_session.links_taken && g_draw_interface && g_draw_interface->op.release_primary)
    g_draw_interface->op.release_primary();
  g_session.links_taken = 0;
  return 1;
}

namespace {
StaticRegistration g_game_init(LIST_POST_WINDOW, PRIORITY_GAME, callback_ptr(game_module_init));
StaticRegistration g_game_done(LIST_DONE, PRIORITY_GAME, callback_ptr(game_module_done));
}  // namespace

// The session's operations that the network transport calls, with the hooks its tests set.
NET_SESSION_HOOKS g_net_session_hooks = {};

// The game mode's side_left; without a mode (the transport's tests), a player still in the
// game is removed as its base body does.
void cgame_side_left(int slot, uint32_t reason) {
  if (g_net_session_hooks.side_left) {
    g_net_session_hooks.side_left(slot, reason);
    return;
  }
  if (g_game.game_mode) {
    g_game.game_mode->side_left(slot, reason);
    return;
  }
  if (slot < 0 || slot >= PLAYER_RECORDS) return;
  if (g_players[slot].state != PLAYER_EMPTY && g_players[slot].state != PLAYER_REMOVED) remove_player(slot);
}

int player_record_state(int slot) {
  if (g_net_session_hooks.player_state) return g_net_session_hooks.player_state(slot);
  return slot >= 0 && slot < PLAYER_RECORDS ? g_players[slot].state : 0;
}
