// Writers of the mission exchange files.
#include "world/map/mission_files_writer.h"

#include "engine/files/binary_writer.h"

namespace {
// Turns mission data into the byte images of the exchange files. An encoder checks its input,
// collects the fields in a BinaryWriter or copies a byte layer, and assigns out only after the
// last check has passed, so a failure leaves out as it was and puts the reason into error. The map
// layer encoders each run mission_map_check on the whole map first. Unit records name their types
// by index, so type_count must be the number of names given to mis_unitnames_encode.
size_t cells(const MISSION_MAP& map) { return size_t(map.width) * size_t(map.height); }

// Returns false so that a check can store its reason and leave in one statement.
bool fail(std::string& error, const std::string& text) {
  error = text;
  return false;
}

// Writes a name into a field of n bytes, of which one is kept for the closing zero: 16 bytes take
// 15 characters. A zero byte inside the text is refused before anything is written, as it would
// end the name early.
bool name_field(BinaryWriter& w, const std::string& text, size_t n, const char* what, std::string& error) {
  if (text.find('\0') != std::string::npos || !w.fixed_text(text, n))
    return fail(error, std::string(what) + " \"" + text + "\" does not fit " + std::to_string(n - 1) + " characters");
  return true;
}

// The five bytes open start units, support units and contained units alike, so a change of order
// here changes mis_mapunits and mis_support together.
void percent(BinaryWriter& w, const MISSION_PERCENT& p) {
  w.u8(p.group);
  w.u8(p.health);
  w.u8(p.ammunition);
  w.u8(p.experience);
  w.u8(p.returns);
}

// Group and percentages are unsigned, so only their upper ends need a test; returns may hold any
// byte value.
bool check_percent(const MISSION_PERCENT& p, std::string& error) {
  if (p.group >= MISSION_GROUPS || p.health > 100 || p.ammunition > 100 || p.experience > 100)
    return fail(error, "a unit's group is not 0..99 or a percentage passes 100");
  return true;
}

// Writes only the entries, six bytes each; the caller has already put out the count as a single
// byte, hence the limit of 255. A failure here makes the caller give up its whole buffer.
bool contained_units(BinaryWriter& w, const MISSION_UNIT& unit, size_t type_count, std::string& error) {
  if (unit.contained.size() > 255) return fail(error, "a unit carries more than 255 units");
  for (const MISSION_CONTAINED_UNIT& inner : unit.contained) {
    if (!check_percent(inner.percent, error)) return false;
    if (inner.type >= type_count) return fail(error, "a contained unit names a type past mis_unitnames");
    percent(w, inner.percent);
    w.u8(inner.type);
  }
  return true;
}
}  // namespace

// One long side halves both: 200 x 100 gives 100 x 50, while 128 x 128 stays whole. Odd sizes
// round down, 129 to 64.
void mission_minimap_size(int32_t width, int32_t height, int32_t& columns, int32_t& rows) {
  const bool halved = width > 128 || height > 128;
  columns = halved ? width / 2 : width;
  rows = halved ? height / 2 : height;
}

bool mission_map_check(const MISSION_MAP& map, std::string& error) {
  // The size is tested before cells() is used, since a negative width or height would turn into a
  // huge count there.
  if (map.width < 1 || map.width > MISSION_MAP_MAX || map.height < 1 || map.height > MISSION_MAP_MAX)
    return fail(error, "the map must be 1 to 256 cells each way");
  int32_t columns = 0, rows = 0;
  mission_minimap_size(map.width, map.height, columns, rows);
  if (map.terrain.size() != cells(map) || map.flags.size() != cells(map) || map.zones.size() != cells(map) ||
      map.mines.size() != cells(map) || map.minimap.size() != size_t(columns) * size_t(rows))
    return fail(error, "a layer does not hold one entry per cell");
  for (size_t i = 0; i < cells(map); ++i) {
    if (map.zones[i] > 63) return fail(error, "a zone number passes 63");
    // Bits 0 to 4 add up to 31, a mine that all four sides know of.
    if (map.mines[i] > 31) return fail(error, "a mine byte uses bits above 4");
  }
  return true;
}

