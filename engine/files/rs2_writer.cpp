// Writers of the ".rs2" and ".pck" container formats.
#include "engine/files/rs2_writer.h"

#include "engine/files/binary_writer.h"

namespace {
// Offsets of items laid out back to back from start: one per item and the end.
bool layout(const std::vector<std::vector<uint8_t>>& items, uint64_t start, std::vector<uint32_t>& offsets,
            std::string& error) {
  offsets.clear();
  uint64_t at = start;
  for (const auto& item : items) {
    offsets.push_back(uint32_t(at));
    at += item.size();
    // Testing after each item also covers the end offset, so no cast to 32 bits here can truncate;
    // the callers' count limits keep start itself in range.
    if (at > UINT32_MAX) {
      error = "the data pass the 32-bit offsets of the format";
      return false;
    }
  }
  offsets.push_back(uint32_t(at));
  return true;
}
}  // namespace

bool rs2_encode(const std::vector<std::vector<uint8_t>>& records, std::vector<uint8_t>& out, std::string& error,
                uint32_t alignment) {
  // The count limit keeps the header, 8 + 4n bytes, within 32 bits before layout adds any data.
  if (records.size() >= (UINT32_MAX - 8) / 4 || alignment == 0 || alignment > 4096) {
    error = "too many records or an alignment outside 1..4096";
    return false;
  }
  std::vector<std::vector<uint8_t>> padded = records;
  // Rounds each size up to the alignment: 5 bytes at alignment 4 become (5 + 3) / 4 * 4 = 8, while
  // an empty record stays at 0 and keeps equal offsets.
  for (auto& record : padded) record.resize((record.size() + alignment - 1) / alignment * alignment, 0);
  std::vector<uint32_t> offsets;
  // Offsets come from the padded sizes, since those are the bytes written below; two records start
  // at 4 + 4 * 3 = 16.
  if (!layout(padded, 4 + 4 * (uint64_t(padded.size()) + 1), offsets, error)) return false;
  BinaryWriter w;
  w.u32(uint32_t(padded.size()));
  for (uint32_t offset : offsets) w.u32(offset);
  for (const auto& record : padded) w.raw(record);
  out = w.take();
  return true;
}

bool pck_encode(const std::vector<std::vector<uint8_t>>& items, std::vector<uint8_t>& out, std::string& error) {
  if (items.empty() || items.size() >= (UINT32_MAX - 8) / 4) {
    error = "an offset-table file needs 1 item or more";
    return false;
  }
  std::vector<uint32_t> offsets;
  // With no count word in front, two items start at 4 * 2 + 4 = 12.
  if (!layout(items, 4 * uint64_t(items.size()) + 4, offsets, error)) return false;
  BinaryWriter w;
  for (uint32_t offset : offsets) w.u32(offset);
  for (const auto& item : items) w.raw(item);
  out = w.take();
  return true;
}
