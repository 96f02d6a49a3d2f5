// Network play set-up: the session over the platform's UDP layer for the players
// of the profile, a bounded wait until every peer has answered, and the
// "mplay_info" that describes them to the game module.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/frontend_config.h"

struct NET_SESSION;

// The network id of the player in a slot (never the empty-slot value).
uint32_t fe_net_id(int slot);
// The "mplay_info" bytes for the configuration, seen from its local slot.
bool fe_mplay_info_bytes(const FE_CONFIG& config, std::vector<uint8_t>& out, std::string& error);

// What a machine of the wait announces in its hellos.
enum FE_LOBBY_STATE : uint8_t {
  FE_LOBBY_WAITING = 0,   // it has not heard every other player yet
  FE_LOBBY_READY = 1,     // it has heard every other player, with the same player table
  FE_LOBBY_PLAYING = 2,   // it knows every player is ready: it goes into the game
};

// Creates the session bound to the local player's port and waits, at most the
// configured seconds, until every player agrees to play. A machine decides to play
// once it knows every player is ready (it saw them all ready, or one that decided);
// it then keeps answering until every other player has said it plays too (or its
// game's traffic arrives), so that one that missed the answers still decides the
// same; it gives up only when it could not decide within the wait. The session on
// success; null with the reason otherwise.
NET_SESSION* fe_open_network(const FE_CONFIG& config, std::string& error);

// The hello datagram of the wait: its first byte never matches the game's packet
// checksum, so a late one reaching the game's transport is dropped there.
std::vector<uint8_t> fe_hello_packet(int slot, FE_LOBBY_STATE state, uint32_t table_crc);
// Reads a hello datagram; false when the bytes are not one.
bool fe_read_hello(const uint8_t* data, uint32_t size, int& slot, FE_LOBBY_STATE& state, uint32_t& table_crc);