// The result is 20 bytes long: the map set, two zero words, then width at byte 12 and height at
// byte 16.
bool map_info_encode(const MISSION_MAP& map, std::vector<uint8_t>& out, std::string& error) {
  if (!mission_map_check(map, error)) return false;
  BinaryWriter w;
  w.u32(map.map_set);
  w.u32(0);
  w.u32(0);
  w.u32(uint32_t(map.width));
  w.u32(uint32_t(map.height));
  out = w.take();
  return true;
}

bool map_rhombs_encode(const MISSION_MAP& map, std::vector<uint8_t>& out, std::string& error) {
  if (!mission_map_check(map, error)) return false;
  BinaryWriter w;
  // Two bytes per cell, so the largest map of 256 x 256 takes 131072 bytes.
  for (uint16_t word : map.terrain) w.u16(word);
  out = w.take();
  return true;
}

bool map_flags_encode(const MISSION_MAP& map, std::vector<uint8_t>& out, std::string& error) {
  if (!mission_map_check(map, error)) return false;
  BinaryWriter w;
  for (uint32_t word : map.flags) w.u32(word);
  out = w.take();
  return true;
}

bool mis_zones_encode(const MISSION_MAP& map, std::vector<uint8_t>& out, std::string& error) {
  if (!mission_map_check(map, error)) return false;
  // The layer already has one byte per cell and needs no byte order, so it is copied as it stands.
  out = map.zones;
  return true;
}

bool map_mines_encode(const MISSION_MAP& map, std::vector<uint8_t>& out, std::string& error) {
  if (!mission_map_check(map, error)) return false;
  out = map.mines;
  return true;
}

bool map_mini_encode(const MISSION_MAP& map, std::vector<uint8_t>& out, std::string& error) {
  if (!mission_map_check(map, error)) return false;
  BinaryWriter w;
  // A 256 x 256 map has a 128 x 128 minimap here, 32768 bytes.
  for (uint16_t colour : map.minimap) w.u16(colour);
  out = w.take();
  return true;
}

bool map_landnames_encode(const std::vector<std::string>& names, std::vector<uint8_t>& out, std::string& error) {
  if (names.size() > size_t(MISSION_LAND_NAMES)) return fail(error, "map_landnames holds at most 32 names");
  BinaryWriter w;
  for (const std::string& name : names)
    if (!name_field(w, name, 16, "land name", error)) return false;
  // Unused places are filled with empty names, so the file has 32 fields of 16 bytes, 512 in all,
  // whatever the number of names.
  for (size_t i = names.size(); i < size_t(MISSION_LAND_NAMES); ++i) w.fixed_text("", 16);
  out = w.take();
  return true;
}

// Each record takes eight bytes and no count is written, so the number of objects follows from the
// file's length. The land index is tested against the 32 places of map_landnames, not against the
// names really given.
bool map_objects_encode(const std::vector<MAP_FILE_RECORD>& records, int32_t width, int32_t height,
                        std::vector<uint8_t>& out, std::string& error) {
  if (records.size() > 65530 - 8192) return fail(error, "the map holds more object records than its pool");
  BinaryWriter w;
  for (const MAP_FILE_RECORD& record : records) {
    if (record.land >= MISSION_LAND_NAMES) return fail(error, "an object names a land name past 31");
    // Positions are pixels at 32 to a cell: on a map 100 cells wide x runs from 0 to 3199.
    if (record.x < 0 || record.y < 0 || record.x >= width * 32 || record.y >= height * 32)
      return fail(error, "an object lies off the map");
    w.i16(record.x);
    w.i16(record.y);
    w.u8(record.land);
    for (uint8_t byte : record.bytes) w.u8(byte);
  }
  out = w.take();
  return true;
}

