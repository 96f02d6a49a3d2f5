// The launcher run inside the test: start-up order, close requests, failures, the sound device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/callback_lists.h"
#include "launcher/app.h"
#include "launcher/profile.h"
#include "launcher/sound_device.h"
#include "platform/sound/sound.h"
#include "platform/sound/sound_test_seam.h"
#include "platform/display/window.h"
#include "tests/launcher/launcher_fixture.h"

namespace {

// What the probes saw.
std::vector<uint32_t> g_messages;   // MSG_CLOSE, MSG_DESTROY and user messages
int g_idle_turns = 0;
int g_done_runs = 0;

int count_idle() {
  ++g_idle_turns;
  return 1;
}

int count_done() {
  ++g_done_runs;
  return 1;
}

int watch_messages(plat_hwnd, uint32_t message, plat_wparam, plat_lparam, plat_lresult*) {
  if (message == MSG_CLOSE || message == MSG_DESTROY || message >= MSG_USER) g_messages.push_back(message);
  return 1;
}

int post_close_then_user() {
  plat_post_message(g_launch_app->window, MSG_CLOSE, 0, 0);
  plat_post_message(g_launch_app->window, MSG_USER, 0, 0);
  return 1;
}

int refuse() { return 0; }

// What the window procedure answered to a cursor request, and which system cursor
// was left over the window.
plat_lresult g_set_cursor_answer = -1;
plat_cursor g_cursor_after = nullptr;

int send_set_cursor() {
  plat_set_cursor(plat_arrow_cursor());
  g_set_cursor_answer = plat_send_message(g_launch_app->window, MSG_SETCURSOR, 0, 1);
  g_cursor_after = plat_set_cursor(plat_arrow_cursor());
  return 1;
}

int break_window_class() {
  g_launch_app->window_class.class_name = "";
  return 1;
}

// The device and context block as the start-up left them.
struct StartUpSnapshot {
  bool taken = false;
  bool opened = false;
  int32_t slot_count = -1;
  int32_t reverse_pan = -1;
  int32_t error_code = -1;
  bool context_has_device = false;
  bool context_has_texts = false;
};
StartUpSnapshot g_snapshot;

int snapshot_start_up() {
  const SOUND_DEVICE* device = g_sound_device;
  const MODULE_CONTEXT* context = g_launch_profile->context;
  g_snapshot = {true,
                device->sound != nullptr && device->primary != nullptr,
                device->slot_count,
                device->reverse_pan,
                device->error_code,
                context->sound_device == g_sound_device,
                context->texts != nullptr};
  if (device->slots) {
    for (int i = 0; i < device->slot_count; ++i) {
      const SOUND_DEVICE_SLOT& slot = device->slots[i];
      EXPECT_EQ(slot.sample, nullptr);
      EXPECT_EQ(slot.volume, -10000);
      EXPECT_EQ(slot.pan, 0);
      EXPECT_EQ(slot.cutoff_volume, -10000);
      EXPECT_EQ(slot.buffer, nullptr);
    }
  }
  return 1;
}

// Runs the launcher in this process from a run folder with StartModule 0.
class InProcessLauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_directory_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
    write_profile({});
    g_messages.clear();
    g_idle_turns = 0;
    g_done_runs = 0;
    g_snapshot = {};
  }

  void TearDown() override {
    for (int list = 0; list < LIST_COUNT; ++list)
      for (void* callback : added_[list]) callback_list_remove_fn(g_priority_lists.heads[list], callback);
    close_window();
    g_launch_app->window_class.class_name = "KORINCLASS";
    plat_sound_test_fail_create(0);
    plat_sound_test_refuse_stereo(0);
    std::filesystem::current_path(old_directory_);
  }

  // The launcher leaves its window for the process to end; a test run closes it.
  static void close_window() {
    if (!g_launch_app->window) return;
    plat_destroy_window(g_launch_app->window);
    g_launch_app->window = nullptr;
    // Destroying posts the quit message: take it off the queue for the next run.
    plat_msg message;
    while (plat_peek_message(&message, 1)) {
    }
  }

  void write_profile(std::map<std::string, std::string> overrides) {
    overrides.emplace("StartModule", "0");
    folder_.write("PolTest.ini", launcher_test_profile(overrides));
  }

  template <typename FN>
  void add(int list, int32_t priority, FN* callback) {
    callback_list_add(&g_priority_lists.heads[list], priority, callback_ptr(callback));
    added_[list].push_back(callback_ptr(callback));
  }

  RunFolder folder_;
  ScopedEnv registry_{"TOLVAR_REGISTRY", folder_.file("registry.ini")};
  std::filesystem::path old_directory_;
  std::vector<void*> added_[LIST_COUNT];
};

// A close request is swallowed by the filter: the window stays, the loop goes on to
// its idle turn and the messages behind the request.
TEST_F(InProcessLauncherTest, CloseRequestDoesNotEndTheLauncher) {
  add(LIST_POST_WINDOW, LAUNCHER_PRIORITY + 1, post_close_then_user);
  add(LIST_MESSAGE, 0, watch_messages);
  add(LIST_TICK, 0, count_idle);
  add(LIST_DONE, 0, count_done);
  EXPECT_EQ(launcher_winmain(nullptr, nullptr, "", SHOW_DEFAULT), 1);
  EXPECT_EQ(launcher_run_failed(), 0);
  EXPECT_EQ(g_messages, (std::vector<uint32_t>{MSG_CLOSE, MSG_USER}));
  EXPECT_EQ(g_idle_turns, 1) << "StartModule 0 ends the loop at its first idle turn";
  EXPECT_EQ(g_done_runs, 1);
}

