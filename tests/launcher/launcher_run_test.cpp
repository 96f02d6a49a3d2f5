// The launcher program run headless: profile, module switching, renderer switching, errors.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "platform/system/settings_store.h"
#include "tests/launcher/launcher_fixture.h"

namespace {

using Lines = std::vector<std::string>;

const char kRendererA[] = "fakezrd_a init";
const char kOpenA[] = "fakezrd_a open exclusive=0 window=1";
const char kCloseA[] = "fakezrd_a close";

// The whole life of testmod_a loaded once with fakezrd_a, up to its third Play.
Lines plain_run(const char* module = "testmod_a", int number = 1) {
  const std::string m = module;
  return {kRendererA, kOpenA, m + " init " + std::to_string(number) + " draw=1024",
          m + " play", m + " play", m + " play", m + " done", kCloseA};
}

class LauncherRunTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(bin_dir().empty()) << "TOLVAR_BIN_DIR is not set"; }
  RunFolder folder_;
};

// Where the profile comes from: no argument reads .\PolTest.ini; otherwise the
// arguments joined by spaces name it.
TEST_F(LauncherRunTest, ProfileIsTheCommandLine) {
  struct Case {
    const char* name;
    std::string profile_file;   // written with the default profile
    std::string arguments;
    Lines log;
    std::string errors;
    int status;
  };
  std::filesystem::create_directories(folder_.file("my dir"));
  // A profile that exists but whose path does not fit the profile's 255 characters:
  // refused whole rather than read under a cut name.
  std::string long_path;
  while (long_path.size() < 260) long_path += "nested_folder/";
  std::filesystem::create_directories(folder_.file(long_path));
  long_path += "long.ini";
  const Case cases[] = {
      {"no argument", "PolTest.ini", "", plain_run(), "", 0},
      {"named profile", "other.ini", "other.ini", plain_run(), "", 0},
      {"arguments joined by spaces", "my dir/spaced.ini", "my dir/spaced.ini", plain_run(), "", 0},
      {"no argument, no PolTest.ini", "other.ini", "", {},
       "KorStart Error: Can't load profile .\\PolTest.ini.\n", 1},
      {"path longer than 255 characters", long_path, long_path, {},
       "KorStart Error: Can't load profile " + long_path + ".\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(folder_.file("PolTest.ini"));
    folder_.write(c.profile_file, launcher_test_profile());
    LauncherRun run = folder_.run(c.arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.errors, c.errors);
    EXPECT_EQ(run.log, c.log);
  }
}

// A rejected profile or a missing text table fails the start-up: the program says so
// through its exit status, and nothing is loaded.
TEST_F(LauncherRunTest, FailedStartUp) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> profile;
    std::string errors;
  };
  const Case cases[] = {
      {"process name with '!'", {{"ProcessName", "!Tolvar"}}, "KorStart Error: Can't load profile .\\PolTest.ini.\n"},
      {"no process name", {{"ProcessName", "-"}}, "KorStart Error: Can't load profile .\\PolTest.ini.\n"},
      {"text table missing", {{"TextResource", "nosuch.txt"}}, ""},
      {"no text table named", {{"TextResource", "-"}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folder_.write("PolTest.ini", launcher_test_profile(c.profile));
    LauncherRun run = folder_.run();
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.errors, c.errors);
    EXPECT_EQ(run.log, Lines{});
  }
}

// StartModule 0 (or none) ends the launcher at its first idle turn without loading.
TEST_F(LauncherRunTest, NoStartModuleEndsQuietly) {
  for (const char* start : {"0", "-"}) {
    SCOPED_TRACE(start);
    folder_.write("PolTest.ini", launcher_test_profile({{"StartModule", start}}));
    LauncherRun run = folder_.run();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.log, Lines{});
  }
}

