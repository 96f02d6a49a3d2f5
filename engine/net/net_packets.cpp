// The network packet: checksum, the checked message walk and the packet collector.
#include "engine/net/net_packets.h"

#include "engine/module/memory.h"

// Frames outgoing messages into one growing buffer and walks received ones without reading past
// the packet's end. Byte 0 holds the checksum; messages follow from byte 1, each a kind, a
// little-endian length and a payload. A packet is built by begin, one add per message, and seal
// once all payloads are written, since the checksum covers them. For a lone message 87 00 00 (hex)
// it is 86 + 02 + 03 = 8B.
uint8_t net_packet_checksum(const uint8_t* packet, uint32_t length) {
  uint32_t sum = 0;
  for (uint32_t i = 1; i < length; ++i) sum += packet[i] ^ (i & 255);
  return (uint8_t)sum;
}

uint32_t net_message_min_payload(uint8_t kind) {
  switch (kind) {
    case NET_MSG_TURN_BLOCK: return 2;
    case NET_MSG_RELAY_BLOCK: return 3;
    case NET_MSG_PRIVATE: return 2;
    case NET_MSG_PROGRESS: return 1;
    case NET_MSG_TURN_STATE: return 10;
    case NET_MSG_MISSING: return 6;
    default: return 0;
  }
}

bool NET_MESSAGE_WALK::next(NET_MESSAGE* out) {
  if (truncated || offset >= length) return false;
  if (length - offset < NET_MESSAGE_HEADER) {
    truncated = true;
    return false;
  }
  uint32_t payload_length = get_u16_le(packet + offset + 1);
  // Comparing with what is left cannot wrap, because offset never passes length here: in a 10-byte
  // packet the message at offset 1 may carry at most 6 bytes.
  if (length - offset - NET_MESSAGE_HEADER < payload_length) {
    truncated = true;
    return false;
  }
  out->kind = packet[offset];
  out->length = payload_length;
  out->payload = packet + offset + NET_MESSAGE_HEADER;
  offset += NET_MESSAGE_HEADER + payload_length;
  return true;
}

int net_collector_open(NET_COLLECTOR* collector, int32_t capacity) {
  collector->data = (uint8_t*)mem_alloc((size_t)capacity, "collectordata");
  collector->capacity = collector->data ? capacity : 0;
  collector->length = 0;
  return collector->data != nullptr;
}

void net_collector_free(NET_COLLECTOR* collector) {
  mem_free(collector->data);
  collector->data = nullptr;
  collector->capacity = 0;
  collector->length = 0;
}

void net_collector_begin(NET_COLLECTOR* collector) { collector->length = 1; }

uint8_t* net_collector_add(NET_COLLECTOR* collector, uint8_t kind, uint32_t payload_length) {
  if (payload_length > NET_MESSAGE_MAX_PAYLOAD) return nullptr;
  int64_t needed = (int64_t)collector->length + NET_MESSAGE_HEADER + payload_length;
  if (needed > INT32_MAX) return nullptr;
  // A failed open leaves capacity 0, so the first append comes here and tries the allocation
  // again.
  if (needed > collector->capacity) {
    void* grown = collector->data ? mem_realloc(collector->data, (size_t)needed)
                                  : mem_alloc((size_t)needed, "collectordata");
    // The collector's fields change only after this test, so a failed append leaves its length as
    // it was.
    if (!grown) return nullptr;
    collector->data = (uint8_t*)grown;
    collector->capacity = (int32_t)needed;
  }
  uint8_t* at = collector->data + collector->length;
  at[0] = kind;
  net_put_u16(at + 1, (uint16_t)payload_length);
  collector->length = (int32_t)needed;
  return at + NET_MESSAGE_HEADER;
}

void net_collector_seal(NET_COLLECTOR* collector) {
  if (collector->data && collector->length > 0) collector->data[0] = net_packet_checksum(collector->data, (uint32_t)collector->length);
}
