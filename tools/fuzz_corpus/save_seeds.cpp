// Seeds of the savegame fuzzer: the demo body as it is, with a bookmark moved, and with
// the damage its readers must refuse, each an edit of one part of the body.
#include "tools/fuzz_corpus/save_seeds.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

typedef std::vector<uint8_t> BYTES;

// The parts of a body in the fuzzer's numbering.
enum PART { HEAD, CLOCK, MAP_SET, GENERATORS, GAME_MODE, CATALOGUES, BRIEFING, PLAYERS, MAP, HOUSES, MISSION,
            UNITS, SUPPORT, WINGS, POOLS, EMITTERS, VIEW, UNIT_BLOCKS };
constexpr uint32_t kUnitTable = 53252;
constexpr uint32_t kFirstUnit = 4 + kUnitTable + 4;
// Fields of the first unit's common block, from the start of the unit blocks.
constexpr uint32_t kCommon = 8;
constexpr uint32_t kShotBase = 0x20000000u;
constexpr uint32_t kEffects = 16 + 4096 * 28 + 4;
// The fuzzer's world calls a wing of every kind (identities 1 to 4 in list order, one
// plane in wing 1 and more in wing 2); records of 8 + 93 and 8 + 60 bytes.
constexpr uint32_t kWings = 4;
uint32_t wing_at(uint32_t k) { return 8 + (8 + 93) * k; }
uint32_t plane_at(uint32_t j) { return wing_at(kWings) + 4 + (8 + 60) * j; }

void put_u32(BYTES& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
BYTES overwrite(PART part, uint32_t offset, const BYTES& bytes) {
  BYTES out{uint8_t(part << 1)};
  put_u32(out, offset);
  out.push_back(uint8_t(bytes.size()));
  out.insert(out.end(), bytes.begin(), bytes.end());
  return out;
}
BYTES word(uint32_t v) {
  BYTES b;
  put_u32(b, v);
  return b;
}
BYTES cut(PART part, uint32_t offset) {
  BYTES out{uint8_t(part << 1 | 1)};
  put_u32(out, offset);
  return out;
}

bool write_file(const fs::path& path, const BYTES& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
  return bool(out);
}

}  // namespace

bool write_save_seeds(const fs::path& root) {
  const fs::path folder = root / "savegame_sections";
  std::error_code code;
  fs::create_directories(folder, code);
  const struct {
    const char* name;
    BYTES input;
  } seeds[] = {
      {"good-demo", {}},
      {"good-bookmark", overwrite(VIEW, 8, word(4000))},
      {"bad-cut-head", cut(HEAD, 2)},
      {"bad-cut-units", cut(UNITS, 100)},
      {"bad-cut-pools", cut(POOLS, 200000)},
      {"bad-version", overwrite(HEAD, 4, word(258))},
      {"bad-tick-length", overwrite(CLOCK, 4, word(0))},
      {"bad-map-width", overwrite(MAP, 4, word(300))},
      {"bad-script-count", overwrite(MISSION, 8, word(0x10000000))},
      {"bad-unit-count", overwrite(UNITS, 4 + kUnitTable, word(13000))},
      {"bad-unit-description", overwrite(UNITS, kFirstUnit + 4, word(999999))},
      {"bad-unit-cycle", overwrite(UNITS, kFirstUnit + 8 + 2, word(1))},
      {"bad-shot-stride", overwrite(POOLS, 0, word(kShotBase + 1))},
      {"bad-effect-link", overwrite(POOLS, kEffects + 4, {0x28, 0x23})},
      {"bad-wings", overwrite(WINGS, 4, word(1))},
      {"bad-wing-kind", overwrite(WINGS, wing_at(0) + 4, word(4))},
      {"bad-wing-owner", overwrite(WINGS, wing_at(1) + 16, word(12))},
      {"bad-wing-cycle", overwrite(WINGS, wing_at(kWings - 1) + 8, word(1))},
      {"bad-plane-leg", overwrite(WINGS, plane_at(0) + 8 + 9, {16})},
      {"bad-plane-cycle", overwrite(WINGS, plane_at(0) + 8 + 4, word(1))},
      {"bad-plane-two-wings", overwrite(WINGS, wing_at(1) + 12, word(1))},
      {"bad-plane-other-wing", overwrite(WINGS, plane_at(0) + 8, word(2))},
      {"bad-plane-position", overwrite(WINGS, plane_at(1) + 8 + 15, word(0x7F800000u))},
      {"good-unit-health", overwrite(UNIT_BLOCKS, kCommon + 87, {50, 0})},
      {"bad-unit-ring-head", overwrite(UNIT_BLOCKS, kCommon + 37, {9})},
      {"bad-unit-id", overwrite(UNIT_BLOCKS, kCommon + 0, {0xFF, 0xFF})},
      {"bad-unit-cell", overwrite(UNIT_BLOCKS, kCommon + 79, {0, 1})},
      {"bad-unit-target", overwrite(UNIT_BLOCKS, kCommon + 33, word(999999))},
      {"bad-unit-cell-chain", overwrite(UNIT_BLOCKS, kCommon + 6, word(1))},
      {"bad-unit-facing", overwrite(UNIT_BLOCKS, kCommon + 131, {40})},
      {"bad-unit-table-entry", overwrite(UNITS, 4 + 4 * 1000, word(1))},
      {"bad-unit-table-end", overwrite(UNITS, kUnitTable, word(1))},
  };
  for (const auto& s : seeds)
    if (!write_file(folder / s.name, s.input)) return false;
  return true;
}