// Module requests written into next_module, and what the launcher does with them.
TEST_F(LauncherRunTest, NextModuleRequests) {
  struct Case {
    const char* name;
    std::vector<std::string> environment;
    Lines log;
    std::string errors;
    int status = 0;
  };
  const Case cases[] = {
      // Reloaded in place: the renderer stays loaded and open; the request is acted on
      // at the next idle turn before any Play.
      {"own number",
       {"testmod_a_NEXT=self"},
       {kRendererA, kOpenA, "testmod_a init 1 draw=1024", "testmod_a play", "testmod_a done",
        "testmod_a init 1 draw=1024", "testmod_a play", "testmod_a play", "testmod_a play", "testmod_a done",
        kCloseA},
       ""},
      {"another module",
       {"testmod_a_NEXT=2"},
       {kRendererA, kOpenA, "testmod_a init 1 draw=1024", "testmod_a play", "testmod_a done",
        "testmod_b init 2 draw=1024", "testmod_b play", "testmod_b play", "testmod_b play", "testmod_b done",
        kCloseA},
       ""},
      // A negative number unloads; with no module the next idle turn ends the launcher.
      {"negative number",
       {"testmod_a_NEXT=-1"},
       {kRendererA, kOpenA, "testmod_a init 1 draw=1024", "testmod_a play", "testmod_a done", kCloseA},
       ""},
      {"number past the table",
       {"testmod_a_NEXT=17"},
       {kRendererA, kOpenA, "testmod_a init 1 draw=1024", "testmod_a play", "testmod_a done", kCloseA},
       "KorStart Error: Invalid module number 17.\n", 1},
  };
  folder_.write("PolTest.ini", launcher_test_profile());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LauncherRun run = folder_.run("", c.environment);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.errors, c.errors);
    EXPECT_EQ(run.log, c.log);
  }
}

