// Writer of the network session file "mplay_info": the local slot and twelve
// player entries, as the mission front end hands them to the game module.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/net/net_mplay_info.h"

// Encodes the record field by field into the file's 488 bytes. Refused (false,
// the reason in error) when the local slot is outside 0..11 or names an empty
// entry, a name does not fit its 32 bytes, a nation is not 0..2 or 10, a side
// is not 0..3, or two present entries share a network id.
bool mplay_info_encode(const MPLAY_INFO& info, std::vector<uint8_t>& out, std::string& error);
