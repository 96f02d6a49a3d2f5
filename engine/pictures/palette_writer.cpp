// Writers of colour-table files.
#include "engine/pictures/palette_writer.h"

#include "engine/files/binary_writer.h"

// Both writers append their entries in order without a header or count, so only the output's
// length, 2 or 4 bytes per entry, tells how many there are.
std::vector<uint8_t> palette_encode(const std::vector<uint16_t>& colours) {
  BinaryWriter w;
  for (uint16_t colour : colours) w.u16(colour);
  return w.take();
}

std::vector<uint8_t> palette_encode_levels(const std::vector<PALETTE_LEVEL_ENTRY>& entries) {
  BinaryWriter w;
  for (const PALETTE_LEVEL_ENTRY& entry : entries) {
    w.u16(entry.colour);
    w.u8(entry.level);
    w.u8(0);
  }
  return w.take();
}