bool mis_objects_encode(const std::vector<MISSION_POINT_RECORD>& points, std::vector<uint8_t>& out,
                        std::string& error) {
  if (points.size() > size_t(MISSION_POINTS)) return fail(error, "mis_objects holds 100 points");
  BinaryWriter w;
  for (size_t i = 0; i < size_t(MISSION_POINTS); ++i) {
    // Points not given are written as 0, 0, which keeps the file at 100 points of four bytes.
    const MISSION_POINT_RECORD point = i < points.size() ? points[i] : MISSION_POINT_RECORD{};
    if (point.x < 0 || point.y < 0 || point.x >= MISSION_MAP_MAX || point.y >= MISSION_MAP_MAX)
      return fail(error, "mission point " + std::to_string(i) + " lies off any map");
    w.i16(point.x);
    w.i16(point.y);
  }
  out = w.take();
  return true;
}

// After the count come records of 353 bytes: 37 for name, side, colour, nation and direction, 176
// for four planes and 140 for two support entries. Names have fixed fields, so records keep this
// size whatever they hold.
bool mis_players_encode(const std::vector<MISSION_PLAYER>& players, std::vector<uint8_t>& out, std::string& error) {
  if (players.size() > 12) return fail(error, "a mission has at most 12 players");
  BinaryWriter w;
  w.u32(uint32_t(players.size()));
  for (const MISSION_PLAYER& player : players) {
    if (player.side > 3 || player.nation > 2 || player.home_direction > 7)
      return fail(error, "player " + player.name + ": side 0..3, nation 0..2, home direction 0..7");
    if (!name_field(w, player.name, 32, "player name", error)) return false;
    w.u8(player.side);
    w.u16(player.colour);
    w.u8(player.nation);
    w.u8(player.home_direction);
    for (const MISSION_PLANE_ENTRY& plane : player.planes) {
      if (!name_field(w, plane.description, 32, "plane description", error)) return false;
      w.u32(plane.planes);
      w.u32(plane.limit);
      w.u32(plane.return_seconds);
    }
    for (const MISSION_SUPPORT_ENTRY& support : player.support) {
      if (support.group >= MISSION_GROUPS || support.percent > 100)
        return fail(error, "player " + player.name + ": support group 0..99, per cent 0..100");
      w.u8(support.group);
      w.u8(support.percent);
      for (const MISSION_SUPPORT_UNIT& unit : support.units) {
        // With a count of 0 the description is not looked at and an empty field keeps the place.
        if (unit.count == 0) {
          w.fixed_text("", 16);
        } else if (!name_field(w, unit.description, 16, "support unit", error)) {
          return false;
        }
      }
      // The four counts follow after all four names, which is why the units are walked a second
      // time.
      for (const MISSION_SUPPORT_UNIT& unit : support.units) w.u8(unit.count);
    }
  }
  out = w.take();
  return true;
}

// Phrases follow one another without a count or padding, each as its number, four lines and a
// sound name, with a length byte before each text. Phrases with the same number are not refused.
bool mis_phrases_encode(const std::vector<MISSION_PHRASE>& phrases, std::vector<uint8_t>& out, std::string& error) {
  BinaryWriter w;
  for (const MISSION_PHRASE& phrase : phrases) {
    if (phrase.number >= MISSION_PHRASES) return fail(error, "a phrase number passes 63");
    // The length bytes count too: lines of 100, 100, 50 and 0 characters make 254 and fit. The
    // limit also ensures that each line's length fits its byte.
    size_t block = 0;
    for (const std::string& line : phrase.lines) block += line.size() + 1;
    if (block > 255) return fail(error, "phrase " + std::to_string(phrase.number) + " passes 255 bytes");
    if (phrase.sound.empty() || phrase.sound.size() > 63)
      return fail(error, "phrase " + std::to_string(phrase.number) + " needs a sound name of 1 to 63 characters");
    w.u8(phrase.number);
    for (const std::string& line : phrase.lines) {
      if (line.find('\0') != std::string::npos) return fail(error, "a phrase line holds a zero byte");
      w.u8(uint32_t(line.size()));
      w.raw(line.data(), line.size());
    }
    w.u8(uint32_t(phrase.sound.size()));
    w.raw(phrase.sound.data(), phrase.sound.size());
  }
  out = w.take();
  return true;
}

