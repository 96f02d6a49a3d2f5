// The packer: options, folder gathering and archive writing of fzpack.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "engine/files/fzfs_format.h"

constexpr uint32_t FZPACK_DEFAULT_BLOCK_SIZE = 32768;
constexpr uint32_t FZPACK_MAX_BLOCK_SIZE = 1u << 24;

// What the command line asks for.
struct FZPACK_OPTIONS {
  uint32_t block_size = FZPACK_DEFAULT_BLOCK_SIZE;
  std::vector<std::string> store_patterns;   // files matching one are stored, the rest compressed
  std::string folder;
  std::string archive;
};

// Parses "[--block-size N] [--store PATTERN]... <folder> <archive>"; false with
// the reason in error.
bool fzpack_parse_args(const std::vector<std::string>& args, FZPACK_OPTIONS& options, std::string& error);
// Whether a file (relative path, '\' separated) is stored: a pattern without a
// separator is matched against the file's own name, one with a separator
// against the whole relative path.
bool fzpack_is_stored(const FZPACK_OPTIONS& options, const std::string& relative);
// Gathers every file below the folder (except the archive itself) in name order.
bool fzpack_gather(const FZPACK_OPTIONS& options, std::vector<FZFS_SOURCE_FILE>& files, std::string& error);
// Gathers, builds and writes the archive.
bool fzpack_write(const FZPACK_OPTIONS& options, std::string& error);
// The whole command: 0 on success, 1 when packing failed, 2 for a bad command line.
int fzpack_main(const std::vector<std::string>& args);
