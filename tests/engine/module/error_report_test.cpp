// Error reports and the debug log: the trace, the log's framing, text ids and limits.
#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/module/debug_log.h"
#include "engine/module/error_report.h"
#include "tests/engine/file_fixture.h"
#include "platform/display/window.h"

namespace {

using file_fixture::ModuleEnvironment;
using file_fixture::TempDir;

// Binary mode keeps line ends as written, so the comparisons see the log's exact bytes. A file
// that cannot be opened gives an empty string.
std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// No launcher window, no log and no earlier reports.
class ErrorReport : public ::testing::Test {
 protected:
  void SetUp() override {
    g_module_profile = nullptr;
    g_module_app = nullptr;
    error_report_trace_reset();
  }
};

TEST_F(ErrorReport, ReportsAreTracedAndShownOnStderr) {
  testing::internal::CaptureStderr();
  report_error("ZRFILE", "File not found %s\n", "units\\tank");
  std::string shown = testing::internal::GetCapturedStderr();
  EXPECT_EQ(error_report_trace().count, 1u);
  EXPECT_STREQ(error_report_trace().last_tag, "ZRFILE");
  EXPECT_STREQ(error_report_trace().last_text, "File not found units\\tank\n");
  EXPECT_NE(shown.find("ZRFILE: File not found units\\tank"), std::string::npos);
}

TEST_F(ErrorReport, LongMessagesAreCutAt511Characters) {
  std::string long_text(600, 'x');
  // The long text is an argument, so the limit is shown to apply to the formatted result and not
  // just to the format string.
  report_error("SOUND", "%s", long_text.c_str());
  EXPECT_EQ(std::string(error_report_trace().last_text), std::string(511, 'x'));
}

TEST_F(ErrorReport, TextIdsComeFromTheTextLibrary) {
  // The library text ends in a backslash and an n, two characters, while the report below ends in
  // a real line feed.
  ModuleEnvironment environment({{22, "Not enough memory for %s\\n"}});
  error_report_trace_reset();
  report_error_id("ZRFILE", 22, "tank.pck");
  EXPECT_STREQ(error_report_trace().last_text, "Not enough memory for tank.pck\n");
  // A text the library lacks still says which one was meant.
  report_error_id("ZRFILE", 999);
  EXPECT_STREQ(error_report_trace().last_text, "Text 999\n");
  // So does one whose conversions do not fit the arguments given.
  report_error_id("ZRFILE", 22);
  EXPECT_STREQ(error_report_trace().last_text, "Text 22\n");
}

TEST_F(ErrorReport, AttachedLogReceivesTheFramedReport) {
  TempDir dir;
  std::string path = (dir.path() / "debug.log").string();
  std::timed_mutex mutex;
  DEBUG_LOG log{SYSFILE_CLOSED, nullptr, &mutex};
  ASSERT_TRUE(sysfile_open(&log.file, path.c_str(), SYSFILE_READ_WRITE | SYSFILE_CREATE));
  // The log and its mutex are locals of this test, so the global pointer has to be restored before
  // they go out of scope.
  DEBUG_LOG* saved = g_module_debug_log;
  g_module_debug_log = &log;
  testing::internal::CaptureStderr();
  report_error("NET_DRV", "Bad packet %i\n", 5);
  testing::internal::GetCapturedStderr();
  g_module_debug_log = saved;
  // Closed before the file is read back through a separate stream.
  sysfile_close(&log.file);
  // The line feed after the 5 is the message's own; it puts the closing frame on a line of its
  // own.
  EXPECT_EQ(file_text(path), "---------Error---------\nNET_DRV: Bad packet 5\n---------*****---------\n");
}

TEST(DebugLog, PrintfIsBoundedAndNullLogsAreIgnored) {
  TempDir dir;
  std::string path = (dir.path() / "bounded.log").string();
  DEBUG_LOG log{SYSFILE_CLOSED, nullptr, nullptr};
  ASSERT_TRUE(sysfile_open(&log.file, path.c_str(), SYSFILE_READ_WRITE | SYSFILE_CREATE));
  std::string long_text(2000, 'y');
  testing::internal::CaptureStderr();
  log_printf(&log, "%s", long_text.c_str());
  // Must do nothing at all; the exact comparison below would also show text that reached the file.
  log_write(nullptr, "nothing");
  testing::internal::GetCapturedStderr();
  sysfile_close(&log.file);
  EXPECT_EQ(file_text(path), std::string(1055, 'y'));
}

// A list box that holds at most `capacity` lines and answers LOG_LIST_ERROR when full
// (and when asked to delete from an empty list), as a full system list box does.
struct FakeListBox {
  // Static because a window procedure is a plain function with no object to hold state. The test
  // therefore has to reset all three members for each case.
  static size_t capacity;
  static std::deque<std::string> lines;
  static std::vector<plat_wparam> selected;
  static plat_lresult procedure(plat_hwnd window, uint32_t message, plat_wparam wparam, plat_lparam lparam) {
    switch (message) {
      case LOG_LIST_ADD:
        if (lines.size() >= capacity) return LOG_LIST_ERROR;
        // The message carries the address of the text; the string takes a copy, so the lines can
        // still be compared after log_write returns.
        lines.push_back((const char*)lparam);
        // The answer is the zero-based index of the new line, which the log then selects.
        return (plat_lresult)lines.size() - 1;
      case LOG_LIST_DELETE:
        if (lines.empty()) return LOG_LIST_ERROR;
        // Drops the oldest line whatever index was asked for, so the test does not check that
        // index.
        lines.pop_front();
        return (plat_lresult)lines.size();
      case LOG_LIST_SELECT:
        selected.push_back(wparam);
        return 0;
      default:
        // Creating and destroying the window sends messages here too, and they need their default
        // handling.
        return plat_def_window_proc(window, message, wparam, lparam);
    }
  }
};
// Static members declared in the class without inline need one definition outside it.
size_t FakeListBox::capacity = 0;
std::deque<std::string> FakeListBox::lines;
std::vector<plat_wparam> FakeListBox::selected;

TEST(DebugLog, FullListBoxDropsItsOldestLinesAndOneThatTakesNothingIsLeft) {
  plat_window_class wc{};
  wc.procedure = FakeListBox::procedure;
  wc.class_name = "FakeLogListBox";
  // The class has to be registered before a window can be created by its name.
  ASSERT_EQ(plat_register_class(&wc), 1);
  plat_hwnd box = plat_create_window("FakeLogListBox", "log", WINDOW_STYLE_POPUP, 0, 0, 100, 100, nullptr, nullptr);
  ASSERT_NE(box, nullptr);
  DEBUG_LOG log{SYSFILE_CLOSED, box, nullptr};
  // With room for 2, "a" and "b" land at index 0 and 1. "c" is refused, "a" is dropped and the
  // second try puts "c" at index 1; "d" pushes out "b" in the same way. That gives the selections
  // 0, 1, 1, 1. With room for none, log_write has to give up once the delete fails too, instead of
  // trying for ever.
  struct Case {
    size_t capacity;
    std::vector<std::string> written;
    std::deque<std::string> kept;
    std::vector<plat_wparam> selected;
  } cases[] = {
      {2, {"a", "b", "c", "d"}, {"c", "d"}, {0, 1, 1, 1}},
      {0, {"a", "b"}, {}, {}},   // adds and deletes both fail: the text is dropped
  };
  testing::internal::CaptureStderr();
  for (const Case& c : cases) {
    // Set before writing, since the procedure reads it for each added line.
    FakeListBox::capacity = c.capacity;
    FakeListBox::lines.clear();
    FakeListBox::selected.clear();
    for (const std::string& text : c.written) log_write(&log, text.c_str());
    EXPECT_EQ(FakeListBox::lines, c.kept) << c.capacity;
    EXPECT_EQ(FakeListBox::selected, c.selected) << c.capacity;
  }
  testing::internal::GetCapturedStderr();
  // Destroyed after the last write, because log keeps the window's handle until then.
  plat_destroy_window(box);
}

}  // namespace
