// The fzpack tool: its command line, name patterns and the archives it writes.
#include <gtest/gtest.h>

#include "platform/system/files.h"

// These tests need the packer's library, linked by tests/tools/fzpack.cmake.
#ifdef TOLVAR_FZPACK_LINKED

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/files/fzfs_format.h"
#include "tools/fzpack/pack_folder.h"

namespace {

namespace fs = std::filesystem;

// A folder with a random name under the system's temporary directory, which lives as long as the
// object. Tests fill it with input and also place the archive there, so both go away together.
class Folder {
 public:
  Folder() {
    path_ = fs::temp_directory_path() / ("fzpack-test-" + std::to_string(std::random_device{}()));
    fs::create_directories(path_);
  }
  ~Folder() {
    std::error_code code;
    // The overload with an error code does not throw when removal fails, which matters in a
    // destructor.
    fs::remove_all(path_, code);
  }
  void write(const std::string& relative, const std::string& text) const {
    fs::create_directories((path_ / relative).parent_path());
    // The stream is a temporary that closes at the end of this statement, so the text is on file
    // before the packer reads it.
    std::ofstream(path_ / relative, std::ios::binary) << text;
  }
  std::string str() const { return path_.string(); }
  std::string at(const std::string& relative) const { return (path_ / relative).string(); }

 private:
  fs::path path_;
};

// A file that cannot be opened gives an empty vector, which unpack() then reports through its
// directory check.
std::vector<uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The archive's files by name: (kind, block size, contents).
struct Unpacked {
  uint32_t kind, block_size;
  std::string data;
};
// Reads the archive back with the engine's own reader, so the tests check what the reader gets.
// The checks are EXPECT because ASSERT cannot be used in a function that returns a value. The map
// orders names by their bytes, whatever their order in the archive.
std::map<std::string, Unpacked> unpack(const std::string& path) {
  std::vector<uint8_t> bytes = read_bytes(path);
  FZFS_MEMORY_INPUT input(bytes);
  FZFS_DIRECTORY directory;
  std::string error;
  std::map<std::string, Unpacked> files;
  EXPECT_TRUE(fzfs_read_directory(input, directory, error)) << error;
  for (uint32_t i = 0; i < directory.entries.size(); ++i) {
    const FZFS_ENTRY& e = directory.entries[i];
    std::vector<uint8_t> data;
    EXPECT_TRUE(fzfs_read_entry(input, directory, i, data));
    // Names lie in one shared buffer, and the entry's offset leads to a zero-terminated string. A
    // repeated name would replace the earlier entry.
    files[directory.names.data() + e.name_offset] = {e.kind, e.block_size, std::string(data.begin(), data.end())};
  }
  return files;
}

TEST(Fzpack, CommandLine) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    uint32_t block_size;
    size_t patterns;
  } cases[] = {
      {{"in", "out.fz"}, true, FZPACK_DEFAULT_BLOCK_SIZE, 0},
      {{"--block-size", "4096", "--store", "*.wav", "--store", "*.pl", "in", "out.fz"}, true, 4096, 2},
      {{"in", "--block-size", "1", "out.fz"}, true, 1, 0},
      {{"--block-size", "16777216", "in", "out.fz"}, true, 1u << 24, 0},
      {{"--block-size", "0", "in", "out.fz"}, false, 0, 0},
      {{"--block-size", "16777217", "in", "out.fz"}, false, 0, 0},
      {{"--block-size", "12k", "in", "out.fz"}, false, 0, 0},
      {{"--block-size", "-5", "in", "out.fz"}, false, 0, 0},
      {{"in", "out.fz", "--store"}, false, 0, 0},
      {{"--fast", "in", "out.fz"}, false, 0, 0},
      {{"in"}, false, 0, 0},
      {{"in", "out.fz", "extra"}, false, 0, 0},
  };
  // Options may stand between the two paths. Block sizes from 1 to 16777216 (1 << 24) pass; 0, one
  // more than the limit, a suffix and a sign are refused.
  for (const Case& c : cases) {
    FZPACK_OPTIONS options;
    std::string error;
    bool ok = fzpack_parse_args(c.args, options, error);
    EXPECT_EQ(ok, c.ok) << c.args[0] << " " << error;
    // For refused command lines the remaining columns of the table are fillers and are not
    // compared.
    if (!ok || !c.ok) continue;
    EXPECT_EQ(options.block_size, c.block_size);
    EXPECT_EQ(options.store_patterns.size(), c.patterns);
    EXPECT_EQ(options.folder, "in");
    EXPECT_EQ(options.archive, "out.fz");
  }
}

