// The game module's exports as the launcher drives them: list order, a refused
// init, messages with no handler, and a fresh load starting from empty lists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/callback_lists.h"
#include "common/framework_profile.h"
#include "common/module_protocol.h"
#include "engine/module/error_report.h"
#include "engine/input/interface_texts_writer.h"
#include "engine/input/keymap.h"
#include "engine/input/keymap_writer.h"
#include "engine/module/module_globals.h"
#include "platform/system/library.h"
#include "platform/system/texts.h"
#include "renderer/draw_interface.h"
#include "tests/common/test_files.h"
#include "tests/interface/interface_fixture.h"

MODULE_EXPORT int KorModule_Init(LAUNCH_PROFILE* profile);
MODULE_EXPORT int KorModule_Play();
MODULE_EXPORT int KorModule_Done();
MODULE_EXPORT int KorModule_Handle(plat_hwnd, uint32_t, plat_wparam, plat_lparam, plat_lresult*);
int game_module_done();
int keyboard_done();

namespace {

int g_mode_result = 1;
int g_released = 0;

// A renderer record whose device slots only count calls.
DRAW_INTERFACE* fake_draw() {
  static DRAW_INTERFACE draw{};
  draw.width = 1024;
  draw.height = 768;
  draw.op.reset_screen_clip = [] {};
  draw.op.set_display_mode = [](int, int) { return g_mode_result; };
  draw.op.release_primary = [] { ++g_released; };
  draw.op.fill_rect = [](int, int, int, int, uint32_t) {};
  return &draw;
}

// What the session's start reads, in a folder of its own that is the current
// directory while it lives: a profile whose settings come from its ini, naming one
// data folder with key.map and the interface texts. There is no sound device, so
// the sound start reads no bank.
class SessionFolder {
 public:
  SessionFolder() : folder_("module-exports"), saved_dir_(std::filesystem::current_path()) {
    folder_.write("PolTest.ini", "[debug]\nuseinifile=1\n[Settings]\nDataPath0_0=data\\\n");
    std::filesystem::create_directories(folder_.path() / "data");
    std::vector<KEYMAP_LINE> keys;
    for (int i = 0; i < KEY_BINDING_COUNT; ++i) keys.push_back({g_key_action_names[i], uint8_t(i + 1), "K"});
    std::string keymap, error;
    EXPECT_TRUE(keymap_encode(keys, keymap, error)) << error;
    folder_.write("data/key.map", keymap);
    std::vector<uint8_t> texts;
    EXPECT_TRUE(interface_texts_encode({"Start", "Quit"}, texts, error)) << error;
    folder_.write("data/intrtext.dat", std::string(texts.begin(), texts.end()));
    interface_fixture::write_interface_data(folder_, "data/", "", "");
    std::filesystem::current_path(folder_.path());
    const char* source = std::getenv("TOLVAR_SOURCE_DIR");
    texts_ = plat_load_text_library((std::string(source ? source : ".") + "/data/texts/english.txt").c_str());
    EXPECT_NE(texts_, nullptr);
  }
  ~SessionFolder() {
    plat_free_text_library(texts_);
    std::filesystem::current_path(saved_dir_);
  }
  std::string ini_path() const { return folder_.file("PolTest.ini"); }
  plat_texts texts() const { return texts_; }

 private:
  TempFolder folder_;
  std::filesystem::path saved_dir_;
  plat_texts texts_ = nullptr;
};

// A launcher's records for one load; the module's globals forget them afterwards,
// so no later test reaches a dead profile.
struct Host {
  SessionFolder folder;
  LAUNCH_APP app{};
  MODULE_CONTEXT context{};
  LAUNCH_PROFILE profile{};
  Host() {
    context.draw = fake_draw();
    context.texts = folder.texts();
    snprintf(profile.ini_path, sizeof profile.ini_path, "%s", folder.ini_path().c_str());
    profile.app = &app;
    profile.context = &context;
  }
  ~Host() {
    g_module_profile = nullptr;
    g_module_app = nullptr;
    g_module_debug_log = nullptr;
    framework_set_profile(nullptr);
  }
};

TEST(ModuleExports, DoneListRunsGameDoneBeforeKeyboardDone) {
  PRIORITY_NODE* node = g_priority_lists.heads[LIST_DONE];
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->callback, callback_ptr(game_module_done));
  ASSERT_NE(node->next, nullptr);
  EXPECT_EQ(node->next->callback, callback_ptr(keyboard_done));
}

TEST(ModuleExports, HandleWithNoHandlerPassesTheMessageOn) {
  plat_lresult result = 7;
  EXPECT_EQ(KorModule_Handle(nullptr, MSG_KEYDOWN, 0x41, 0, &result), 1);
}

TEST(ModuleExports, FailingInitCallbackRefusesTheModule) {
  Host host;
  g_mode_result = 0;
  EXPECT_EQ(KorModule_Init(&host.profile), 0);
  EXPECT_STREQ(host.profile.title_prefix, "MORGame: ");
  KorModule_Done();
  g_mode_result = 1;
}

// The folder holds no mission, so the session start stops at its first loading step
// (the demo tests run whole sessions); Done still ends what the start set up.
TEST(ModuleExports, InitWithoutAMissionFailsAndDoneEndsTheStart) {
  Host host;
  g_released = 0;
  error_report_trace_reset();
  EXPECT_EQ(KorModule_Init(&host.profile), 0);
  EXPECT_GE(error_report_trace().count, 1u);
  EXPECT_EQ(KorModule_Done(), 1);
  EXPECT_EQ(g_released, 1);
  // Done took the session's run-time callbacks off again.
  EXPECT_EQ(KorModule_Handle(nullptr, MSG_KEYDOWN, 0x41, 0, nullptr), 1);
}

// Whether a file is mapped into this process (a line of /proc/self/maps names it).
bool is_mapped(const std::string& path) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    if (line.size() >= path.size() && line.compare(line.size() - path.size(), path.size(), path) == 0) return true;
  }
  return false;
}

// The built library, loaded twice as the launcher does at a module switch. A freed
// module must leave the process: otherwise its next load keeps the statics of the
// last one instead of starting from static initialisation.
TEST(ModuleExports, EveryLoadStartsFromEmptyLists) {
  const char* bin = std::getenv("TOLVAR_BIN_DIR");
  ASSERT_NE(bin, nullptr);
  std::string path = std::filesystem::canonical(std::string(bin) + "/brastor.so").string();
  for (int load = 0; load < 2; ++load) {
    plat_library library = plat_load_library(path.c_str());
    ASSERT_NE(library, nullptr) << plat_last_error_text();
    auto init = reinterpret_cast<MODULE_INIT_FN>(plat_find_symbol(library, "KorModule_Init"));
    auto play = reinterpret_cast<MODULE_PLAY_FN>(plat_find_symbol(library, "KorModule_Play"));
    auto done = reinterpret_cast<MODULE_DONE_FN>(plat_find_symbol(library, "KorModule_Done"));
    auto handle = reinterpret_cast<MODULE_HANDLE_FN>(plat_find_symbol(library, "KorModule_Handle"));
    ASSERT_TRUE(init && play && done && handle);
    plat_lresult result = 0;
    EXPECT_EQ(handle(nullptr, MSG_KEYDOWN, 0x41, 0, &result), 1) << "load " << load;
    Host host;
    EXPECT_EQ(init(&host.profile), 0) << "the folder holds no mission";
    done();
    ASSERT_TRUE(is_mapped(path));
    plat_free_library(library);
    EXPECT_FALSE(is_mapped(path)) << "load " << load << ": the freed module stayed in the process";
  }
}

}  // namespace
