// Temporary folders, archives and a module environment (profile, text library,
// settings store) for the tests of the game module's file services.
#pragma once
#include "tests/support/temp_dir.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "common/framework_profile.h"
#include "common/module_protocol.h"
#include "common/settings_source.h"
#include "engine/module/error_report.h"
#include "engine/files/fzfs_format.h"
#include "engine/module/module_globals.h"
#include "engine/files/vfs.h"
#include "platform/system/texts.h"

namespace file_fixture {

namespace fs = std::filesystem;

inline std::vector<uint8_t> bytes_of(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Files the process holds open (entries of /proc/self/fd), so that tests can
// see a file left open; -1 where the count is not available.
inline int open_descriptors() {
  std::error_code code;
  int n = 0;
  for (fs::directory_iterator it("/proc/self/fd", code), end; !code && it != end; it.increment(code)) ++n;
  return code ? -1 : n;
}

// Bytes that compress poorly, so that blocks differ.
inline std::vector<uint8_t> noise(size_t n, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> out(n);
  for (uint8_t& b : out) b = (uint8_t)random();
  return out;
}

using TempDir = ::TempDir;

// Builds an archive from (name, data, compress) files; the test may alter it before writing.
inline FZFS_ARCHIVE build_archive(const std::vector<FZFS_SOURCE_FILE>& files, uint32_t block_size) {
  FZFS_ARCHIVE archive;
  std::string error;
  EXPECT_TRUE(fzfs_build(files, block_size, archive, error)) << error;
  return archive;
}

// The profile, context block and text library the module's services look at.
class ModuleEnvironment {
 public:
  explicit ModuleEnvironment(const std::map<uint32_t, std::string>& texts = default_texts()) {
    std::string table;
    for (const auto& [id, text] : texts) table += std::to_string(id) + "\t" + text + "\n";
    texts_path_ = dir_.write("texts.txt", table);
    context_.texts = plat_load_text_library(texts_path_.c_str());
    EXPECT_NE(context_.texts, nullptr);
    ini_path_ = (dir_.path() / "profile.ini").string();
    snprintf(profile_.ini_path, sizeof profile_.ini_path, "%s", ini_path_.c_str());
    profile_.context = &context_;
    g_module_profile = &profile_;
    g_module_app = nullptr;
    framework_set_profile(&profile_);
    saved_mode_ = g_settings_mode;
  }
  ~ModuleEnvironment() {
    framework_set_profile(nullptr);
    g_module_profile = nullptr;
    g_settings_mode = saved_mode_;
    plat_free_text_library(context_.texts);
  }
  static std::map<uint32_t, std::string> default_texts() {
    return {{22, "Not enough memory\\n"}, {44, "DataPath%i_%i"}, {45, "Settings"}, {67, "Software\\\\Tolvar"}};
  }
  const std::string& ini_path() const { return ini_path_; }
  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
  std::string texts_path_, ini_path_;
  MODULE_CONTEXT context_{};
  LAUNCH_PROFILE profile_{};
  int saved_mode_ = 0;
};

// Starts every test with an empty file layer and no reports, and empties it again after.
class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // No launcher here: reports go to a box without owner (stderr when headless).
    g_module_profile = nullptr;
    g_module_app = nullptr;
    vfs_reset();
    error_report_trace_reset();
  }
  void TearDown() override { vfs_shutdown(); }
  uint32_t reports() const { return error_report_trace().count; }
  std::string last_report() const { return error_report_trace().last_text; }
  std::string last_tag() const { return error_report_trace().last_tag; }

  // Writes an archive into the temporary folder and returns its path.
  std::string write_archive(const std::string& name, const FZFS_ARCHIVE& archive) {
    return temp_.write(name, fzfs_encode(archive));
  }
  // Reads a whole virtual file, or "<missing>".
  std::string read_all(const char* name) {
    VFS_FILE file;
    if (!vfs_open(&file, name)) return "<missing>";
    std::string out(vfs_size(&file), '\0');
    uint32_t got = vfs_read(&file, out.data(), (uint32_t)out.size());
    vfs_close(&file);
    out.resize(got);
    return out;
  }

  TempDir temp_;
};

}  // namespace file_fixture
