// The packer: options, folder gathering and archive writing of fzpack.
#include "tools/fzpack/pack_folder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/system/files.h"

namespace fs = std::filesystem;

namespace {

// Nine digits at most keep the value below 10^9, so std::stoul cannot throw, and the digits-only
// test refuses signs and spaces. out is changed only on success; 0 and anything above 16777216 are
// refused.
bool parse_block_size(const std::string& text, uint32_t& out) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  unsigned long value = std::stoul(text);
  if (value < 1 || value > FZPACK_MAX_BLOCK_SIZE) return false;
  out = (uint32_t)value;
  return true;
}

// Binary mode keeps the bytes as they are on disk. An empty file is a success with empty data.
bool read_file(const fs::path& path, std::vector<uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

std::string game_name(const fs::path& relative) {
  std::string name = relative.generic_string();
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

}  // namespace

// Options may stand before, between or after the two paths. A repeated --block-size replaces the
// earlier one, while --store adds a pattern each time. On failure, options may already hold the
// values read so far.
bool fzpack_parse_args(const std::vector<std::string>& args, FZPACK_OPTIONS& options, std::string& error) {
  std::vector<std::string> positional;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--block-size" || arg == "--store") {
      if (i + 1 == args.size()) {
        error = arg + " needs a value";
        return false;
      }
      // Takes the next argument whatever it looks like, even one starting with '-', and moves i
      // past it so it is not parsed again.
      const std::string& value = args[++i];
      if (arg == "--store") {
        options.store_patterns.push_back(value);
      } else if (!parse_block_size(value, options.block_size)) {
        error = "block size must be a number from 1 to " + std::to_string(FZPACK_MAX_BLOCK_SIZE);
        return false;
      }
    } else if (arg.size() > 1 && arg[0] == '-') {
      error = "unknown option " + arg;
      return false;
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() != 2) {
    error = "expected a folder and an archive";
    return false;
  }
  options.folder = positional[0];
  options.archive = positional[1];
  return true;
}

bool fzpack_is_stored(const FZPACK_OPTIONS& options, const std::string& relative) {
  size_t cut = relative.rfind('\\');
  std::string base = cut == std::string::npos ? relative : relative.substr(cut + 1);
  for (std::string pattern : options.store_patterns) {
    std::replace(pattern.begin(), pattern.end(), '/', '\\');
    bool whole = pattern.find('\\') != std::string::npos;
    if (plat_wildcard_match(pattern.c_str(), whole ? relative.c_str() : base.c_str())) return true;
  }
  return false;
}

bool fzpack_gather(const FZPACK_OPTIONS& options, std::vector<FZFS_SOURCE_FILE>& files, std::string& error) {
  std::error_code code;
  fs::path root(options.folder);
  if (!fs::is_directory(root, code)) {
    error = options.folder + " is not a folder";
    return false;
  }
  // The archive may lie inside the folder, left there by an earlier run. Canonical paths let it be
  // recognised however it was spelled, and the weak form also accepts a file that does not exist
  // yet.
  fs::path archive = fs::weakly_canonical(options.archive, code);
  std::vector<fs::path> paths;
  for (fs::recursive_directory_iterator it(root, code), end; !code && it != end; it.increment(code)) {
    if (!it->is_regular_file(code)) continue;
    if (fs::weakly_canonical(it->path(), code) == archive) continue;
    paths.push_back(it->path());
  }
  // A failed increment also turns the iterator into the end one, so only the code tells a broken
  // listing from a finished one.
  if (code) {
    error = "cannot list " + options.folder + ": " + code.message();
    return false;
  }
  files.clear();
  for (const fs::path& path : paths) {
    FZFS_SOURCE_FILE file;
    file.name = game_name(path.lexically_relative(root));
    if (!read_file(path, file.data)) {
      error = "cannot read " + path.string();
      return false;
    }
    // Needs file.name already set, because the patterns are matched against the '\' form.
    file.compress = !fzpack_is_stored(options, file.name);
    files.push_back(std::move(file));
  }
  // Directory iteration has no defined order; sorting by name makes the order independent of the
  // file system.
  std::sort(files.begin(), files.end(),
            [](const FZFS_SOURCE_FILE& a, const FZFS_SOURCE_FILE& b) { return a.name < b.name; });
  return true;
}

// The archive is complete in memory before the output is opened, so a failed gather or build
// leaves an existing archive untouched.
bool fzpack_write(const FZPACK_OPTIONS& options, std::string& error) {
  std::vector<FZFS_SOURCE_FILE> files;
  FZFS_ARCHIVE archive;
  if (!fzpack_gather(options, files, error) || !fzfs_build(files, options.block_size, archive, error)) return false;
  std::vector<uint8_t> bytes = fzfs_encode(archive);
  std::ofstream out(options.archive, std::ios::binary | std::ios::trunc);
  out.write((const char*)bytes.data(), (std::streamsize)bytes.size());
  // Closing flushes the buffer, so the test below also sees errors that appear only then, such as
  // a full disk.
  out.close();
  if (!out) {
    error = "cannot write " + options.archive;
    return false;
  }
  return true;
}

// The first step that fails leaves its reason in error and the later ones do not run. The usage
// line is printed only for a bad command line.
int fzpack_main(const std::vector<std::string>& args) {
  FZPACK_OPTIONS options;
  std::string error;
  if (!fzpack_parse_args(args, options, error)) {
    fprintf(stderr, "fzpack: %s\nusage: fzpack [--block-size N] [--store PATTERN]... <folder> <archive>\n",
            error.c_str());
    return 2;
  }
  if (!fzpack_write(options, error)) {
    fprintf(stderr, "fzpack: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