// A count comes first, then 78 bytes per emitter: 64 for the scheme name and 14 for the numbers.
// The position is not tested, as the map's size is not known here.
bool mis_woofers_encode(const std::vector<MISSION_WOOFER>& woofers, std::vector<uint8_t>& out, std::string& error) {
  if (woofers.size() > size_t(MISSION_WOOFERS_MAX)) return fail(error, "mis_woofers holds at most 256 emitters");
  BinaryWriter w;
  w.u32(uint32_t(woofers.size()));
  for (const MISSION_WOOFER& woofer : woofers) {
    if (woofer.min_interval < 0 || woofer.max_interval < woofer.min_interval || woofer.range < 0)
      return fail(error, "emitter " + woofer.scheme + ": intervals must be 0 <= min <= max, range 0 or more");
    if (!name_field(w, woofer.scheme, 64, "emitter scheme", error)) return false;
    w.i16(woofer.x);
    w.i16(woofer.y);
    w.i16(woofer.range);
    w.f32(woofer.volume);
    w.i16(woofer.min_interval);
    w.i16(woofer.max_interval);
  }
  out = w.take();
  return true;
}

bool mis_unitnames_encode(const std::vector<std::string>& names, std::vector<uint8_t>& out, std::string& error) {
  // Unit records hold the type in one byte, so a name past the 256th could not be reached.
  if (names.size() > 256) return fail(error, "mis_unitnames holds at most 256 names");
  BinaryWriter w;
  // The order of the names is the type number, and without a count the file's length of 16 bytes
  // per name tells how many there are.
  for (const std::string& name : names) {
    if (name.empty()) return fail(error, "an empty unit type name");
    if (!name_field(w, name, 16, "unit type name", error)) return false;
  }
  out = w.take();
  return true;
}

// A unit takes 13 bytes plus six for each unit it carries, so one with two aboard takes 25.
// Records vary in length and can only be read in order, each by its contained count.
bool mis_mapunits_encode(const std::vector<MISSION_UNIT>& units, size_t type_count, std::vector<uint8_t>& out,
                         std::string& error) {
  BinaryWriter w;
  w.u32(uint32_t(units.size()));
  for (const MISSION_UNIT& unit : units) {
    if (!check_percent(unit.percent, error)) return false;
    if (unit.type >= type_count) return fail(error, "a unit names a type past mis_unitnames");
    if (unit.facing > 31 || unit.owner > 12 || unit.x < 0 || unit.y < 0)
      return fail(error, "a unit's facing is not 0..31, its owner not 0..12 or its point negative");
    percent(w, unit.percent);
    w.u8(unit.type);
    w.u8(uint32_t(unit.contained.size()));
    w.i16(unit.x);
    w.i16(unit.y);
    w.u8(unit.facing);
    w.u8(unit.owner);
    // The carried units must follow their carrier at once, before the next unit's record.
    if (!contained_units(w, unit, type_count, error)) return false;
  }
  out = w.take();
  return true;
}