// A mode setting changed between two loads drops the old renderer (its display mode
// is kept, so no close) and loads and opens the library named for the new mode.
TEST_F(LauncherRunTest, ModeChangeSwitchesTheRenderer) {
  folder_.write("PolTest.ini", launcher_test_profile());
  LauncherRun run = folder_.run("", {"testmod_a_NEXT=self", "testmod_a_SET_MODE=800"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  const Lines expected = {kRendererA,
                          kOpenA,
                          "testmod_a init 1 draw=1024",
                          "testmod_a play",
                          "testmod_a done",
                          "fakezrd_a drop",
                          "fakezrd_b init",
                          "fakezrd_b open exclusive=0 window=1",
                          "testmod_a init 1 draw=800",
                          "testmod_a play",
                          "testmod_a play",
                          "testmod_a play",
                          "testmod_a done",
                          "fakezrd_b close"};
  EXPECT_EQ(run.log, expected);
}

// A message posted by the module is handed to it before it is played again.
TEST_F(LauncherRunTest, WaitingMessageComesBeforePlay) {
  folder_.write("PolTest.ini", launcher_test_profile());
  LauncherRun run = folder_.run("", {"testmod_a_POST=1"});
  EXPECT_EQ(run.status, 0);
  const Lines expected = {kRendererA,       kOpenA,           "testmod_a init 1 draw=1024", "testmod_a play",
                          "testmod_a handle 1024 7", "testmod_a play", "testmod_a play", "testmod_a done", kCloseA};
  EXPECT_EQ(run.log, expected);
}

// Modules that cannot be loaded, bound or initialised end the launcher with a failure
// status; Done runs only for a module whose Init ran.
TEST_F(LauncherRunTest, ModuleLoadFailures) {
  struct Case {
    const char* name;
    std::string start_module;
    std::vector<std::string> environment;
    Lines log;
    std::string errors;   // a regular expression
  };
  const Case cases[] = {
      {"no Init", "3", {}, {kRendererA, kOpenA, kCloseA},
       "KorStart Error: Can't retrive KorModule_Init function address\\.\n"},
      {"no Play", "4", {}, {kRendererA, kOpenA, kCloseA},
       "KorStart Error: Can't retrive KorModule_Play function address\\.\n"},
      {"no Done", "5", {}, {kRendererA, kOpenA, kCloseA},
       "KorStart Error: Can't retrive KorModule_Done function address\\.\n"},
      {"no Handle", "6", {}, {kRendererA, kOpenA, kCloseA},
       "KorStart Error: Can't retrive KorModule_Handle function address\\.\n"},
      {"library missing", "7", {}, {kRendererA, kOpenA, kCloseA}, "KorStart Error: Can't load nosuch\\.so: [1-9][0-9]*\n"},
      {"module name empty", "8", {}, {kRendererA, kOpenA, kCloseA}, "KorStart Error: Can't load : [1-9][0-9]*\n"},
      {"Init refuses", "1", {"testmod_a_INIT_RESULT=0"},
       {kRendererA, kOpenA, "testmod_a init 1 draw=1024", "testmod_a done", kCloseA}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folder_.write("PolTest.ini", launcher_test_profile({{"StartModule", c.start_module}}));
    LauncherRun run = folder_.run("", c.environment);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(std::regex_match(run.errors, std::regex(c.errors))) << run.errors;
    EXPECT_EQ(run.log, c.log);
  }
}

// A renderer that cannot be chosen, loaded or opened cancels the module load silently,
// and the launcher ends with a failure status.
TEST_F(LauncherRunTest, RendererFailuresCancelTheLoad) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> profile;
    std::vector<std::string> environment;
    Lines log;
  };
  const Case cases[] = {
      {"no mode setting", {{"RendererMode", "-"}}, {}, {}},
      {"no library for the mode", {{"RendererMode", "640"}}, {}, {}},
      {"library missing", {{"RendererLibrary1024", "nosuch.so"}}, {}, {}},
      {"library without ZRDraw_Init", {{"RendererLibrary1024", "testmod_b.so"}}, {}, {}},
      {"display not opened", {}, {"FAKEZRD_OPEN_RESULT=0"}, {kRendererA, kOpenA, kCloseA}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folder_.write("PolTest.ini", launcher_test_profile(c.profile));
    LauncherRun run = folder_.run("", c.environment);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.log, c.log);
  }
}

// With useinifile 0 the settings come from the store key; a missing exclusive-mode
// value gives 1.
TEST_F(LauncherRunTest, StoreModeSettings) {
  ScopedEnv registry("TOLVAR_REGISTRY", folder_.file("registry.ini"));
  ASSERT_EQ(plat_store_create_key(kLauncherStoreKey), 1);
  plat_store_key* key = nullptr;
  ASSERT_EQ(plat_store_open_key(kLauncherStoreKey, &key), 1);
  EXPECT_EQ(plat_store_write_value(key, "RendererMode", "800"), 1);
  EXPECT_EQ(plat_store_write_value(key, "RendererLibrary800", "fakezrd_b.so"), 1);
  plat_store_close_key(key);
  folder_.write("PolTest.ini", launcher_test_profile({{"useinifile", "0"}}));
  LauncherRun run = folder_.run();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  const Lines expected = {"fakezrd_b init",   "fakezrd_b open exclusive=1 window=1", "testmod_a init 1 draw=800",
                          "testmod_a play",   "testmod_a play", "testmod_a play", "testmod_a done",
                          "fakezrd_b close"};
  EXPECT_EQ(run.log, expected);
}

// The real renderer libraries open their display before the module is loaded, at
// the size of the build that the mode setting names.
TEST_F(LauncherRunTest, RealRendererOpensTheDisplayBeforeTheModule) {
  for (const char* mode : {"1024", "800"}) {
    RunFolder folder;
    folder.write("PolTest.ini", launcher_test_profile({{"RendererMode", mode},
                                                       {"RendererLibrary1024", "zrd1024.so"},
                                                       {"RendererLibrary800", "zrd800.so"}}));
    LauncherRun run = folder.run();
    EXPECT_EQ(run.status, 0) << mode;
    EXPECT_EQ(run.errors, "") << mode;
    ASSERT_FALSE(run.log.empty()) << mode;
    EXPECT_EQ(run.log.front(), std::string("testmod_a init 1 draw=") + mode);
  }
}

}  // namespace
