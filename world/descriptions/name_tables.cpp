// Reading the name lists, and the name lookups of the description files.
#include "world/descriptions/name_tables.h"

#include <cstring>

#include "engine/module/error_report.h"
#include "engine/files/loaders.h"
#include "engine/files/tokenizer.h"
#include "world/descriptions/desc_reader.h"
#include "world/descriptions/misc_desc.h"

// Fills one shared set of name tables from text lists, then turns names into table indices by
// exact comparison. load_name_tables resets the counts and runs each list through read_list, which
// hands lines to a callback that stores lower-cased names of at most 15 characters. Order matters
// for the ground and explosion names, because both live in one array and the second list continues
// where the first ended. Lookups in the loaded tables search up to the current counts, so they
// find nothing before a load; tracks, draw passes, nations and unit classes come from fixed tables
// instead.
NAME_TABLES g_name_tables = {};

namespace {

constexpr const char* TAG = "ZR_DESC_MISC";

// Shifts ASCII capitals by 32, so 'Q' (81) becomes 'q' (113); other bytes, accented letters
// included, pass unchanged.
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? (char)(c + 32) : c; }

// Copies at most 15 characters of text into a name field, lower-cased.
void set_name(char (&field)[NAME_FIELD_SIZE], const char* text) {
  uint32_t i = 0;
  for (; i < NAME_FIELD_SIZE - 1 && text[i]; ++i) field[i] = ascii_lower(text[i]);
  // The loop stops with i at 15 or less, so the terminator fits the 16-byte field. Old bytes
  // behind it may remain, which strcmp does not see.
  field[i] = 0;
}

// Calls take (line) for every line of a list file that fits the line limit until take
// answers false; a longer line is reported and skipped. 0 when the file is missing.
template <class TAKE>
int read_list(const char* file_name, TAKE take) {
  VFS_OPEN_FILE file;
  if (!file_open_checked(file_name, &file.handle, 0)) return 0;
  char line[DESC_LINE_MAX + 1];
  bool too_long = false;
  while (read_text_line(&file.handle, line, &too_long) >= 0) {
    if (too_long) {
      report_error(TAG, "Line too long in %s: %.40s...\n", file_name, line);
      continue;
    }
    // A callback answers false once its table is full. The remaining lines stay unread and the
    // result is still 1, so surplus entries do not make the load fail.
    if (!take(line)) break;
  }
  return 1;
}

// The position of a word in kModes is the mode value, so the list must keep the order of the
// HIT_MODE_ constants. When token 3 matches none of them the mode is HIT_MODE_ALL, without a
// report.
int32_t hit_mode_of(const LINE_TOKENIZER& tokens) {
  static const char* const kModes[] = {"all", "one", "one2x", "air"};
  for (int32_t mode = 0; mode < 4; ++mode) {
    if (!token_equals(&tokens, 3, kModes[mode])) return mode;
  }
  return HIT_MODE_ALL;
}

int read_hit_types() {
  LINE_TOKENIZER tokens;
  tokenizer_init(&tokens);
  NAME_TABLES& t = g_name_tables;
  return read_list("hitsnames", [&](const char* line) {
    if (line[0] == '-') return true;
    tokenize_line(&tokens, line);
    if (tokens.count == 0) return true;
    // The slot is taken before the fields are filled. It is within the table because the count
    // starts at 0 on each load and reading stops at the limit.
    HIT_TYPE& hit = t.hit_types[t.hit_type_count++];
    set_name(hit.name, tokens.lower_text[0]);   // a longer name is cut to its field
    hit.range = tokens.int_value[1];
    hit.falloff_step = tokens.int_value[2];
    hit.mode = hit_mode_of(tokens);
    hit.value = tokens.int_value[4];
    // After the 16th entry the count equals the limit and this answers false, so no 17th slot is
    // written.
    return t.hit_type_count < HIT_TYPES_MAX;
  });
}

// A plain name list: every line that is not empty and no comment is a name (its first
// 15 characters, spaces included). Names go to names[*count] until *count reaches limit.
int read_names(const char* file_name, char (*names)[NAME_FIELD_SIZE], int32_t* count, int32_t limit) {
  // The callback below stores first and tests afterwards, so a table that is already full must not
  // reach it. The file is still opened, so a missing list fails here too.
  if (*count >= limit) return read_list(file_name, [](const char*) { return false; });
  return read_list(file_name, [&](const char* line) {
    if (line[0] == 0 || line[0] == '-') return true;
    set_name(names[(*count)++], line);
    return *count < limit;
  });
}

// With duplicates the first match wins: an explosion name that repeats a ground name gets the
// ground index.
int index_in(const char (*names)[NAME_FIELD_SIZE], int32_t count, const char* name) {
  for (int32_t i = 0; i < count; ++i) {
    if (!strcmp(names[i], name)) return i;
  }
  return -1;
}

