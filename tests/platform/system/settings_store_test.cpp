// The settings store: keys open only when present, values read and written as text, the file's place.
#include "platform/system/settings_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/platform/temp_folder.h"

namespace {

// Exercises a store of named keys that is kept as sections of a text file. The fixture sets an
// environment variable to place that file in a temporary folder, and each test then creates a key,
// opens it, and reads or writes values through the handle. Creating and opening are separate
// steps: opening a key that was not created fails. The last test drops the variable to check where
// the file goes without it. The environment is shared by the whole process, so what a test changes
// has to be put back.
const char* const KEY = "Software\\Tolvar\\Settings";

// Points the store at a file of this test's own folder.
class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("TOLVAR_REGISTRY", store().c_str(), 1); }
  void TearDown() override { unsetenv("TOLVAR_REGISTRY"); }
  std::string store() const { return folder_ / "registry.ini"; }

  // Reads a value through a freshly opened key; "<absent>" when it cannot.
  std::string read(const char* path, const char* name) {
    // Opens and closes its own handle, so a value it returns has outlived the handle that wrote
    // it. The two marker texts tell a key that does not open from a value that cannot be read.
    plat_store_key* key = nullptr;
    if (!plat_store_open_key(path, &key)) return "<no key>";
    char buffer[64];
    // The size goes in as the room in the buffer and comes back as the size of the value, so it
    // must be set again before each read.
    uint32_t size = sizeof buffer;
    const int ok = plat_store_read_value(key, name, buffer, &size);
    plat_store_close_key(key);
    return ok ? std::string(buffer) : "<absent>";
  }

  temp_folder folder_;
};

TEST_F(SettingsStoreTest, AbsentKeysDoNotOpenAndOpeningCreatesNothing) {
  // Starts as a pointer that is not null, so the check below proves that a failed open clears it.
  // It is only compared, not used as a key.
  plat_store_key* key = reinterpret_cast<plat_store_key*>(1);
  EXPECT_EQ(plat_store_open_key(KEY, &key), 0);
  EXPECT_EQ(key, nullptr);
  EXPECT_FALSE(std::filesystem::exists(store()));

  folder_.write("registry.ini", "[Software\\Other]\nx=1\n");
  // Here the file exists but lacks the key; the open must fail just the same and leave the text
  // alone.
  EXPECT_EQ(plat_store_open_key(KEY, &key), 0);
  EXPECT_EQ(folder_.read("registry.ini"), "[Software\\Other]\nx=1\n");
}

TEST_F(SettingsStoreTest, ValuesRoundTripInTheirKey) {
  ASSERT_EQ(plat_store_create_key(KEY), 1);
  ASSERT_EQ(plat_store_create_key("Software\\Other"), 1);
  EXPECT_EQ(read(KEY, "RendererMode"), "<absent>");

  plat_store_key* key = nullptr;
  ASSERT_EQ(plat_store_open_key("SOFTWARE\\tolvar\\settings", &key), 1);   // paths without case
  ASSERT_EQ(plat_store_write_value(key, "RendererMode", "1024"), 1);
  // The value ends in a backslash, which has to come back as it is and not be taken as an escape.
  ASSERT_EQ(plat_store_write_value(key, "DataPath0_0", "data\\"), 1);
  ASSERT_EQ(plat_store_write_value(key, "renderermode", "800"), 1);         // names without case: replaced
  plat_store_close_key(key);

  EXPECT_EQ(read(KEY, "RENDERERMODE"), "800");
  EXPECT_EQ(read(KEY, "DataPath0_0"), "data\\");
  EXPECT_EQ(read("Software\\Other", "RendererMode"), "<absent>");
  EXPECT_EQ(read("Software\\Tolvar", "RendererMode"), "<no key>");   // a parent is another key
}

TEST_F(SettingsStoreTest, ReadsCountTheTerminatorAndRefuseSmallBuffers) {
  ASSERT_EQ(plat_store_create_key(KEY), 1);
  plat_store_key* key = nullptr;
  ASSERT_EQ(plat_store_open_key(KEY, &key), 1);
  ASSERT_EQ(plat_store_write_value(key, "Name", "abcd"), 1);

  char buffer[8] = "xxxxxxx";
  // "abcd" needs 4 characters and the terminator, so 5 is the smallest size that works.
  uint32_t size = 5;
  EXPECT_EQ(plat_store_read_value(key, "Name", buffer, &size), 1);
  EXPECT_EQ(size, 5u);
  EXPECT_STREQ(buffer, "abcd");

  size = 4;
  std::strcpy(buffer, "xxxxxxx");
  EXPECT_EQ(plat_store_read_value(key, "Name", buffer, &size), 0);
  EXPECT_EQ(size, 5u);                  // the size it needs
  EXPECT_STREQ(buffer, "xxxxxxx");      // untouched
  // A value with a line break is refused, and the earlier value stays, as the read at the end
  // shows.
  EXPECT_EQ(plat_store_write_value(key, "Name", "two\nlines"), 0);
  plat_store_close_key(key);
  EXPECT_EQ(read(KEY, "Name"), "abcd");
}

TEST_F(SettingsStoreTest, TheFileLivesInTheConfigFolderByDefault) {
  unsetenv("TOLVAR_REGISTRY");
  const char* old_config = std::getenv("XDG_CONFIG_HOME");
  // Copied into strings because the pointers from getenv may no longer hold the old values once
  // setenv has changed the variables.
  const std::string saved_config = old_config ? old_config : "";
  const char* old_home = std::getenv("HOME");
  const std::string saved_home = old_home ? old_home : "";

  setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
  EXPECT_EQ(std::string(plat_store_file()), folder_ / "config/tolvar/registry.ini");
  ASSERT_EQ(plat_store_create_key(KEY), 1);   // makes the folders
  EXPECT_EQ(folder_.read("config/tolvar/registry.ini"), "[Software\\Tolvar\\Settings]\n");

  // Without this variable the place is derived from HOME, with .config added in between.
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", (folder_ / "home").c_str(), 1);
  EXPECT_EQ(std::string(plat_store_file()), folder_ / "home/.config/tolvar/registry.ini");

  // If the variable was not set at first, nothing is needed here, since it has already been
  // removed above.
  if (old_config) setenv("XDG_CONFIG_HOME", saved_config.c_str(), 1);
  if (old_home) setenv("HOME", saved_home.c_str(), 1);
  else unsetenv("HOME");
}

}  // namespace
