// Seeds of the session-file fuzzers: datagrams of every message kind, the demo's map and a
// small map with a record of every land name, the demo's land descriptions, its
// animations, loading-screen pack and sound bank, waves lines and session files, each with
// the damage its reader must refuse. The framings are those of the fuzzers' entry
// functions (tests/fuzz/session/net_inputs.h, missions/map_inputs.h, media/media_inputs.h).
#include "tools/fuzz_corpus/session_seeds.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/net/mplay_info_writer.h"
#include "engine/sound/sound_bank_writer.h"
#include "tools/mkdemo/pictures/demo_effects.h"
#include "tools/mkdemo/interface/demo_loadscreen.h"
#include "tools/mkdemo/missions/demo_mission.h"
#include "world/map/mission_files_writer.h"

namespace {

typedef std::vector<uint8_t> BYTES;
// Sorted by file name, so a walk over it, as in write_animations, gives the same order on every
// run. A lookup with [] adds an empty entry when the name is not there.
typedef std::map<std::string, BYTES> FILES;

// A failed open, such as a folder that does not exist, leaves the stream failed, so the write does
// nothing and the result is false. An existing file is cut to nothing first, so a second run
// replaces its seeds.
bool write_file(const fs::path& path, const BYTES& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
  return bool(out);
}
BYTES bytes_of(const std::string& text) { return BYTES(text.begin(), text.end()); }
// Low byte first, and bits above 16 are dropped: 3006 (0x0BBE) goes out as BE 0B. Callers keep
// their lengths below 65536.
void put_u16(BYTES& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void put_u32(BYTES& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
// Overwrites four bytes in place, low byte first, and never grows the buffer. There is no bounds
// check, so the caller must know that at + 4 is within it.
void patch_u32(BYTES& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
// Each byte is widened to uint32_t before its shift, so a top byte of 0x80 or more does not land
// in the sign bit of an int. Like patch_u32 it needs four bytes at the offset.
uint32_t u32_at(const BYTES& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
// The parts follow one another with no length or separator between them, so any framing has to be
// in the parts already.
BYTES cat(std::initializer_list<BYTES> parts) {
  BYTES out;
  for (const BYTES& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// ---- datagrams: control byte, u16 length, the datagram (its checksum byte is made right) ----

struct MESSAGE {
  // A plain byte rather than an enum type, so that a seed can also carry a kind outside the list,
  // such as 0x10.
  uint8_t kind;
  BYTES payload;
};
// These two return the bytes instead of appending them, so that fields can be nested in cat()
// inside the seed tables.
BYTES u16(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }
BYTES u32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
BYTES datagram(uint8_t control, const std::vector<MESSAGE>& messages) {
  // The leading 0 holds the place of the checksum byte and counts in the length written below.
  BYTES packet{0};
  for (const MESSAGE& m : messages) {
    packet.push_back(m.kind);
    // Both lengths are taken from the real sizes, so damaged ones have to be written by hand. One
    // PROGRESS message with payload {20} makes the packet 00 85 01 00 14, and with control FROM1
    // the output is 01 05 00 and then those five bytes.
    put_u16(packet, uint32_t(m.payload.size()));
    packet.insert(packet.end(), m.payload.begin(), m.payload.end());
  }
  BYTES out{control};
  put_u16(out, uint32_t(packet.size()));
  out.insert(out.end(), packet.begin(), packet.end());
  return out;
}
// The kinds run on from 0x80 in this order, up to MISSING = 0x88; inserting one in the middle
// would renumber those after it.
enum : uint8_t { BLOCK = 0x80, RELAY, ACK, PRIVATE, PRIVATE_ACK, PROGRESS, TURN_STATE, KEEPALIVE, MISSING };
// The low two bits are one number for the sender, not two flags: STRANGER is 3, the same bits as
// FROM1 | FROM2. The other three are single bits to be or-ed onto it.
enum : uint8_t { FROM1 = 1, FROM2 = 2, STRANGER = 3, TO_OTHER = 4, RAW_CHECKSUM = 0x40, FRAME = 0x80 };

bool write_datagrams(const fs::path& folder) {
  // Several datagrams are joined into one input, which the fuzzer takes apart by their lengths.
  // The last one in the short-and-cut seed is spelled out because datagram() cannot lie about
  // sizes: it declares 9 bytes where 8 follow, and its BLOCK declares 200 where 4 follow.
  const std::pair<const char*, BYTES> seeds[] = {
      {"blocks-of-both-peers.bin",
       cat({datagram(FROM1, {{BLOCK, cat({u16(1), {7, 7, 1, 2, 3}})}, {PROGRESS, {20}}}),
            datagram(FROM2 | FRAME, {{BLOCK, cat({u16(1), {9, 9}})}, {ACK, cat({u16(1), u16(0)})}}),
            datagram(FROM1 | FRAME, {{BLOCK, cat({u16(2), {7, 8}})}, {KEEPALIVE, {}}})})},
      {"relayed-and-missing.bin",
       cat({datagram(FROM1, {{RELAY, cat({{2}, u16(1), {5, 5, 5}})}, {MISSING, cat({u16(1), u32(5)})}}),
            datagram(FROM2 | FRAME, {{TURN_STATE, cat({u16(1), u32(0), u32(0)})}, {TURN_STATE, cat({u16(2), u32(2), u32(4)})}})})},
      {"privates-and-acks.bin",
       cat({datagram(FROM2, {{PRIVATE, cat({u16(0), {1, 'h', 'i'}})}, {PRIVATE, cat({u16(1), {2, 'x'}})}}),
            datagram(FROM2, {{PRIVATE, cat({u16(1), {2, 'x'}})}, {PRIVATE_ACK, cat({u16(0), u16(1)})}}),
            datagram(FROM1 | FRAME, {{PRIVATE, cat({u16(60000), {3}})}, {PRIVATE_ACK, u16(9)}})})},
      {"drop-votes.bin",
       cat({datagram(FROM1, {{TURN_STATE, cat({u16(0), u32(4), u32(4)})}}),
            datagram(FROM2 | FRAME, {{TURN_STATE, cat({u16(0), u32(2), u32(2)})}}),
            datagram(FROM1 | FRAME, {{TURN_STATE, cat({u16(3), u32(0xFFFFFFFF), u32(0xFFFFFFFF)})}})})},
      {"strangers-and-wrong-checksums.bin",
       cat({datagram(STRANGER, {{BLOCK, cat({u16(1), {1, 1}})}}),
            datagram(FROM1 | TO_OTHER, {{BLOCK, cat({u16(1), {1, 1}})}}),
            datagram(FROM1 | RAW_CHECKSUM, {{BLOCK, cat({u16(1), {1, 1}})}}),
            datagram(0, {{BLOCK, cat({u16(1), {4, 4}})}})})},
      {"short-and-cut-messages.bin",
       cat({datagram(FROM1, {{BLOCK, {1}}, {RELAY, {2, 1}}, {ACK, {1}}, {TURN_STATE, u16(1)}, {0x10, {1, 2, 3}}}),
            BYTES{FROM2, 9, 0, 0, BLOCK, 200, 0, 1, 0, 4, 4}})},
      {"a-long-block.bin", datagram(FROM1, {{BLOCK, cat({u16(1), BYTES(3000, 0x5A)})}})},
  };
  bool ok = true;
  // A failed write does not stop the loop: the other seeds are still written and the failure is
  // kept in ok.
  for (const auto& [name, bytes] : seeds) ok &= write_file(folder / name, bytes);
  return ok;
}

// ---- map files: per file a u32 length (0xFFFFFFFF: absent), then its bytes ----

constexpr uint32_t kAbsent = 0xFFFFFFFFu;
// This order is the framing, as the buffer carries no names. The keys used in small_map and
// write_maps must match these exactly, since map_buffer passes over a key that is not listed.
const char* const kMapFiles[] = {"map_info", "map_flags", "map_landnames", "map_objects", "mis_zones", "map_mines"};

BYTES map_buffer(const FILES& files) {
  BYTES out;
  for (const char* name : kMapFiles) {
    auto it = files.find(name);
    if (it == files.end()) {
      // Absent and empty are different inputs: an absent file is the marker alone, an empty one is
      // a length of 0.
      put_u32(out, kAbsent);
      continue;
    }
    put_u32(out, uint32_t(it->second.size()));
    out.insert(out.end(), it->second.begin(), it->second.end());
  }
  return out;
}

// A small map with a record of every land name at several points, and one past the names.
bool small_map(FILES& files, std::string& error) {
  MISSION_MAP map;
  map.width = 24, map.height = 20;
  // 24 * 20 gives 480 cells, the size of all four layers.
  const size_t n = size_t(map.width) * map.height;
  map.terrain.assign(n, 0), map.flags.assign(n, 0), map.zones.assign(n, 3), map.mines.assign(n, 0);
  // Bits 8 to 10 count 0 to 7 and bit 15 is set on every seventh cell. As 7 and 8 share no factor,
  // each of the eight values also occurs with bit 15 set; cell 14, for example, gets 0x600 |
  // 0x8000 = 0x8600.
  for (size_t i = 0; i < n; ++i) map.flags[i] = uint32_t(i % 8) << 8 | (i % 7 == 0 ? 1u << 15 : 0);
  // Column 10 of row 10, as cells are stored row by row; the 24 must follow map.width. The value
  // is 1 | 4 = 5.
  map.mines[10 * 24 + 10] = 1 | 2 << 1;
  int32_t columns = 0, rows = 0;
  // The minimap has its own size, worked out from that of the map, so this must come before the
  // assign below.
  mission_minimap_size(map.width, map.height, columns, rows);
  map.minimap.assign(size_t(columns) * rows, 0x1234);
  const std::vector<std::string> names = {"unit", "fre", "trop", "tree", "stand", "vor", "cliff", "dom", "most",
                                          "lay", "zabor", "ponton", "bunker"};
  std::vector<MAP_FILE_RECORD> records;
  // Runs one step past the 13 names, so land 13 has records but no name. With three points for
  // each land that makes 42 records.
  for (uint8_t land = 0; land < names.size() + 1; ++land)
    for (int k = 0; k < 3; ++k) {
      MAP_FILE_RECORD r;
      // Within one k the lands are 8 apart in x, and each k has its own y, so no two records share
      // a point. The farthest is land 13 with k = 2, at 456, 288.
      r.x = int16_t(160 + 96 * k + land * 8), r.y = int16_t(160 + 64 * k);
      r.land = land;
      r.bytes = {uint8_t(k), uint8_t(land + k), uint8_t(k * 3)};
      records.push_back(r);
    }
  // The chain stops at the first encoder that fails, so its message in error is not replaced by
  // that of a later one.
  return map_info_encode(map, files["map_info"], error) && map_flags_encode(map, files["map_flags"], error) &&
         map_landnames_encode(names, files["map_landnames"], error) &&
         map_objects_encode(records, map.width, map.height, files["map_objects"], error) &&
         mis_zones_encode(map, files["mis_zones"], error) && map_mines_encode(map, files["map_mines"], error);
}

bool write_maps(const fs::path& folder) {
  std::string error;
  FILES demo, small;
  // Both sets must be complete before any copy is damaged, so a failure here writes no map seeds
  // at all.
  if (!demo_mission(64, demo, error) || !small_map(small, error)) {
    fprintf(stderr, "fuzz_corpus: %s\n", error.c_str());
    return false;
  }
  // Each variant starts as a full copy of the small map and gets one kind of damage. The lengths
  // are written later by map_buffer from the changed sizes, so the framing stays right and the
  // damage is inside the files.
  FILES no_info = small, short_info = small, wide = small, cut = small, only_info;
  no_info.erase("map_info");
  short_info["map_info"].resize(19);
  patch_u32(wide["map_info"], 12, 257);
  // Half the file plus 3 bytes is shorter than the whole only above 6 bytes; a smaller file would
  // be left as it is or padded with zeros.
  for (const char* f : {"map_flags", "map_objects", "map_mines"}) cut[f].resize(cut[f].size() / 2 + 3);
  only_info["map_info"] = small["map_info"];
  BYTES odd_records = small["map_objects"];
  // Steps through the file in units of 8 bytes and leaves a shorter tail alone. Flipping the top
  // bit of byte 1 turns a 16-bit A0 00 (160) into A0 80, which is -32608 when read as signed.
  for (size_t i = 0; i + 8 <= odd_records.size(); i += 8) {
    odd_records[i + 1] ^= 0x80;   // x far negative or past the map
    odd_records[i + 5] = 0xFF;
  }
  FILES odd = small;
  odd["map_objects"] = odd_records;
  const std::pair<const char*, BYTES> seeds[] = {
      {"good-demo-64.bin", map_buffer(demo)},
      {"good-small.bin", map_buffer(small)},
      {"good-cut-layers.bin", map_buffer(cut)},
      {"good-only-map-info.bin", map_buffer(only_info)},
      {"odd-records.bin", map_buffer(odd)},
      {"bad-no-map-info.bin", map_buffer(no_info)},
      {"bad-short-map-info.bin", map_buffer(short_info)},
      {"bad-257-wide.bin", map_buffer(wide)},
  };
  bool ok = true;
  for (const auto& [name, bytes] : seeds) ok &= write_file(folder / name, bytes);
  return ok;
}

// ---- land descriptions: the kind's registry index, then its file ----

const char* const kKinds[] = {"unit", "fre", "trop", "tree", "stand", "vor", "cliff", "dom", "most", "lay", "zabor", "ponton"};

// The braces in BYTES{...} matter: they make one byte holding the kind, where parentheses would
// make that many zero bytes.
BYTES land_seed(int kind, const BYTES& text) { return cat({BYTES{uint8_t(kind)}, text}); }
BYTES land_seed(int kind, const std::string& text) { return land_seed(kind, bytes_of(text)); }

bool write_land(const fs::path& folder) {
  FILES demo;
  demo_land_files(demo);
  bool ok = true;
  // The 12 is the length of kKinds, and k serves both as the registry byte and as the index of the
  // name. A description missing from the demo would give a seed of the kind byte alone.
  for (int k = 0; k < 12; ++k)
    ok &= write_file(folder / (std::string("demo-") + kKinds[k] + ".txt"), land_seed(k, demo["land\\" + std::string(kKinds[k])]));
  // The second field is an index into kKinds: 3 is tree, 5 vor, 7 dom, 8 most. The big hp numbers
  // pass the signed 16-bit limit (40000), the unsigned one (99999) and reach the largest 32-bit
  // int.
  const struct {
    const char* name;
    int kind;
    const char* text;
  } seeds[] = {
      {"good-tree-level.txt", 3, "- trees\nlevel 3\n"},
      {"good-dom-hp.txt", 7, "level 4\nhp default 100 60 30 0\nhp type 1 200 120 60 0\nhp obj 3 50 40 30 0\n"},
      {"good-most-hp.txt", 8, "level 1\nhp default 300 200 100 50\n"},
      {"big-hp-dom.txt", 7, "hp default 40000 99999 2147483647 0\n"},
      {"big-hp-most.txt", 8, "hp default 40000 99999 2147483647 -5\n"},
      {"bad-unknown-key.txt", 3, "level 3\nleaves 12\n"},
      {"far-object.txt", 5, "radius obj 100000 12\nradius obj -1 16\n"},
  };
  for (const auto& s : seeds) ok &= write_file(folder / s.name, land_seed(s.kind, std::string(s.text)));
  // A valid level line comes first, so the reader is already under way when it meets the line of
  // 300 characters.
  ok &= write_file(folder / "bad-line-too-long.txt", land_seed(4, "level 2\n" + std::string(300, 'x') + "\n"));
  return ok;
}

// ---- animations: a control byte (load flag, checker flag, groups - 1), then the file ----

bool write_animations(const fs::path& folder) {
  FILES effects;
  std::string error;
  if (!demo_effect_files(effects, error)) {
    fprintf(stderr, "fuzz_corpus: %s\n", error.c_str());
    return false;
  }
  bool ok = true;
  int written = 0;
  BYTES first;
  for (const auto& [name, bytes] : effects) {
    // The size test comes first because size() - 4 would wrap round on a shorter name. Six
    // animations at most are taken.
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".ani") != 0 || written >= 6) continue;
    if (first.empty()) first = bytes;
    // Without a backslash rfind gives npos, and npos + 1 is 0, so the whole name is kept. The
    // folder is dropped, so two animations of the same base name would share one seed file.
    std::string base = name.substr(name.rfind('\\') + 1);
    base = base.substr(0, base.size() - 4);
    ok &= write_file(folder / ("good-" + base + "-loaded.ani"), cat({BYTES{1}, bytes}));
    // The control byte is 2 << 2 | 2 = 10: load flag 0, checker flag 1, and 2 in the bits above,
    // which means 3 groups.
    ok &= write_file(folder / ("good-" + base + "-later.ani"), cat({BYTES{uint8_t(2 << 2 | 2)}, bytes}));
    ++written;
  }
  // The edits below reach byte 11, so a shorter file cannot be patched. This also catches the case
  // where no animation was found and first is still empty.
  if (first.size() < 16) return false;
  BYTES magic = first, count = first, offset = first, format = first, cut = first;
  magic[3] = 0x00;
  patch_u32(count, 4, 0x40000000u);
  // Points 5 bytes past the end of the file, counted from this file's own size so that it holds
  // whatever the demo draws.
  patch_u32(offset, 8, uint32_t(first.size()) + 5);
  format[0] = 5;
  cut.resize(cut.size() - 1);
  const std::pair<const char*, BYTES> seeds[] = {
      {"bad-magic.ani", cat({BYTES{1}, magic})},
      {"bad-frame-count.ani", cat({BYTES{1}, count})},
      {"bad-frame-offset.ani", cat({BYTES{1}, offset})},
      {"bad-format-5.ani", cat({BYTES{1}, format})},
      {"bad-short.ani", BYTES{1, 0, 0, 0}},
      {"cut-last-frame.ani", cat({BYTES{1}, cut})},
  };
  for (const auto& [name, bytes] : seeds) ok &= write_file(folder / name, bytes);
  return ok;
}

// ---- loadscr.dat ----

bool write_loadscreens(const fs::path& folder) {
  BYTES pack;
  std::string error;
  if (!demo_loadscreen(pack, error)) {
    fprintf(stderr, "fuzz_corpus: %s\n", error.c_str());
    return false;
  }
  // The .rs2 index: count, then count + 1 offsets.
  auto record = [&](const BYTES& b, uint32_t r) { return size_t(u32_at(b, 4 + 4 * r)); };
  BYTES fewer = pack, layout = pack, background = pack, font = pack, palette = pack;
  // Only the count changes; the offsets and the records behind them stay in place.
  patch_u32(fewer, 0, 8);
  // Offsets in the index count from the start of the pack, so record() can be added to directly.
  // It reads the copy's index, which must still be whole at that point.
  patch_u32(layout, record(layout, 1) + 16, 40000);
  patch_u32(background, record(background, 2) + 4, 0xFFFF0000u);   // width stays, height 65535
  // Indexed by character code with four bytes each: 'A' is 65, so this changes the word 260 bytes
  // into record 7.
  patch_u32(font, record(font, 7) + 4 * 'A', 0x7FFFFFF0u);
  // A record ends where the next begins, so its length is cut by moving the start of record 1 to
  // 100 bytes after that of record 0. Record 1 then starts there too.
  patch_u32(palette, 4 + 4 * 1, u32_at(palette, 4) + 100);         // the palette record cut to 100 bytes
  const std::pair<const char*, BYTES> seeds[] = {
      {"good-demo.dat", pack},
      {"bad-eight-records.dat", fewer},
      {"bad-layout-far.dat", layout},
      {"bad-background-rows.dat", background},
      {"bad-font-glyph.dat", font},
      {"bad-short-palette.dat", palette},
      {"bad-empty.dat", {}},
  };
  bool ok = true;
  for (const auto& [name, bytes] : seeds) ok &= write_file(folder / name, bytes);
  return ok;
}

// ---- misc\waves ----

bool write_waves(const fs::path& folder) {
  // These inputs are the bare text with no control byte. In the keyword seed the first line is
  // sound, so the reader has to get to the second to find the damage.
  const std::pair<const char*, const char*> seeds[] = {
      {"good-demo.txt", "- screen waves\nwave water 3 wave fl_lay\n"},
      {"good-two-grounds.txt", "wave water 3 wave fl_lay 4 -2 6 1 ;\nwave sand 0 ripple\nwave water 256 ripple\n"},
      {"good-empty.txt", ""},
      {"bad-keyword.txt", "wave water 3 wave\nwaves water 3 wave\n"},
      {"bad-ground.txt", "wave lava 3 wave\n"},
      {"bad-animation.txt", "wave water 3 foam\n"},
      {"bad-draw-list.txt", "wave water 3 wave fl_nowhere\n"},
      {"bad-negative-tries.txt", "wave water -1 wave\n"},
      {"bad-huge-tries.txt", "wave water 2147483647 wave\n"},
  };
  bool ok = true;
  for (const auto& [name, text] : seeds) ok &= write_file(folder / name, bytes_of(text));
  return ok;
}

// ---- sound bank: u32 length of "rus", "rus", then "hdr" ----

BYTES bank(const BYTES& data, const BYTES& head) { return cat({u32(uint32_t(data.size())), data, head}); }

bool write_sound_banks(const fs::path& folder) {
  std::vector<SOUND_BANK_SAMPLE> samples(3);
  // The samples differ on purpose: 64 bytes in the default format, an odd 21 bytes of 8-bit sound
  // with a flag set, and an empty one at another rate.
  samples[0].pcm = BYTES(64, 0x10);
  samples[1].bits = 8, samples[1].pcm = BYTES(21, 0x80), samples[1].flags = 1;
  samples[2].rate = 11025, samples[2].pcm = {};
  // The numbers are indices into samples. The last scheme names sample 0 twice, so repeats are
  // covered as well.
  std::vector<SOUND_BANK_SCHEME> schemes = {{"shot", {0, 1}}, {"shot_finish", {2}}, {"engine", {1, 2, 0, 0}}};
  BYTES data, head;
  std::string error;
  // The 3 is the number of samples and must follow the size of the list above; the schemes use 0
  // to 2.
  if (!sound_bank_encode_data(samples, data, error) || !sound_bank_encode_head(schemes, 3, head, error)) {
    fprintf(stderr, "fuzz_corpus: %s\n", error.c_str());
    return false;
  }
  BYTES far_sample = data, many = data, far_variant = head, many_variants = head, cut_head = head, scheme_count = head;
  // The data begins with a count and then one offset per sample, so byte 12 holds the offset of
  // sample 2. It is moved to 10 bytes past the end.
  patch_u32(far_sample, 4 + 4 * 2, uint32_t(data.size()) + 10);
  patch_u32(many, 0, 0x3FFFFFFF);
  // The head is a count, then for each scheme a 64-byte name, a variant count and the variants.
  // Byte 68 is thus the variant count of "shot" and byte 72 its first variant, set here to 3 where
  // the last sample is 2.
  patch_u32(far_variant, 4 + 64 + 4, 3);
  patch_u32(many_variants, 4 + 64, 0x10000000);
  cut_head.resize(cut_head.size() - 2);
  patch_u32(scheme_count, 0, 0x7FFFFFFF);
  // bank() measures the data it is given, so the length in front is right even for damaged data,
  // and 0 in the seed without any.
  const std::pair<const char*, BYTES> seeds[] = {
      {"good-three-samples.bin", bank(data, head)},
      {"good-no-schemes.bin", bank(data, u32(0))},
      {"bad-sample-past-end.bin", bank(far_sample, head)},
      {"bad-sample-count.bin", bank(many, head)},
      {"bad-variant-of-no-sample.bin", bank(data, far_variant)},
      {"bad-variant-count.bin", bank(data, many_variants)},
      {"bad-cut-head.bin", bank(data, cut_head)},
      {"bad-scheme-count.bin", bank(data, scheme_count)},
      {"bad-no-data.bin", bank({}, head)},
  };
  bool ok = true;
  for (const auto& [name, bytes] : seeds) ok &= write_file(folder / name, bytes);
  return ok;
}

// ---- mplay_info ----

bool write_session_files(const fs::path& folder) {
  MPLAY_INFO info{};
  info.local_slot = 1;
  // Every slot is marked empty first; the loop below then fills slots 0, 2 and 4, which leaves
  // gaps between the players.
  for (MPLAY_ENTRY& e : info.entries) e.net_id = MPLAY_EMPTY_ID;
  const char* const names[] = {"first", "second", "third"};
  for (int s = 0; s < 3; ++s) {
    // Bounded by the field, so a longer name would be cut and still end in a zero. The seed whose
    // name has no room for that zero is made by patching the encoded bytes further down.
    std::snprintf(info.entries[s * 2].name, sizeof info.entries[s * 2].name, "%s", names[s]);
    info.entries[s * 2].net_id = 100 + uint32_t(s);
    info.entries[s * 2].nation = uint8_t(s);
    info.entries[s * 2].side = uint8_t(s);
    info.entries[s * 2].colour = uint16_t(0x1234 * (s + 1));
  }
  // Slot 2 is one of the filled ones ("second"), as the sound file needs; slot 1 is empty and
  // serves for the damaged one below.
  info.local_slot = 2;
  BYTES good;
  std::string error;
  if (!mplay_info_encode(info, good, error)) {
    fprintf(stderr, "fuzz_corpus: %s\n", error.c_str());
    return false;
  }
  BYTES local_far = good, local_empty = good, twins = good, long_name = good;
  patch_u32(local_far, 0, 12);
  patch_u32(local_empty, 0, 1);
  // Entries start at byte 8 and take 40 bytes each, with the id at 32. Byte 200 is therefore the
  // id of slot 4, changed from 102 to 100, the id slot 0 already has.
  patch_u32(twins, 8 + 40 * 4 + 32, 100);
  // Fills all 32 bytes of the name in slot 0, leaving no terminating zero; the id that follows at
  // byte 40 is untouched.
  for (int i = 0; i < 32; ++i) long_name[8 + i] = 'n';
  const std::pair<const char*, BYTES> seeds[] = {
      {"good-three-players.bin", good},
      {"good-name-fills-its-field.bin", long_name},
      {"bad-short.bin", BYTES(good.begin(), good.end() - 1)},
      {"bad-local-slot-12.bin", local_far},
      {"bad-local-slot-empty.bin", local_empty},
      {"bad-two-players-one-id.bin", twins},
  };
  bool ok = true;
  for (const auto& [name, bytes] : seeds) ok &= write_file(folder / name, bytes);
  return ok;
}

}  // namespace

// Makes one folder per fuzzer target and then runs the writers in turn. The error code of the
// folders is not looked at: a folder that could not be made shows up as a failed write. Unlike the
// loops inside the writers, this chain stops at the first that returns false, so later folders may
// stay empty.
bool write_session_seeds(const fs::path& root) {
  std::error_code code;
  for (const char* target : {"net_datagrams", "map_files", "land_desc", "ani", "loadscreen", "waves", "sound_bank", "mplay_info"})
    fs::create_directories(root / target, code);
  return write_datagrams(root / "net_datagrams") && write_maps(root / "map_files") && write_land(root / "land_desc") &&
         write_animations(root / "ani") && write_loadscreens(root / "loadscreen") && write_waves(root / "waves") &&
         write_sound_banks(root / "sound_bank") && write_session_files(root / "mplay_info");
}
