// The network packet: checksum, message framing and kinds, the checked walk over a
// received packet's messages and the growing packet collector.
#pragma once
#include <cstdint>

#include "common/byte_order.h"

// Message kinds.
enum : uint8_t {
  NET_MSG_TURN_BLOCK = 0x80,    // u16 turn; the sender's block
  NET_MSG_RELAY_BLOCK = 0x81,   // u8 author; u16 turn; the author's block
  NET_MSG_BLOCK_ACK = 0x82,     // u16 turns
  NET_MSG_PRIVATE = 0x83,       // u16 sequence; data
  NET_MSG_PRIVATE_ACK = 0x84,   // u16 sequences
  NET_MSG_PROGRESS = 0x85,      // u8 loading progress
  NET_MSG_TURN_STATE = 0x86,    // u16 turn; u32 silent mask; u32 drop mask
  NET_MSG_KEEPALIVE = 0x87,     // no payload
  NET_MSG_MISSING = 0x88,       // u16 turn; u32 mask
};

constexpr uint32_t NET_MESSAGE_HEADER = 3;          // kind and u16 payload length
constexpr uint32_t NET_MESSAGE_MAX_PAYLOAD = 0xFFFF;

// Sum modulo 256 of (byte[i] XOR (i AND 255)) for i = 1 .. length - 1; 0 for one byte or none.
uint8_t net_packet_checksum(const uint8_t* packet, uint32_t length);

// The least payload a message of the kind must carry to be read; 0 for kinds without
// fields and for unknown kinds.
uint32_t net_message_min_payload(uint8_t kind);

inline void net_put_u16(uint8_t* p, uint16_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
}
inline void net_put_u32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = (uint8_t)(v >> (8 * i));
}

// One message inside a packet; payload points into the packet.
struct NET_MESSAGE {
  uint8_t kind;
  uint32_t length;
  const uint8_t* payload;
};

// Walks the messages of a packet from offset 1. next() answers false at the end, or when
// a header or a payload would run past the packet's end (truncated is then set and the
// rest of the packet is not read).
struct NET_MESSAGE_WALK {
  const uint8_t* packet;
  uint32_t length;
  uint32_t offset;
  bool truncated;

  NET_MESSAGE_WALK(const uint8_t* p, uint32_t n) : packet(p), length(n), offset(1), truncated(false) {}
  bool next(NET_MESSAGE* out);
};

// The packet being built: a heap buffer (tag "collectordata") that grows to exactly the
// length needed and is never shrunk.
struct NET_COLLECTOR {
  uint8_t* data;
  int32_t capacity;
  int32_t length;
};

// Allocates the collector's first buffer; 0 when memory is exhausted.
int net_collector_open(NET_COLLECTOR* collector, int32_t capacity);
void net_collector_free(NET_COLLECTOR* collector);
// Starts a packet: length 1, room for the checksum byte.
void net_collector_begin(NET_COLLECTOR* collector);
// Appends a message header and answers where its payload_length bytes go (valid until the
// next append); null when the payload cannot be framed (over 0xFFFF bytes) or memory runs
// out, and nothing is appended then.
uint8_t* net_collector_add(NET_COLLECTOR* collector, uint8_t kind, uint32_t payload_length);
// Writes the checksum byte of the packet built.
void net_collector_seal(NET_COLLECTOR* collector);