// The name must match from end to end: "*.wav" refuses "boom.wave". "*a" against "banana" needs
// the star to be tried again after the first "a", since the match must end with the name.
TEST(Fzpack, PatternsMatchWithoutRegardToCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.wav", "boom.WAV", true},  {"*.wav", "boom.wave", false}, {"a?c", "abc", true},
      {"a?c", "ac", false},         {"*", "", true},               {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYY", false},   {"*a", "banana", true},        {"units\\*", "UNITS\\tank", true},
      {"", "x", false},             {"**x", "x", true},
  };
  for (const Case& c : cases) EXPECT_EQ(plat_wildcard_match(c.pattern, c.name) != 0, c.match) << c.pattern << " " << c.name;

  FZPACK_OPTIONS options;
  options.store_patterns = {"*.pl", "sounds/*"};
  EXPECT_TRUE(fzpack_is_stored(options, "misc\\user.PL"));     // base name
  EXPECT_TRUE(fzpack_is_stored(options, "Sounds\\rus"));       // whole path
  EXPECT_FALSE(fzpack_is_stored(options, "misc\\sounds\\rus"));
  EXPECT_FALSE(fzpack_is_stored(options, "misc\\misc"));
}

TEST(Fzpack, PacksAFolderAsTheReaderExpectsIt) {
  Folder folder;
  std::string big(100, '\0');
  // The fixed seed repeats the same bytes on each run. At a block size of 16 the 100 bytes take
  // six full blocks and one of 4.
  std::mt19937 random(9);
  for (char& ch : big) ch = (char)random();
  folder.write("Units/Tank.txt", "tank");
  folder.write("sounds/boom.wav", "RIFF....");
  folder.write("misc/misc", big);
  folder.write("empty", "");
  std::string archive = folder.at("data.fz");   // inside the folder: never packed into itself
  folder.write("data.fz", "old archive");
  ASSERT_EQ(fzpack_main({"--block-size", "16", "--store", "*.wav", folder.str(), archive}), 0);

  std::map<std::string, Unpacked> files = unpack(archive);
  std::vector<std::string> names;
  for (const auto& [name, file] : files) names.push_back(name);
  // Capitals sort before small letters, so Units comes first. The list shows that names keep their
  // case, that '/' becomes '\\' and that data.fz is left out. It is built before the lookups
  // below, because files[...] would add a missing name.
  EXPECT_EQ(names, (std::vector<std::string>{"Units\\Tank.txt", "empty", "misc\\misc", "sounds\\boom.wav"}));
  EXPECT_EQ(files["sounds\\boom.wav"].kind, FZFS_KIND_STORED);
  EXPECT_EQ(files["sounds\\boom.wav"].data, "RIFF....");
  EXPECT_EQ(files["misc\\misc"].kind, FZFS_KIND_BLOCKS);
  EXPECT_EQ(files["misc\\misc"].block_size, 16u);
  EXPECT_EQ(files["misc\\misc"].data, big);
  EXPECT_EQ(files["Units\\Tank.txt"].data, "tank");
  EXPECT_EQ(files["empty"].data, "");
}

TEST(Fzpack, FailuresGiveExitCodes) {
  Folder folder;
  // Both messages collect in one capture, which GetCapturedStderr() ends. A missing folder exits
  // with 1 and a bad command line with 2.
  testing::internal::CaptureStderr();
  EXPECT_EQ(fzpack_main({folder.at("absent"), folder.at("out.fz")}), 1);
  EXPECT_EQ(fzpack_main({"--block-size"}), 2);
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("is not a folder"), std::string::npos) << said;
  EXPECT_NE(said.find("usage: fzpack"), std::string::npos) << said;
  // A failed run must not leave an archive behind.
  EXPECT_FALSE(fs::exists(folder.at("out.fz")));
}

TEST(Fzpack, BuiltToolWritesAnArchive) {
  const char* bin = std::getenv("TOLVAR_BIN_DIR");
  if (!bin) GTEST_SKIP() << "TOLVAR_BIN_DIR is not set";
  Folder folder;
  folder.write("in/a/b.txt", "bee");
  // The single quotes keep the shell from expanding the pattern before the tool sees it. The
  // archive lies beside the packed folder, not in it.
  std::string command = std::string(bin) + "/fzpack --store '*.txt' " + folder.at("in") + " " + folder.at("out.fz");
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::map<std::string, Unpacked> files = unpack(folder.at("out.fz"));
  // Stops the test here if the name is missing, as the lookups below would otherwise compare an
  // empty entry they had just added.
  ASSERT_EQ(files.count("a\\b.txt"), 1u);
  EXPECT_EQ(files["a\\b.txt"].data, "bee");
  EXPECT_EQ(files["a\\b.txt"].kind, FZFS_KIND_STORED);
}

}  // namespace

#else
// Without the library the program still builds, and a skipped test shows in the results that the
// real ones did not run.
TEST(Fzpack, NeedsItsLibrary) { GTEST_SKIP() << "tests/tools/fzpack.cmake is not included from extra.cmake"; }
#endif
