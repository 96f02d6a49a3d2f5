// The session file "XCHNG\TOGAME\mplay_info" that the mission front end writes for
// network play: the local player slot and twelve player entries.
#pragma once
#include <cstdint>

constexpr uint32_t MPLAY_INFO_SIZE = 488;
constexpr int MPLAY_SLOTS = 12;
constexpr uint32_t MPLAY_EMPTY_ID = 0xFFFFFFFF;   // the network id of an empty slot
extern const char* const MPLAY_INFO_PATH;

// One entry as read (names always terminated).
struct MPLAY_ENTRY {
  char name[32];
  uint32_t net_id;    // MPLAY_EMPTY_ID for an empty slot
  uint8_t nation;     // 0..2, or 10 for a player present without command
  uint8_t side;
  uint16_t colour;
};

struct MPLAY_INFO {
  uint32_t local_slot;
  MPLAY_ENTRY entries[MPLAY_SLOTS];
};

enum MPLAY_FAULT : int {
  MPLAY_OK = 0,
  MPLAY_SHORT,           // fewer than 488 bytes
  MPLAY_BAD_LOCAL,       // local slot outside 0..11 or on an empty entry
  MPLAY_DUPLICATE_ID,    // two entries with the same network id
};

// Decodes the file's bytes field by field into *out; MPLAY_OK or the first fault found.
MPLAY_FAULT mplay_info_decode(const uint8_t* bytes, uint32_t length, MPLAY_INFO* out);
// Reads and decodes the file at path; a missing, short or inconsistent file is reported
// under "NET_DRV" and gives 0.
int mplay_info_read(const char* path, MPLAY_INFO* out);
