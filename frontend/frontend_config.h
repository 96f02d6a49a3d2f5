// The front end's own section of the profile, [FrontEnd]: what to play and, for
// network play, who plays.
#pragma once
#include <cstdint>
#include <string>

constexpr int FE_SLOTS = 12;

// One "Player%i=name,nation,side,colour,address:port" line.
struct FE_PLAYER {
  bool present = false;
  std::string name;
  int nation = 0;          // 0..2, or 10 for a player present without command
  int side = 0;            // 0..3
  uint16_t colour = 0;     // 16-bit pixel value
  std::string address;     // host name or numeric address, brackets removed
  int port = 0;
};

struct FE_CONFIG {
  std::string base;            // folder of the profile ("" = current directory)
  std::string mission;         // Mission: folder of the mission's exchange files
  std::string load_game;       // LoadGame: a save file to resume, or the bare name of a save of the save folder
  int multiplayer = 0;         // Multiplayer
  int local_slot = 0;          // LocalSlot
  int tick_length = 40;        // TickLength, milliseconds per tick in network play
  int ticks_per_turn = 4;      // TicksPerTurn
  int wait_seconds = 30;       // WaitSeconds: how long network play waits for its peers
  FE_PLAYER players[FE_SLOTS];
};

// Parses one player line; false with the reason when a field is missing or out
// of range.
bool fe_parse_player(const std::string& line, FE_PLAYER& player, std::string& error);
// Reads [FrontEnd] of the profile file; paths are taken relative to the
// profile's folder. False with the reason for a bad player line, a local slot
// without a player, or lengths outside their ranges.
bool fe_read_config(const char* ini_path, FE_CONFIG& config, std::string& error);
