// The text data of the demo.
#include "tools/mkdemo/interface/demo_texts.h"

#include <cstring>
#include <utility>

#include "engine/input/interface_texts_writer.h"
#include "engine/input/keymap_writer.h"
#include "tools/mkdemo/interface/demo_interface.h"
#include "world/descriptions/desc_list_writer.h"
#include "world/descriptions/name_tables_writer.h"

namespace {
std::vector<uint8_t> bytes_of(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// DirectInput scan codes and labels for the 42 actions, in table order: the
// numeric pad for the nine 3 x 3 actions, letters, the digits for the groups,
// the function keys for the views.
const KEYMAP_LINE kKeys[42] = {
    {"00", 0x47, "Num 7"}, {"01", 0x48, "Num 8"}, {"02", 0x49, "Num 9"}, {"10", 0x4B, "Num 4"},
    {"11", 0x4C, "Num 5"}, {"12", 0x4D, "Num 6"}, {"20", 0x4F, "Num 1"}, {"21", 0x50, "Num 2"},
    {"22", 0x51, "Num 3"}, {"hm", 0x23, "H"},     {"hf", 0x21, "F"},     {"give", 0x22, "G"},
    {"bchat", 0x1C, "Enter"}, {"cchat", 0x01, "Esc"}, {"schat", 0x1C, "Enter"},  {"la", 0x26, "L"},
    {"nu", 0x31, "N"},     {"pause", 0x19, "P"},  {"info", 0x17, "I"},   {"g0", 0x0B, "0"},
    {"g1", 0x02, "1"},     {"g2", 0x03, "2"},     {"g3", 0x04, "3"},     {"g4", 0x05, "4"},
    {"g5", 0x06, "5"},     {"g6", 0x07, "6"},     {"g7", 0x08, "7"},     {"g8", 0x09, "8"},
    {"g9", 0x0A, "9"},     {"l0", 0x3B, "F1"},    {"l1", 0x3C, "F2"},    {"l2", 0x3D, "F3"},
    {"l3", 0x3E, "F4"},    {"l4", 0x3F, "F5"},    {"l5", 0x40, "F6"},    {"l6", 0x41, "F7"},
    {"l7", 0x42, "F8"},    {"menu", 0x01, "Esc"}, {"brief", 0x43, "F9"}, {"quit", 0x2D, "X"},
    {"save", 0x57, "F11"}, {"load", 0x58, "F12"},
};

HIT_TYPE hit(const char* name, int32_t range, int32_t falloff, int32_t mode, int32_t value) {
  HIT_TYPE h{};
  snprintf(h.name, sizeof h.name, "%s", name);
  h.range = range;
  h.falloff_step = falloff;
  h.mode = mode;
  h.value = value;
  return h;
}

// The soldiers' AI keys are left out: those waits keep their defaults, while the
// vehicles' are set (shorter than the defaults, so the demo's tanks act soon) and the
// houses' (a garrison under fire nobody answers leaves a little sooner).
std::string without_default_ai_keys(const std::string& text) {
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string line = text.substr(at, end - at);
    if (line.rfind("ai_sold", 0) != 0) out += line;
    at = end;
  }
  return out;
}

MISC_DESC demo_misc() {
  MISC_DESC m{};
  m.reinforcement_flagbusy_wait = 50;
  m.ai_soldwaitstartattack = {2, 3};
  m.ai_soldwaitgoin = {4, 0};
  m.ai_soldwaitagoin = {1, 1};
  m.ai_soldwaitnzgoin = {4, 4};
  m.ai_soldwaitrndmove = {120, 80};
  m.ai_soldwaittozonemove = {4, 0};
  m.ai_tankwaitstartattack = {2, 3};
  m.ai_tankwaitrndmove = {160, 40};
  m.ai_tankwaittozonemove = {4, 2};
  m.ai_katyawaitfire = {20, 20};
  m.ai_katyawaitrndmove = {80, 70};
  m.ai_katyawaittozonemove = {8, 2};
  m.ai_katyaminfireunits = 12;
  m.ai_domwaitunload = 8;
  m.winscore = 500;
  m.loosescore = 100;
  for (int n = 0; n < RANKS; ++n) m.starscore[n] = 100 * (n + 1) * (n + 1);
  for (SOLDIER_TINT& tint : m.soldclr) tint = {-1, -1, -1};
  m.soldclr[0] = {200, 250, 200};   // russian: greener
  m.soldclr[1] = {250, 250, 200};   // german: greyer
  m.soldclr[2] = {250, 230, 180};   // allied: browner
  return m;
}
}  // namespace