// The game draws its own cursor: the filter answers a cursor request with 1 and
// leaves no system cursor over the window.
TEST_F(InProcessLauncherTest, SystemCursorIsHiddenOverTheWindow) {
  add(LIST_POST_WINDOW, LAUNCHER_PRIORITY + 1, send_set_cursor);
  g_set_cursor_answer = -1;
  g_cursor_after = plat_arrow_cursor();
  EXPECT_EQ(launcher_winmain(nullptr, nullptr, "", SHOW_DEFAULT), 1);
  EXPECT_EQ(g_set_cursor_answer, 1);
  EXPECT_EQ(g_cursor_after, nullptr);
}

// Before the window exists the done list has nothing to undo and does not run.
TEST_F(InProcessLauncherTest, FailuresBeforeTheWindowSkipTheDoneList) {
  struct Case {
    const char* name;
    CALLBACK_FN pre_window;
    int32_t priority;
    std::string errors;
  };
  const Case cases[] = {
      {"a pre-window callback fails", refuse, 0, ""},
      {"the window is not created", break_window_class, LAUNCHER_PRIORITY + 1, "Error: Internal-init process failed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    add(LIST_PRE_WINDOW, c.priority, c.pre_window);
    add(LIST_DONE, 0, count_done);
    g_done_runs = 0;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(launcher_winmain(nullptr, nullptr, "", SHOW_DEFAULT), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.errors);
    EXPECT_EQ(g_done_runs, 0);
    EXPECT_EQ(g_launch_profile, nullptr);
    callback_list_remove_fn(g_priority_lists.heads[LIST_PRE_WINDOW], callback_ptr(c.pre_window));
    callback_list_remove_fn(g_priority_lists.heads[LIST_DONE], callback_ptr(count_done));
    added_[LIST_PRE_WINDOW].clear();
    added_[LIST_DONE].clear();
    g_launch_app->window_class.class_name = "KORINCLASS";
  }
}

// A rejected profile fails the post-window start-up: the loop is skipped, but the done
// list runs and frees what the start-up made.
TEST_F(InProcessLauncherTest, RejectedProfileStillRunsTheDoneList) {
  write_profile({{"ProcessName", "!Tolvar"}});
  add(LIST_TICK, 0, count_idle);
  add(LIST_DONE, 0, count_done);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(launcher_winmain(nullptr, nullptr, "", SHOW_DEFAULT), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "KorStart Error: Can't load profile .\\PolTest.ini.\n");
  EXPECT_EQ(launcher_run_failed(), 1);
  EXPECT_EQ(g_idle_turns, 0);
  EXPECT_EQ(g_done_runs, 1);
  EXPECT_EQ(g_launch_profile, nullptr);
  ASSERT_NE(g_priority_lists.heads[LIST_TICK], nullptr);
  EXPECT_EQ(g_priority_lists.heads[LIST_TICK]->callback, callback_ptr(count_idle));
  EXPECT_EQ(g_priority_lists.heads[LIST_TICK]->next, nullptr) << "the profile's idle callback was removed";
}

// The start-up opens the sound device with the channel setting (kept within 0..32)
// and reads reverse pan only when the device opened; the context block gets the
// device either way. The done list closes it.
TEST_F(InProcessLauncherTest, StartUpOpensTheSoundDevice) {
  struct Case {
    const char* name;
    std::string channels;   // "-": no setting
    bool fail_create;
    bool refuse_stereo;
    bool opened;
    int32_t slot_count, reverse_pan, error_code;
  };
  const Case cases[] = {
      {"four channels", "4", false, false, true, 4, 1, 0},
      {"default channels", "-", false, false, true, 16, 1, 0},
      {"no channels", "0", false, false, true, 0, 1, 0},
      {"too many channels", "100", false, false, true, 32, 1, 0},
      {"negative channels", "-3", false, false, true, 0, 1, 0},
      {"mono only", "4", false, true, true, 4, 1, 0},
      {"no device", "4", true, false, false, 0, 0, SOUND_DEVICE_NOT_CREATED},
  };
  add(LIST_POST_WINDOW, LAUNCHER_PRIORITY + 1, snapshot_start_up);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_profile({{"SoundChannels", c.channels}, {"ReversePan", "1"}});
    plat_sound_test_fail_create(c.fail_create);
    plat_sound_test_refuse_stereo(c.refuse_stereo);
    g_snapshot = {};
    EXPECT_EQ(launcher_winmain(nullptr, nullptr, "", SHOW_DEFAULT), 1);
    ASSERT_TRUE(g_snapshot.taken);
    EXPECT_EQ(g_snapshot.opened, c.opened);
    EXPECT_EQ(g_snapshot.slot_count, c.slot_count);
    EXPECT_EQ(g_snapshot.reverse_pan, c.reverse_pan);
    EXPECT_EQ(g_snapshot.error_code, c.error_code);
    EXPECT_TRUE(g_snapshot.context_has_device);
    EXPECT_TRUE(g_snapshot.context_has_texts);
    EXPECT_EQ(g_sound_device->sound, nullptr) << "closed by the done list";
    EXPECT_EQ(g_sound_device->slots, nullptr);
    EXPECT_EQ(g_sound_device->slot_count, 0);
    close_window();
  }
}

}  // namespace
