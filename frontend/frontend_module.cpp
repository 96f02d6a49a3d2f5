// The mission front-end stand-in: a module that runs before and after the game
// module. Before, it fills the exchange folder and the context block's start
// fields from its profile section; after, it prints the results and ends, or
// starts the game again when the game asked to load a save.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/framework_profile.h"
#include "common/module_protocol.h"
#include "common/settings_source.h"
#include "frontend/frontend_config.h"
#include "frontend/frontend_files.h"
#include "frontend/net_lobby.h"
#include "frontend/results_report.h"
#include "frontend/save_preparer.h"
#include "platform/system/files.h"
#include "platform/system/library.h"
#include "platform/display/msgbox.h"
#include "platform/net/net_session.h"

namespace {
constexpr int kGameModule = 2;
constexpr char kCaption[] = "FRONTEND";
constexpr uint32_t kTextSaveFolder = 72;   // the setting that names the save folder

// The launcher frees and reloads this library around every game; holding one
// more reference keeps it (and what it remembers below) loaded in between.
plat_library g_pin = nullptr;
int g_games_started = 0;

void say(const std::string& text) {
  std::printf("Front end: %s\n", text.c_str());
  std::fflush(stdout);
}

// Reports a refusal and refuses the Init: the launcher then ends with a failure
// status, so that scripts tell a refused start from a played game.
int refuse(LAUNCH_PROFILE* profile, const std::string& text) {
  plat_message_box(profile->app ? profile->app->window : nullptr, text.c_str(), kCaption, BOX_OK | BOX_ICON_ERROR);
  profile->next_module = -1;
  return 0;
}

// Replaces the context's network session by a new one for the configured players,
// once every player has confirmed. The "mplay_info" bytes go to mplay_info.
bool open_network(MODULE_CONTEXT* context, const FE_CONFIG& config, std::vector<uint8_t>& mplay_info,
                  std::string& error) {
  net_session_release(context->net_session);   // a session of an earlier game holds the port
  context->net_session = nullptr;
  if (!fe_mplay_info_bytes(config, mplay_info, error)) return false;
  say("waiting for the other players (at most " + std::to_string(config.wait_seconds) + " seconds)");
  NET_SESSION* session = fe_open_network(config, error);
  if (!session) return false;
  context->net_session = session;
  say("every player answered; local slot " + std::to_string(config.local_slot));
  return true;
}

// Writes the network players' file into XCHNG\TOGAME beside what is there.
bool write_mplay_info(const FE_EXCHANGE& exchange, const std::vector<uint8_t>& mplay_info, std::string& error) {
  if (!fe_make_exchange(exchange, error)) return false;
  if (fe_write_file(fe_join(exchange.togame, "mplay_info"), mplay_info)) return true;
  error = "cannot write " + fe_join(exchange.togame, "mplay_info");
  return false;
}

// The game copies XCHNG\menu.sav into every save; a start without one gets a small one
// naming the mission, so that saves carry a menu block.
void write_menu_sav(const FE_CONFIG& config) {
  const std::string path = fe_join(fe_exchange(config.base).root, "menu.sav");
  if (plat_file_exists(path.c_str())) return;
  const std::string text = "mission " + config.mission + "\n";
  if (!fe_write_file(path, std::vector<uint8_t>(text.begin(), text.end()))) say("cannot write " + path);
}

int start_game(LAUNCH_PROFILE* profile, const FE_CONFIG& config, bool network, int start_kind) {
  MODULE_CONTEXT* context = profile->context;
  write_menu_sav(config);
  // A game writes only the rows of its own players: clear what an earlier game left.
  context->result_code = context->outcome = context->detail = 0;
  memset(context->players, 0, sizeof context->players);
  context->elapsed_seconds = 0;
  context->multiplayer = network ? 1 : 0;
  context->start_kind = start_kind;
  context->net_tick_ms = config.tick_length;
  context->net_ticks_per_turn = config.ticks_per_turn;
  context->save_name[0] = '\0';
  profile->next_module = kGameModule;
  ++g_games_started;
  say(std::string("starting the game module (") + (network ? "network play" : "single play") +
      (start_kind ? ", saved game" : ", new mission") + ")");
  return 1;
}

int start_mission(LAUNCH_PROFILE* profile, const FE_CONFIG& config, const FE_EXCHANGE& exchange) {
  std::string error;
  // The whole mission is read first, and the exchange folder changes only once every
  // player has confirmed: a failed read or wait leaves an earlier game's files whole.
  std::vector<FE_FILE> files;
  if (!fe_read_mission(config.mission, files, error)) return refuse(profile, "Cannot prepare the mission: " + error);
  if (config.multiplayer) {
    FE_FILE info{"mplay_info", {}};
    if (!open_network(profile->context, config, info.bytes, error)) return refuse(profile, "Network play: " + error);
    files.push_back(std::move(info));
  }
  if (!fe_make_exchange(exchange, error) || !fe_replace_togame(exchange, files, error))
    return refuse(profile, "Cannot prepare the mission: " + error);
  say("mission " + config.mission + " copied to " + exchange.togame);
  return start_game(profile, config, config.multiplayer != 0, 0);
}

int start_saved(LAUNCH_PROFILE* profile, const FE_CONFIG& config, const FE_EXCHANGE& exchange,
                const std::string& path) {
  const bool network = fe_save_is_network(path, config.multiplayer != 0);
  if (network && !config.multiplayer)
    return refuse(profile, "Cannot load " + path + ": a network save needs Multiplayer=1 and the Player lines");
  std::string error;
  // Checked whole first, written only once every player has confirmed.
  FE_SAVE save;
  if (!fe_read_save(path, network, save, error)) return refuse(profile, "Cannot load the save: " + error);
  std::vector<uint8_t> mplay_info;
  if (network && !open_network(profile->context, config, mplay_info, error))
    return refuse(profile, "Network play: " + error);
  if (!fe_write_save(save, exchange, error)) return refuse(profile, "Cannot load the save: " + error);
  if (network && !write_mplay_info(exchange, mplay_info, error)) return refuse(profile, "Network play: " + error);
  say("save " + path + " prepared as " + fe_join(exchange.root, "game.sav"));
  return start_game(profile, config, network, 1);
}

// The save file of a game's load request: the game hands over the bare name of a
// single-play save, as its save list shows it; the file is the save folder setting,
// the name and ".sss".
std::string requested_save(const FE_CONFIG& config, const std::string& name, const char* extension = ".sss") {
  settings_read_mode();
  HEAP_STRING folder = settings_get_string(str_load_format(kTextSaveFolder), str_format("%s", ""));
  const std::string path = fe_join(config.base, std::string(str_text(folder)) + name + extension);
  str_free(folder);
  return path;
}

// LoadGame names a save file, or (without a dot or a folder) a save of the save folder
// in the configured play mode, as the game's own saves are named.
std::string load_game_path(const FE_CONFIG& config) {
  const std::string& name = config.load_game;
  if (name.find_first_of("./\\") != std::string::npos) return name;
  return requested_save(config, name, config.multiplayer ? ".sms" : ".sss");
}

// After a game: the results, then the save the game asked for, or the end.
int after_game(LAUNCH_PROFILE* profile, const FE_CONFIG& config, const FE_EXCHANGE& exchange) {
  MODULE_CONTEXT* context = profile->context;
  std::fputs(fe_results_text(*context).c_str(), stdout);
  std::fflush(stdout);
  const size_t length = strnlen(context->save_name, sizeof context->save_name);
  if (length == 0 || length == sizeof context->save_name) {
    say("done");
    profile->next_module = -1;
    return 1;
  }
  const std::string name(context->save_name, length);
  // The name comes from the game: it must not lead out of the save folder.
  if (!plat_path_stays_inside(name.c_str()))
    return refuse(profile, "Cannot load the save " + name + ": the name leads out of the save folder");
  return start_saved(profile, config, exchange, requested_save(config, name));
}
}  // namespace

