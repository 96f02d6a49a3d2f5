// Game module settings: written and read back in both sources, defaults, "!",
// long values and a missing store key.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/settings_source.h"
#include "engine/module/settings.h"
#include "tests/engine/file_fixture.h"
#include "platform/system/profile.h"
#include "platform/system/settings_store.h"

namespace {

using namespace file_fixture;

// Settings in one of the two sources, with the store backed by a temporary file.
class Settings : public ::testing::TestWithParam<int> {
 protected:
  // Runs before each case: parameter 0 selects the store, 1 the ini file. The store key is created
  // in both modes, because store writes are lost without it.
  void SetUp() override {
    const char* old = getenv("TOLVAR_REGISTRY");
    // Copied because setenv below may invalidate the pointer from getenv; the flag tells an unset
    // variable from an empty one.
    saved_registry_ = old ? old : "";
    had_registry_ = old != nullptr;
    setenv("TOLVAR_REGISTRY", (temp_.path() / "registry.ini").string().c_str(), 1);
    ASSERT_TRUE(plat_store_create_key("Software\\Tolvar"));
    g_settings_mode = GetParam();
  }
  void TearDown() override {
    if (had_registry_) setenv("TOLVAR_REGISTRY", saved_registry_.c_str(), 1);
    else unsetenv("TOLVAR_REGISTRY");
  }
  // Key and value go through "%s", so a percent sign in them stays plain text.
  void set(const char* key, const std::string& value) { setting_set_string(str_format("%s", key), str_format("%s", value.c_str())); }
  // The returned heap string belongs to the caller, so it is copied out and freed here.
  std::string get(const char* key, const char* fallback) {
    HEAP_STRING value = setting_get_string(str_format("%s", key), str_format("%s", fallback));
    std::string out = str_text(value);
    str_free(value);
    return out;
  }
  int32_t get_int(const char* key, int32_t fallback) { return setting_get_int(str_format("%s", key), fallback); }

  TempDir temp_;
  ModuleEnvironment environment_;
  std::string saved_registry_;
  bool had_registry_ = false;
};

TEST_P(Settings, WrittenValuesReadBack) {
  set("TickLength", "100");
  EXPECT_EQ(get_int("TickLength", 40), 100);
  set("TickLength", "1000");
  // Written as TickLength and read in lower case: key lookup ignores case in both sources.
  EXPECT_EQ(get_int("ticklength", 40), 1000);
  set("SoundDir", "sound\\rus\\");
  EXPECT_EQ(get("SoundDir", "none"), "sound\\rus\\");
  set("Leading", "12abc");
  // Leading digits count and the rest is dropped, so "12abc" gives 12 and not the default 7.
  EXPECT_EQ(get_int("Leading", 7), 12);
}

TEST_P(Settings, MissingValuesGiveTheDefaults) {
  EXPECT_EQ(get("Absent", "fallback"), "fallback");
  EXPECT_EQ(get_int("Absent", -3), -3);
}

TEST_P(Settings, BangMeansAbsentOnlyInTheStore) {
  set("Volume", "!");
  // In the ini file "!" is a present value without digits and reads as 0; in the store it gives
  // the default 55. The string read below returns it unchanged in both.
  EXPECT_EQ(get_int("Volume", 55), GetParam() ? 0 : 55);
  EXPECT_EQ(get("Volume", "x"), "!");
}

TEST_P(Settings, LongValuesKeepTheir255FirstCharacters) {
  std::string value(300, 'v');
  set("Long", value);
  // Of 300 characters the last 45 are lost without an error.
  EXPECT_EQ(get("Long", ""), std::string(255, 'v'));
}

TEST_P(Settings, IniValuesLiveInTheNamedSection) {
  set("Brightness0", "17");
  char text[64];
  plat_profile_get_string("Settings", "Brightness0", "", text, sizeof text, environment_.ini_path().c_str());
  // Reads the ini file directly, past the settings code: in store mode the value must not have
  // reached it.
  EXPECT_EQ(std::string(text), GetParam() ? "17" : "");
}

INSTANTIATE_TEST_SUITE_P(BothSources, Settings, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param ? "Ini" : "Store"; });

// Unlike the fixture, this test never creates the store key, so the written 9 is lost and the read
// gives 4.
TEST(SettingsStore, WithoutTheKeyWritesAreLostAndReadsGiveDefaults) {
  TempDir temp;
  ModuleEnvironment environment;
  const char* old = getenv("TOLVAR_REGISTRY");
  std::string saved = old ? old : "";
  setenv("TOLVAR_REGISTRY", (temp.path() / "empty-registry.ini").string().c_str(), 1);
  g_settings_mode = 0;
  setting_set_string(str_format("Speed"), str_format("9"));
  EXPECT_EQ(setting_get_int(str_format("Speed"), 4), 4);
  HEAP_STRING value = setting_get_string(str_format("Speed"), str_format("dflt"));
  EXPECT_STREQ(str_text(value), "dflt");
  str_free(value);
  // The old pointer only tells whether the variable was set; its text comes from the copy.
  if (old) setenv("TOLVAR_REGISTRY", saved.c_str(), 1);
  else unsetenv("TOLVAR_REGISTRY");
}

}  // namespace
