// The demo data set written once per test program into a temporary folder, the
// module environment that reads it (its profile, text table and current
// directory), runs of the built launcher in a folder of its own, and the turn trace
// of turns run in-process.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/framework_profile.h"
#include "common/module_protocol.h"
#include "common/settings_source.h"
#include "engine/module/error_report.h"
#include "engine/module/module_globals.h"
#include "engine/files/vfs.h"
#include "engine/net/net_turn_log.h"
#include "platform/system/texts.h"
#include "tests/common/test_files.h"
#include "tools/mkdemo/demo_set.h"

namespace demo_fixture {

namespace fs = std::filesystem;

inline std::string source_dir() {
  const char* dir = std::getenv("TOLVAR_SOURCE_DIR");
  return dir ? dir : "";
}
inline std::string bin_dir() {
  const char* dir = std::getenv("TOLVAR_BIN_DIR");
  return dir ? dir : "";
}

inline std::vector<uint8_t> read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
inline std::string read_text(const fs::path& path) {
  const std::vector<uint8_t> bytes = read_bytes(path);
  return std::string(bytes.begin(), bytes.end());
}
inline void write_bytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
inline uint32_t u32_at(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
inline uint16_t u16_at(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

// A text's lines, without their line ends.
inline std::vector<std::string> text_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Every file below a folder by relative path, with its bytes.
inline std::map<std::string, std::vector<uint8_t>> folder_files(const fs::path& root) {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) files[fs::relative(entry.path(), root).string()] = read_bytes(entry.path());
  return files;
}

// Writes a demo set into a new temporary folder.
class DemoFolder : public TempFolder {
 public:
  DemoFolder() : TempFolder("demo") {
    std::string error;
    ok_ = demo_write_set(path().string(), source_dir(), error);
    EXPECT_TRUE(ok_) << error;
  }
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

// The one demo set the data tests read (written at first use).
inline const DemoFolder& shared_demo() {
  static DemoFolder demo;
  return demo;
}

// The module as the launcher would start it in the demo folder: its profile and
// text table, the profile's settings section, the folder as current directory.
// Reports are counted from a clean trace.
class DemoModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const DemoFolder& demo = shared_demo();
    ASSERT_TRUE(demo.ok());
    saved_dir_ = fs::current_path();
    fs::current_path(demo.path());
    context_.texts = plat_load_text_library("texts/english.txt");
    ASSERT_NE(context_.texts, nullptr);
    snprintf(profile_.ini_path, sizeof profile_.ini_path, "%s", (demo.path() / "PolTest.ini").string().c_str());
    profile_.context = &context_;
    g_module_profile = &profile_;
    g_module_app = nullptr;
    framework_set_profile(&profile_);
    saved_mode_ = g_settings_mode;
    g_settings_mode = 1;
    vfs_reset();
    error_report_trace_reset();
  }
  void TearDown() override {
    vfs_shutdown();
    framework_set_profile(nullptr);
    g_module_profile = nullptr;
    g_settings_mode = saved_mode_;
    plat_free_text_library(context_.texts);
    fs::current_path(saved_dir_);
  }
  const fs::path& demo() const { return shared_demo().path(); }
  uint32_t reports() const { return error_report_trace().count; }
  std::string last_report() const {
    return std::string(error_report_trace().last_tag) + ": " + error_report_trace().last_text;
  }

  MODULE_CONTEXT context_{};
  LAUNCH_PROFILE profile_{};

 private:
  fs::path saved_dir_;
  int saved_mode_ = 0;
};

// What one run of the launcher printed and left behind.
struct LaunchResult {
  int status = -1;
  std::string out, err;
};

// Runs a shell command that starts the launcher in folder with its output and exit
// status sent to out.txt, err.txt and status.txt there; what they hold.
inline LaunchResult run_launch_command(const std::string& command, const fs::path& folder) {
  LaunchResult result;
  if (std::system(command.c_str()) != 0) return result;
  result.status = std::atoi(read_text(folder / "status.txt").c_str());
  result.out = read_text(folder / "out.txt");
  result.err = read_text(folder / "err.txt");
  return result;
}

// Runs the built launcher in folder with the given environment assignments; the
// local player of the game module's session leaves by itself after a few frames.
inline LaunchResult run_tolvar(const fs::path& folder, const std::string& environment = "") {
  const std::string q = "'" + folder.string() + "'";
  const std::string command = "cd " + q + " && env TOLVAR_AUTOQUIT_FRAMES=5 TOLVAR_REGISTRY=" + q +
                              "/registry.ini " + environment + " timeout 120 '" + bin_dir() +
                              "/tolvar' >out.txt 2>err.txt; echo $? >status.txt";
  return run_launch_command(command, folder);
}

// Opens the turn trace of in-process turns into the file. The variable is read as the log
// opens and taken away again: no log opened later writes there.
inline void open_turn_log(NET_TURN_LOG* log, const fs::path& file) {
  setenv("TOLVAR_TURN_LOG", file.string().c_str(), 1);
  *log = NET_TURN_LOG{};
  net_turn_log_open(log);
  unsetenv("TOLVAR_TURN_LOG");
  EXPECT_NE(log->file, nullptr) << file;
}

// Replaces (or adds) one key of the [FrontEnd] section of a profile text.
inline void set_frontend_key(const fs::path& profile, const std::string& key, const std::string& value) {
  std::istringstream in(read_text(profile));
  std::string text, line;
  bool in_section = false, done = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '[') {
      if (in_section && !done) text += key + "=" + value + "\n", done = true;
      in_section = line.rfind("[FrontEnd]", 0) == 0;
    } else if (in_section && line.rfind(key + "=", 0) == 0) {
      if (!done) text += key + "=" + value + "\n";
      done = true;
      continue;
    }
    text += line + "\n";
  }
  if (!done) text += (in_section ? "" : "[FrontEnd]\n") + key + "=" + value + "\n";
  const std::vector<uint8_t> bytes(text.begin(), text.end());
  write_bytes(profile, bytes);
}

}  // namespace demo_fixture
