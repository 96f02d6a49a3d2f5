// Preparing a save file for the game module: the gzip stream is unpacked and
// checked, its menu block goes to "XCHNG\menu.sav" and its body to "XCHNG\game.sav".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/frontend_files.h"

constexpr uint32_t FE_SAVE_MAGIC = 0x56455232;   // the bytes "2REV"
constexpr uint32_t FE_SAVE_VERSION = 256;
constexpr uint32_t FE_SAVE_VERSION_WIDE_SUMS = 257;   // the groups' 32-bit sums follow the groups
constexpr uint32_t FE_SAVE_NET_HEAD = 20;        // 16-byte save identity, u32 connected players
constexpr size_t FE_SAVE_MAX_BYTES = size_t(512) << 20;

// The parts of an unpacked save.
struct FE_SAVE {
  bool network = false;
  uint32_t connected = 0;          // network form: bit set of the players still connected
  std::vector<uint8_t> menu;       // the copy of menu.sav
  std::vector<uint8_t> body;       // starts with the magic and the version
};

// Unpacks a whole gzip stream of at most limit bytes into out, which takes exactly the
// unpacked size (a stream past the limit is refused before anything is allocated);
// false with the reason for anything that is not exactly one complete, intact gzip
// stream (bytes after it, or a second member, are refused).
bool fe_gunzip(const std::vector<uint8_t>& packed, std::vector<uint8_t>& out, std::string& error,
               size_t limit = FE_SAVE_MAX_BYTES);
// Splits unpacked save bytes: in the network form the 20-byte head must be there
// and name only players 0..11, at least one; the menu block must fit; the body
// must begin with the magic and version 256 or 257. False with the reason otherwise. The body
// is moved out of the bytes, which are left empty or in an unspecified state.
bool fe_split_save(std::vector<uint8_t>&& bytes, bool network, FE_SAVE& save, std::string& error);
// Whether a save file name is of the network form (".sms"); the single form is
// ".sss"; any other name takes the form from the multiplayer setting.
bool fe_save_is_network(const std::string& path, bool multiplayer);
// Reads and checks the whole save; nothing is written. False with the reason.
bool fe_read_save(const std::string& path, bool network, FE_SAVE& save, std::string& error);
// Creates the exchange folders and writes the save's menu block and body under XCHNG;
// XCHNG\TOGAME is never written. False with the reason.
bool fe_write_save(const FE_SAVE& save, const FE_EXCHANGE& exchange, std::string& error);
// Reads and checks the save, then writes it: nothing is created or written unless the
// whole file checked out.
bool fe_prepare_save(const std::string& path, bool network, const FE_EXCHANGE& exchange, std::string& error);
