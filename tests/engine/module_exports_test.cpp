// The game module's exports as the launcher drives them: list order, a refused
// init, messages with no handler, and a fresh load starting from empty lists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/callback_lists.h"
#include "common/framework_profile.h"
#include "common/module_protocol.h"
#include "engine/module_globals.h"
#include "platform/library.h"
#include "renderer/draw_interface.h"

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
  return &draw;
}

// A launcher's records for one load; the module's globals forget them afterwards,
// so no later test reaches a dead profile.
struct Host {
  LAUNCH_APP app{};
  MODULE_CONTEXT context{};
  LAUNCH_PROFILE profile{};
  Host() {
    context.draw = fake_draw();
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

TEST(ModuleExports, InitPlayDoneRoundTrip) {
  Host host;
  g_released = 0;
  ASSERT_EQ(KorModule_Init(&host.profile), 1);
  EXPECT_EQ(KorModule_Play(), 1);
  EXPECT_EQ(KorModule_Done(), 1);
  EXPECT_EQ(g_released, 1);
  // Done took the session's run-time callbacks off again.
  EXPECT_EQ(KorModule_Handle(nullptr, MSG_KEYDOWN, 0x41, 0, nullptr), 1);
}

// The built library, loaded twice as the launcher does at a module switch.
TEST(ModuleExports, EveryLoadStartsFromEmptyLists) {
  const char* bin = std::getenv("TOLVAR_BIN_DIR");
  ASSERT_NE(bin, nullptr);
  std::string path = std::string(bin) + "/brastor.so";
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
    ASSERT_EQ(init(&host.profile), 1);
    EXPECT_EQ(play(), 1);
    done();
    plat_free_library(library);
  }
}

}  // namespace