namespace {
// The reinforcements' arrival, the giving of units, the message boxes' buttons and the
// in-game menu's pages and questions.
void add_widget_texts(std::vector<std::string>& texts) {
  const std::pair<size_t, const char*> widget_texts[] = {
      {57, "Units given to ~plrname v1~"}, {58, "Units received from ~plrname v0~"},
      {52, "Victory! The mission is accomplished."}, {53, "Defeat. The mission has failed."},
      {54, "The mission is over."}, {55, "Game saved as ~v8~"}, {56, "Network game saved as ~v8~"},
      {59, "Reinforcements have arrived"}, {60, "Flag group ~int v0~ captured"},
      {61, "Reserves arrive in ~ticktime v0~"}, {62, "~ticktime v0~ left to hold a flag"},
      {63, "Save game"}, {64, "Load game"}, {65, "Sound and music"}, {66, "Display"}, {67, "Game options"},
      {68, "Briefing"}, {69, "Quit"}, {70, "Back to the game"}, {71, "Back"}, {72, "Game speed"},
      {73, "Edge scroll speed"}, {74, "Key scroll speed"}, {75, "Random music order"}, {76, "Music volume"},
      {77, "Effects volume"}, {78, "Interface volume"}, {79, "Map brightness"}, {80, "Interface brightness"},
      {81, "Message time"}, {82, ""}, {83, ""}, {84, ""}, {85, "Quit to the front end"}, {86, "Leave the mission"},
      {87, "End with the result"}, {88, "Back"}, {89, "Delete"}, {90, "Yes"}, {91, "No"},
      {92, "End the mission with its result?"}, {93, "Leave the mission?"}, {94, "Delete this saved game?"},
      {95, "Overwrite this saved game?"}, {96, "Quit to the front end?"}, {97, "Leave"}, {98, "Stay"}};
  for (const auto& [id, text] : widget_texts) {
    if (texts.size() <= id) texts.resize(id + 1);
    texts[id] = text;
  }
}
}  // namespace

const char* const DEMO_KEY_ACTIONS[42] = {
    "00", "01", "02", "10", "11", "12", "20", "21", "22", "hm", "hf", "give", "bchat", "cchat",
    "schat", "la", "nu", "pause", "info", "g0", "g1", "g2", "g3", "g4", "g5", "g6", "g7", "g8",
    "g9", "l0", "l1", "l2", "l3", "l4", "l5", "l6", "l7", "menu", "brief", "quit", "save", "load",
};

std::vector<std::string> demo_interface_texts() {
  std::vector<std::string> texts = {"Tolvar",        "Start",        "Continue",    "Save game",  "Load game",   "Options",
          "Quit",          "Briefing",     "Pause",       "Victory",    "Defeat",      "Mission time",
          "Units lost",    "Units killed", "Score",       "Rank",       "Yes",         "No",
          "Cancel",        "OK",           "Chat:",       "To all",     "To allies",   "Reinforcements",
          "Air support",   "Under attack", "Player left", "Waiting for players", "Loading", "Ready",
          // 30 .. 32: message lines the game does not show yet.
          "Mission started", "Objective", "Objective done",
          // 33 .. 38: a player's result, by the result.
          "~plrname v0~ ends the mission", "~plrname v0~ has won", "~plrname v0~ has lost",
          "~plrname v0~ gives up", "~plrname v0~ has left", "~plrname v0~ is out of the game", "Flag taken",
          // 40 .. 42: a player gone, by the reason of the drop.
          "~plrname v0~ left the game: out of step", "~plrname v0~ left the game: no answer",
          "~plrname v0~ left the game",
          // 43, 44: drops of later reasons.
          "~plrname v0~ left the game: dropped", "~plrname v0~ left the game: removed",
          // 45 .. 47: the chat line's prompts, by its receivers.
          "To all: ", "To allies: ", "To enemies: ",
          // 48: the side statistics line.
          "~plrname v0~: score ~int v1~, units ~int v2~, guns ~int v3~, queued ~int v4~, coming ~int v5~ "
          "(next in ~ticktime v6~)",
          // 49, 50: the pause command's lines.
          "Game paused", "Game resumed"};
  add_widget_texts(texts);
  demo_panel_texts(texts);
  return texts;
}

bool demo_text_files(std::map<std::string, std::vector<uint8_t>>& files, std::string& error) {
  std::string text;
  if (!keymap_encode(std::vector<KEYMAP_LINE>(std::begin(kKeys), std::end(kKeys)), text, error)) return false;
  files["key.map"] = bytes_of(text);
  if (!interface_texts_encode(demo_interface_texts(), files["intrtext.dat"], error)) return false;

  // Every mode with fall-off steps above 0; the bullet's chance pairs: 50 per cent for a
  // green shooter, 75 for a veteran.
  const std::vector<HIT_TYPE> hits = {hit("bullet", 8, 4, HIT_MODE_ONE, 7550), hit("shell", 16, 8, HIT_MODE_ALL, 60),
                                      hit("heavy", 32, 8, HIT_MODE_ALL, 120), hit("pierce", 12, 4, HIT_MODE_ONE2X, 80),
                                      hit("flak", 24, 12, HIT_MODE_AIR, 40),
                                      // What the anti-aircraft shells burst with among the planes.
                                      hit("air", 48, 12, HIT_MODE_AIR, 40)};
  if (!hitsnames_encode(hits, text, error)) return false;
  files["hitsnames"] = bytes_of(text);
  const struct {
    const char* file;
    std::vector<std::string> names;
    size_t max;
  } lists[] = {
      {"targettypes", {"ground", "armour", "air", "building"}, 16},
      {"groundtypes", {"grass", "road", "water", "sand", "field", "forest"}, 16},
      {"boomtypes", {"small", "medium", "large", "fire", "smoke"}, 64 - 6},
      {"selunittypes", {"tank", "gun", "soldier", "car", "plane"}, 64},
  };
  for (const auto& list : lists) {
    if (!name_list_encode(list.names, list.max, text, error)) return false;
    files[list.file] = bytes_of(text);
  }
  if (!misc_desc_encode(demo_misc(), text, error)) return false;
  files["misc\\misc"] = bytes_of(without_default_ai_keys(text));
  // The description collections are written with their pictures (demo_effects, demo_units).
  return true;
}
