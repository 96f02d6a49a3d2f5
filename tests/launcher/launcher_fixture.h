// Launcher test helpers: a run folder with a profile and a text table, and a run of the
// real program in it.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/common/test_files.h"

// The string table every launcher test uses.
inline const char* launcher_test_texts() {
  return "45\tSettings\n"
         "47\tSoundChannels\n"
         "48\tReversePan\n"
         "53\tRendererMode\n"
         "54\tRendererLibrary%i\n"
         "55\tExclusiveMode\n"
         "67\tSoftware\\\\Tolvar\\\\LauncherTest\n";
}

constexpr char kLauncherStoreKey[] = "Software\\Tolvar\\LauncherTest";

// A profile ini: the default keys below, with overrides; an override of "-" drops the key.
inline std::string launcher_test_profile(const std::map<std::string, std::string>& overrides = {}) {
  const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> sections = {
      {"StartUp",
       {{"TextResource", "texts.txt"},
        {"ProcessName", "TestRun"},
        {"Module1", "testmod_a.so"},
        {"Module2", "testmod_b.so"},
        {"Module3", "testmod_noinit.so"},
        {"Module4", "testmod_noplay.so"},
        {"Module5", "testmod_nodone.so"},
        {"Module6", "testmod_nohandle.so"},
        {"Module7", "nosuch.so"},
        {"StartModule", "1"}}},
      {"debug", {{"useinifile", "1"}}},
      {"Settings",
       {{"RendererMode", "1024"},
        {"RendererLibrary1024", "fakezrd_a.so"},
        {"RendererLibrary800", "fakezrd_b.so"},
        {"ExclusiveMode", "0"},
        {"SoundChannels", "4"},
        {"ReversePan", "0"}}},
  };
  std::string text;
  for (const auto& [section, keys] : sections) {
    text += "[" + section + "]\n";
    for (auto [key, value] : keys) {
      auto found = overrides.find(key);
      if (found != overrides.end()) value = found->second;
      if (value != "-") text += key + "=" + value + "\n";
    }
  }
  return text;
}

// The lines of a text, without their line ends.
inline std::vector<std::string> text_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline std::string bin_dir() {
  const char* dir = std::getenv("TOLVAR_BIN_DIR");
  return dir ? dir : "";
}

struct LauncherRun {
  int status = -1;
  std::string errors;              // what the program wrote to standard error
  std::vector<std::string> log;    // what the test libraries logged
};

// A folder holding the text table and the store file; runs tolvar inside it.
class RunFolder : public TempFolder {
 public:
  RunFolder() : TempFolder("launcher") { write("texts.txt", launcher_test_texts()); }

  // Runs <bin>/tolvar here with the arguments (as they would be typed) and the
  // environment assignments.
  LauncherRun run(const std::string& arguments = "", const std::vector<std::string>& environment = {}) const {
    std::filesystem::remove(file("log.txt"));
    std::string command = "cd '" + path().string() + "' && env";
    command += " TESTMOD_LOG='" + file("log.txt") + "' TOLVAR_REGISTRY='" + file("registry.ini") + "'";
    for (const std::string& assignment : environment) command += " " + assignment;
    command += " timeout 60 '" + bin_dir() + "/tolvar' " + arguments;
    command += " >'" + file("out.txt") + "' 2>'" + file("err.txt") + "'; echo $? >'" + file("status.txt") + "'";
    LauncherRun result;
    if (std::system(command.c_str()) != 0) return result;
    result.status = std::atoi(read("status.txt").c_str());
    result.errors = read("err.txt");
    result.log = text_lines(read("log.txt"));
    return result;
  }
};