MODULE_EXPORT int KorModule_Init(LAUNCH_PROFILE* profile) {
  if (!profile || !profile->context) return 0;
  framework_set_profile(profile);   // the settings readers take the ini path and texts from it
  if (!g_pin && profile->current_module >= 1 && profile->current_module <= MODULE_COUNT)
    g_pin = plat_load_library(profile->module_names[profile->current_module - 1]);
  FE_CONFIG config;
  std::string error;
  if (!fe_read_config(profile->ini_path, config, error)) return refuse(profile, "[FrontEnd] " + error);
  const FE_EXCHANGE exchange = fe_exchange(config.base);
  if (g_games_started > 0) return after_game(profile, config, exchange);
  if (!config.load_game.empty()) return start_saved(profile, config, exchange, load_game_path(config));
  if (!config.mission.empty()) return start_mission(profile, config, exchange);
  return refuse(profile, "[FrontEnd] names neither a Mission nor a LoadGame");
}

// Nothing to do between the switches: Init already asked for the next module.
MODULE_EXPORT int KorModule_Play() { return 1; }
MODULE_EXPORT int KorModule_Done() {
  framework_set_profile(nullptr);
  return 1;
}
MODULE_EXPORT int KorModule_Handle(plat_hwnd, uint32_t, plat_wparam, plat_lparam, plat_lresult*) { return 1; }