struct NAMED_VALUE {
  const char* name;
  int value;
};

template <size_t N>
int value_in(const NAMED_VALUE (&table)[N], const char* name) {
  for (const NAMED_VALUE& entry : table) {
    if (!strcmp(entry.name, name)) return entry.value;
  }
  return -1;
}

// Passes the index through, so a lookup can search, report and return in one expression. The
// format must hold exactly one %s, for the name.
int reported(int index, const char* format, const char* name) {
  if (index < 0) report_error(TAG, format, name);
  return index;
}

}  // namespace

int load_name_tables() {
  NAME_TABLES& t = g_name_tables;
  // Resetting the counts is enough to empty the tables; older names stay in memory but lie beyond
  // what the lookups search.
  t.hit_type_count = 0;
  t.target_type_count = 0;
  t.ground_type_count = 0;
  t.boom_name_count = 0;
  t.select_unit_type_count = 0;
  if (!read_hit_types()) return 0;
  if (!read_names("targettypes", t.target_types, &t.target_type_count, TARGET_TYPES_MAX)) return 0;
  if (!read_names("groundtypes", t.boom_names, &t.ground_type_count, GROUND_TYPES_MAX)) return 0;
  // Explosion names are appended behind the ground names. With 5 ground types, ground indices are
  // 0 to 4 and the first name of boomtypes gets index 5; both lists share the 64 slots.
  t.boom_name_count = t.ground_type_count;
  if (!read_names("boomtypes", t.boom_names, &t.boom_name_count, BOOM_NAMES_MAX)) return 0;
  if (!read_names("selunittypes", t.select_unit_types, &t.select_unit_type_count, SELECT_UNIT_TYPES_MAX)) return 0;
  return load_misc_desc();
}

// Has its own loop because these names sit inside HIT_TYPE records, not in the plain name array
// index_in takes.
int parse_hit_type(const char* name) {
  const NAME_TABLES& t = g_name_tables;
  int found = -1;
  for (int32_t i = 0; i < t.hit_type_count && found < 0; ++i) {
    if (!strcmp(t.hit_types[i].name, name)) found = i;
  }
  return reported(found, "Invalid HitID %s.\n", name);
}

int parse_target_type(const char* name) {
  const NAME_TABLES& t = g_name_tables;
  return reported(index_in(t.target_types, t.target_type_count, name), "Invalid TargetType %s.\n", name);
}

int parse_ground_type(const char* name) {
  const NAME_TABLES& t = g_name_tables;
  return reported(index_in(t.boom_names, t.ground_type_count, name), "Invalid GroundType %s.\n", name);
}

int parse_explosion_type(const char* name) {
  // -2 marks a deliberate "none" and is not reported, unlike the -1 of an unknown name. A caller
  // that tests for below 0 refuses both.
  if (!strcmp(name, "none")) return -2;
  const NAME_TABLES& t = g_name_tables;
  return reported(index_in(t.boom_names, t.boom_name_count, name), "Invalid ExplosionType %s.\n", name);
}

int parse_select_unit_type(const char* name) {
  if (!strcmp(name, "none")) return -2;
  const NAME_TABLES& t = g_name_tables;
  return reported(index_in(t.select_unit_types, t.select_unit_type_count, name), "Invalid SelectUnitType %s.\n",
                  name);
}

int parse_track_type(const char* name) {
  static constexpr NAMED_VALUE kTracks[] = {{"track", 0}, {"whell", 1}};
  return reported(value_in(kTracks, name), "Invalid TrackType %s.\n", name);
}

int parse_flist_id(const char* name) {
  // fl_min and fl_max are second names for the ends of the range, sharing 0 with fl_lay and 5 with
  // fl_smoke.
  static constexpr NAMED_VALUE kPasses[] = {{"fl_min", 0},  {"fl_lay", 0},    {"fl_shadow", 1}, {"fl_tank", 2},
                                            {"fl_gun", 3},  {"fl_select", 4}, {"fl_smoke", 5},  {"fl_max", 5}};
  return reported(value_in(kPasses, name), "Invalid FList ID %s.\n", name);
}

int parse_nation(const char* name) {
  static constexpr NAMED_VALUE kNations[] = {{"russian", 0}, {"german", 1}, {"allied", 2}};
  return value_in(kNations, name);
}

int parse_unit_class(const char* name) {
  // "none" is a valid answer of 100, apart from both the classes 0 to 4 and the failure value -1.
  static constexpr NAMED_VALUE kClasses[] = {{"tank", 0}, {"gun", 1}, {"sold", 2},
                                             {"avia", 3}, {"car", 4}, {"none", 100}};
  return value_in(kClasses, name);
}