// The 16 entry points take 20 bytes each; the 64 groups after them vary in length. Units here are
// written without point, facing and owner, so these fields are neither checked nor kept.
bool mis_support_encode(const std::vector<MISSION_ENTRY_POINT>& entries,
                        const std::vector<MISSION_SUPPORT_GROUP>& groups, size_t type_count,
                        std::vector<uint8_t>& out, std::string& error) {
  if (entries.size() > size_t(MISSION_ENTRY_POINTS) || groups.size() > size_t(MISSION_SUPPORT_GROUPS))
    return fail(error, "mis_support holds 16 entry points and 64 groups");
  BinaryWriter w;
  for (size_t i = 0; i < size_t(MISSION_ENTRY_POINTS); ++i) {
    const MISSION_ENTRY_POINT entry = i < entries.size() ? entries[i] : MISSION_ENTRY_POINT{};
    if (entry.count < 0 || entry.count > 128) return fail(error, "an entry point has 0 to 128 spots");
    w.i32(entry.border_x);
    w.i32(entry.border_y);
    w.i32(entry.point_x);
    w.i32(entry.point_y);
    w.i32(entry.count);
  }
  for (size_t i = 0; i < size_t(MISSION_SUPPORT_GROUPS); ++i) {
    // A named empty group lets the reference below bind to either choice without copying a group
    // and its units. A group not given comes out as five zero bytes: name length and unit count.
    const MISSION_SUPPORT_GROUP empty;
    const MISSION_SUPPORT_GROUP& group = i < groups.size() ? groups[i] : empty;
    if (group.name.size() > 255) return fail(error, "a support group's name passes 255 bytes");
    w.u8(uint32_t(group.name.size()));
    w.raw(group.name.data(), group.name.size());
    w.u32(uint32_t(group.units.size()));
    for (const MISSION_UNIT& unit : group.units) {
      if (!check_percent(unit.percent, error)) return false;
      if (unit.type >= type_count) return fail(error, "a support unit names a type past mis_unitnames");
      percent(w, unit.percent);
      w.u8(unit.type);
      w.u8(uint32_t(unit.contained.size()));
      if (!contained_units(w, unit, type_count, error)) return false;
    }
  }
  out = w.take();
  return true;
}

// Writes 100 records of 27 bytes, 2700 in all; groups not given get the defaults of MISSION_GROUP,
// which pass the checks.
bool mis_groups_encode(const std::vector<MISSION_GROUP>& groups, std::vector<uint8_t>& out, std::string& error) {
  if (groups.size() > size_t(MISSION_GROUPS)) return fail(error, "mis_groups holds 100 records");
  BinaryWriter w;
  for (size_t i = 0; i < size_t(MISSION_GROUPS); ++i) {
    const MISSION_GROUP group = i < groups.size() ? groups[i] : MISSION_GROUP{};
    if (group.mode > 15 || (group.flags >> 28) != 0 || group.percent[0] < 1 || group.percent[0] > 100 ||
        group.percent[1] > 100 || group.percent[2] > 100)
      return fail(error, "group " + std::to_string(i) + ": mode 0..15, 28-bit flags, percentages 1..100, 0..100");
    // Mode fills bits 0 to 3 and the flags the 28 bits above: mode 3 with flags 5 gives 3 + 80 =
    // 83. Flags with any of their top four bits set were refused above, as the shift would lose
    // them.
    w.u32(uint32_t(group.mode) | group.flags << 4);
    w.u8(group.zones[0]);
    w.u8(group.zones[1]);
    w.u8(group.target_groups[0]);
    w.u8(group.target_groups[1]);
    w.u8(group.support_entry);
    w.u8(group.support_zone);
    w.u32(group.support_countdown);
    w.u32(group.support_interval);
    w.u16(group.support_threshold);
    w.u32(group.support_wait);
    for (uint8_t p : group.percent) w.u8(p);
  }
  out = w.take();
  return true;
}

bool mis_scripts_encode(const std::vector<std::vector<uint32_t>>& scripts, std::vector<uint8_t>& out,
                        std::string& error) {
  BinaryWriter w;
  w.u32(uint32_t(scripts.size()));
  for (const std::vector<uint32_t>& script : scripts) {
    // The test for an empty script must come first, since back() needs at least one word. Only the
    // last word is tested.
    if (script.empty() || script.back() != 0x7FFFFFFF)
      return fail(error, "every script must end with the word 0x7FFFFFFF");
    // The length is in bytes and includes the end word: a script of three words gives 12.
    w.u32(uint32_t(script.size() * 4));
    for (uint32_t word : script) w.u32(word);
  }
  out = w.take();
  return true;
}
