// Settings readers in both modes: the profile ini and the settings store.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/framework_profile.h"
#include "common/settings_source.h"
#include "platform/system/settings_store.h"
#include "platform/system/texts.h"
#include "tests/common/test_files.h"

namespace {

// Runs the settings getters against a source holding the real values while the other source
// answers "wrong", so a read from the wrong place shows up as a failed comparison. The fixture
// loads the texts and installs a launch profile, prepare writes the ini and the store key, and
// settings_read_mode then turns useinifile into g_settings_mode. That order matters, because the
// getters depend on the mode already being set. Both modes walk one table of keys, with separate
// expectations where ini and store differ.
constexpr char kStoreKey[] = "Software\\Tolvar\\Test";

const std::string kLong255(255, 'l');
const std::string kLong256(256, 'n');
const std::string kLong300(300, 'm');

// The values one source holds; the other source holds "wrong" under every key.
const std::pair<const char*, std::string> kValues[] = {
    {"Name", "abc"}, {"Number", "42"}, {"Bang", "!"}, {"Digits", "12abc"},
    {"Negative", "-17"}, {"Long255", kLong255}, {"Long256", kLong256}, {"Long300", kLong300},
};

class SettingsSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The text under 67 spells the same key as kStoreKey, with its backslashes doubled in the
    // file.
    texts_ = plat_load_text_library(
        folder_.write("texts.txt", "45\tSettings\n67\tSoftware\\\\Tolvar\\\\Test\n").c_str());
    ASSERT_NE(texts_, nullptr);
    context_.texts = texts_;
    profile_.context = &context_;
    framework_set_profile(&profile_);
  }
  // The global profile pointer refers to a member of this fixture, so it is cleared before the
  // fixture dies, and the mode goes back to 0 for whatever runs next.
  void TearDown() override {
    framework_set_profile(nullptr);
    plat_free_text_library(texts_);
    g_settings_mode = 0;
  }

  // Writes the profile ini with a useinifile line (none when empty) and fills the
  // chosen source with kValues; with_store false leaves the store without the key.
  void prepare(const std::string& useinifile, bool values_in_ini, bool with_store = true) {
    std::string ini = "[StartUp]\nProcessName=Test\n";
    if (!useinifile.empty()) ini += "[debug]\nuseinifile=" + useinifile + "\n";
    ini += "[Settings]\n";
    for (const auto& [key, value] : kValues) ini += std::string(key) + "=" + (values_in_ini ? value : "wrong") + "\n";
    const std::string path = folder_.write("profile.ini", ini);
    // snprintf would cut a longer path silently and the readers would then look for another file.
    ASSERT_LT(path.size(), sizeof profile_.ini_path);
    std::snprintf(profile_.ini_path, sizeof profile_.ini_path, "%s", path.c_str());
    // The key is absent here because registry.ini lies in this test's own folder.
    if (!with_store) return;
    ASSERT_EQ(plat_store_create_key(kStoreKey), 1);
    plat_store_key* key = nullptr;
    ASSERT_EQ(plat_store_open_key(kStoreKey, &key), 1);
    for (const auto& [name, value] : kValues)
      ASSERT_EQ(plat_store_write_value(key, name, values_in_ini ? "wrong" : value.c_str()), 1);
    plat_store_close_key(key);
  }

  std::string get_string(const char* key, const char* fallback) {
    HEAP_STRING value = settings_get_string(str_format("%s", key), str_format("%s", fallback));
    std::string text = str_text(value);
    str_free(value);
    return text;
  }
  int32_t get_int(const char* key, int32_t fallback) { return settings_get_int(str_format("%s", key), fallback); }

  // Must stay before registry_, whose initializer takes a path from it; the variable is therefore
  // also restored before the folder goes.
  TempFolder folder_{"settings"};
  ScopedEnv registry_{"TOLVAR_REGISTRY", folder_.file("registry.ini")};
  plat_texts texts_ = nullptr;
  MODULE_CONTEXT context_{};
  LAUNCH_PROFILE profile_{};
};

TEST_F(SettingsSourceTest, ModeComesFromUseinifile) {
  // The number is taken over as it stands, so 5 gives mode 5 and not 1; the empty string writes no
  // debug section at all and gives 0.
  const std::pair<std::string, int> cases[] = {{"", 0}, {"0", 0}, {"1", 1}, {"5", 5}};
  for (const auto& [line, mode] : cases) {
    prepare(line, true, false);
    // No case expects -1, so a reader that leaves the mode untouched fails.
    g_settings_mode = -1;
    settings_read_mode();
    EXPECT_EQ(g_settings_mode, mode) << "useinifile=" << line;
  }
  framework_set_profile(nullptr);
  g_settings_mode = -1;
  settings_read_mode();
  EXPECT_EQ(g_settings_mode, 0) << "no profile";
}

struct GetterCase {
  const char* key;
  std::string ini_string, store_string;   // with default "def"
  int32_t ini_int, store_int;             // with default 99
};

// Text without leading digits reads as 0, not as the default 99, and "12abc" reads as 12. At 256
// characters the sources part: the ini cuts to 255, the store gives the default.
const GetterCase kGetterCases[] = {
    {"Name", "abc", "abc", 0, 0},
    {"Number", "42", "42", 42, 42},
    {"Bang", "!", "!", 0, 99},   // "!" is absent only in the store
    {"Digits", "12abc", "12abc", 12, 12},
    {"Negative", "-17", "-17", -17, -17},
    {"Long255", kLong255, kLong255, 0, 0},
    {"Long256", kLong256.substr(0, 255), "def", 0, 99},   // too long for the store read
    {"Long300", kLong300.substr(0, 255), "def", 0, 99},
    {"Missing", "def", "def", 99, 99},
};

TEST_F(SettingsSourceTest, IniModeReadsTheProfileSection) {
  prepare("1", true);
  settings_read_mode();
  ASSERT_NE(g_settings_mode, 0);
  for (const GetterCase& c : kGetterCases) {
    EXPECT_EQ(get_string(c.key, "def"), c.ini_string) << c.key;
    EXPECT_EQ(get_int(c.key, 99), c.ini_int) << c.key;
  }
}

TEST_F(SettingsSourceTest, StoreModeReadsTheStoreKey) {
  prepare("0", false);
  settings_read_mode();
  ASSERT_EQ(g_settings_mode, 0);
  for (const GetterCase& c : kGetterCases) {
    EXPECT_EQ(get_string(c.key, "def"), c.store_string) << c.key;
    EXPECT_EQ(get_int(c.key, 99), c.store_int) << c.key;
  }
}

// Only the keys of the table are used. The ini still holds "wrong" for them, so falling back to it
// would be noticed.
TEST_F(SettingsSourceTest, StoreModeWithoutTheKeyGivesDefaults) {
  prepare("", false, false);
  settings_read_mode();
  for (const GetterCase& c : kGetterCases) {
    EXPECT_EQ(get_string(c.key, "def"), "def") << c.key;
    EXPECT_EQ(get_int(c.key, 99), 99) << c.key;
  }
}

}  // namespace
