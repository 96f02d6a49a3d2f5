// Seeds of the mission-file fuzzers: start units with crews and passengers, and support
// files with groups, sound and broken. The type indices are those of the fuzzers' names
// table (tests/fuzz/missions/mission_inputs.h): tank, rifle, gun, crew, van, jeep, mg, crate, and
// 8 a name without a description.
#include "tools/fuzz_corpus/mission_seeds.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "world/map/mission_files_writer.h"

namespace {

typedef std::vector<uint8_t> BYTES;
enum : uint8_t { TANK = 0, RIFLE, GUN, CREW, VAN, JEEP, MG, CRATE, GONE, TYPES };

bool write_file(const fs::path& path, const BYTES& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
  return bool(out);
}

MISSION_UNIT unit(uint8_t type, int cx, int cy, std::vector<uint8_t> inside = {}, uint8_t owner = 0) {
  MISSION_UNIT u;
  u.type = type;
  u.x = int16_t(cx * 32 + 5), u.y = int16_t(cy * 32 + 20), u.owner = owner, u.facing = uint8_t(cx & 31);
  for (uint8_t t : inside) u.contained.push_back({MISSION_PERCENT{0, 50, 50, 50, 1}, t});
  return u;
}

BYTES mapunits(const std::vector<MISSION_UNIT>& units) {
  BYTES out;
  std::string error;
  if (!mis_mapunits_encode(units, TYPES, out, error)) fprintf(stderr, "fuzz_corpus: %s\n", error.c_str());
  return out;
}

BYTES support(const std::vector<MISSION_ENTRY_POINT>& entries, const std::vector<MISSION_SUPPORT_GROUP>& groups) {
  BYTES out;
  std::string error;
  if (!mis_support_encode(entries, groups, TYPES, out, error)) fprintf(stderr, "fuzz_corpus: %s\n", error.c_str());
  return out;
}

std::vector<MISSION_UNIT> every_class() {
  return {unit(TANK, 10, 10), unit(RIFLE, 11, 10), unit(GUN, 12, 10, {CREW, CREW, CREW}),
          unit(VAN, 13, 10, {RIFLE, RIFLE, TANK, CREW}), unit(JEEP, 14, 10, {RIFLE, RIFLE, RIFLE, RIFLE, RIFLE, RIFLE}),
          unit(MG, 15, 10, {CREW}), unit(CRATE, 16, 10, {}, 12), unit(GONE, 17, 10, {RIFLE, RIFLE})};
}

std::vector<MISSION_SUPPORT_GROUP> groups() {
  std::vector<MISSION_SUPPORT_GROUP> list(3);
  list[0].name = "armour";
  list[0].units = {unit(TANK, 0, 0), unit(VAN, 0, 0, {RIFLE, GONE})};
  list[2].name = "guns";
  list[2].units = {unit(GUN, 0, 0, {CREW, CREW}), unit(GONE, 0, 0, {CREW})};
  return list;
}

bool write_mapunits(const fs::path& folder) {
  const BYTES whole = mapunits(every_class());
  BYTES cut(whole.begin(), whole.end() - 3);
  BYTES count = whole;
  count[0] = 200;   // more records than the file holds
  BYTES big = mapunits({unit(TANK, 10, 10)});
  big[4 + 1] = big[4 + 2] = big[4 + 3] = 255;   // per cents past 100
  bool ok = true;
  ok &= write_file(folder / "good-every-class.bin", whole);
  ok &= write_file(folder / "good-empty.bin", mapunits({}));
  ok &= write_file(folder / "good-per-cents-past-100.bin", big);
  ok &= write_file(folder / "bad-cut-inside-a-record.bin", cut);
  ok &= write_file(folder / "bad-count-past-the-records.bin", count);
  ok &= write_file(folder / "bad-no-count.bin", BYTES{1, 0});
  return ok;
}

bool write_support(const fs::path& folder) {
  const std::vector<MISSION_ENTRY_POINT> entries = {{3, 10, 3, 10, 5}, {60, 20, 59, 20, 128}, {20, 20, 20, 20, 4}};
  const BYTES whole = support(entries, groups());
  BYTES off_map = support({{300, 10, 3, 10, 5}, {3, 10, 3, 10, 0}}, {});
  BYTES huge = whole;
  huge[320 + 1 + 6] = 0, huge[320 + 1 + 6 + 1] = 0, huge[320 + 1 + 6 + 2] = 1, huge[320 + 1 + 6 + 3] = 0;
  bool ok = true;
  ok &= write_file(folder / "good-groups.bin", whole);
  ok &= write_file(folder / "good-entry-points-off-the-map.bin", off_map);
  ok &= write_file(folder / "bad-short.bin", BYTES(whole.begin(), whole.begin() + 200));
  ok &= write_file(folder / "bad-cut-group.bin", BYTES(whole.begin(), whole.begin() + 340));
  ok &= write_file(folder / "bad-count-above-65535.bin", huge);
  return ok;
}

// Scripts: one of every operation with its operands, a timer and phrase pair, an empty
// script and an absent one; then the files a reader must refuse.
BYTES scripts(const std::vector<std::vector<uint32_t>>& list) {
  BYTES out;
  std::string error;
  if (!mis_scripts_encode(list, out, error)) fprintf(stderr, "fuzz_corpus: %s\n", error.c_str());
  return out;
}

uint32_t push(uint32_t v) { return 0x80000000u | v; }

bool write_scripts(const fs::path& folder) {
  // Operands small enough for every range: op n gets n % 3 + 1 as each operand.
  std::vector<uint32_t> every;
  for (uint32_t op = 1; op <= 60; ++op) {
    for (int k = 0; k < 7; ++k) every.push_back(push(op % 3 + 1));
    every.push_back(op);
  }
  every.push_back(0x7FFFFFFF);
  const std::vector<uint32_t> timer = {push(0), push(5), 12, push(0), 27, push(1), 7, push(2), 15, 11, 0x7FFFFFFF};
  const std::vector<uint32_t> variables = {push(0x7FFFFF00), push(7), 47, push(0x7FFFFF01), push(0), push(0x7FFFFF00),
                                           48, push(0x7FFFFF00), push(0), push(0x7FFFFF01), 50, 0x7FFFFFFF};
  const BYTES whole = scripts({every, timer, variables, {0x7FFFFFFF}});
  BYTES absent = scripts({timer});
  absent.insert(absent.begin() + 4, {0, 0, 0, 0});   // a script of size 0 first
  absent[0] = 2;
  BYTES odd = whole;
  odd[4] = uint8_t(odd[4] + 2);   // a size that is no multiple of 4
  BYTES count = whole;
  count[3] = 0x40;   // far more scripts than the file holds
  bool ok = true;
  ok &= write_file(folder / "good-every-operation.bin", whole);
  ok &= write_file(folder / "good-absent-script.bin", absent);
  ok &= write_file(folder / "good-no-scripts.bin", BYTES{0, 0, 0, 0});
  ok &= write_file(folder / "bad-size-not-whole-words.bin", odd);
  ok &= write_file(folder / "bad-count-past-the-file.bin", count);
  ok &= write_file(folder / "bad-cut-script.bin", BYTES(whole.begin(), whole.end() - 6));
  ok &= write_file(folder / "bad-no-count.bin", BYTES{1, 0});
  return ok;
}

// Groups: the defaults, settings in range and out of it (the reader clamps), a short file.
bool write_groups(const fs::path& folder) {
  std::vector<MISSION_GROUP> list(100);
  list[3].mode = 7;
  list[3].zones[0] = 12;
  list[3].support_entry = 2;
  list[3].support_interval = 300;
  list[3].support_threshold = 5;
  list[3].percent[0] = 50;
  BYTES whole;
  std::string error;
  if (!mis_groups_encode(list, whole, error)) fprintf(stderr, "fuzz_corpus: %s\n", error.c_str());
  BYTES wild = whole;
  for (size_t at = 0; at + 27 <= wild.size(); at += 27) wild[at + 4] = 200, wild[at + 24] = 0, wild[at + 25] = 250;
  bool ok = true;
  ok &= write_file(folder / "good-groups.bin", whole);
  ok &= write_file(folder / "good-out-of-range-clamped.bin", wild);
  ok &= write_file(folder / "good-short-gives-defaults.bin", BYTES(whole.begin(), whole.begin() + 100));
  ok &= write_file(folder / "good-empty.bin", BYTES{});
  return ok;
}

}  // namespace

bool write_mission_seeds(const fs::path& root) {
  std::error_code code;
  fs::create_directories(root / "mis_mapunits", code);
  fs::create_directories(root / "mis_support", code);
  fs::create_directories(root / "mis_scripts", code);
  fs::create_directories(root / "mis_groups", code);
  return write_mapunits(root / "mis_mapunits") && write_support(root / "mis_support") &&
         write_scripts(root / "mis_scripts") && write_groups(root / "mis_groups");
}
