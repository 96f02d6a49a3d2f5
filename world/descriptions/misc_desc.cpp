// Reading misc\misc into the misc record, ranks from scores, and the briefing file.
#include "world/descriptions/misc_desc.h"

#include <cstring>

#include "engine/module/error_report.h"
#include "engine/files/sysfile.h"
#include "engine/files/tokenizer.h"
#include "engine/pictures/palette.h"
#include "world/descriptions/desc_reader.h"
#include "world/descriptions/name_tables.h"

// Shared record of the misc settings. load_misc_desc first fills it with defaults, then lets each
// accepted key line overwrite its part, and hands the soldier tints to the palette registry.
// rank_for_score reads its thresholds from here, so the load has to come first.
MISC_DESC g_misc_desc = {};

namespace {

constexpr const char* TAG = "ZR_DESC_MISC";

// Resets the whole record first, so nothing from an earlier load survives. Waits are stored as
// minimum and range, not as the two numbers of a key line: {2, 5} here equals "2 7" in the file.
void set_defaults(MISC_DESC& m) {
  m = MISC_DESC{};
  m.ai_soldwaitstartattack = {2, 5};
  m.ai_soldwaitgoin = {4, 4};
  m.ai_soldwaitagoin = {1, 2};
  m.ai_soldwaitnzgoin = {4, 8};
  m.ai_soldwaitrndmove = {120, 200};
  m.ai_soldwaittozonemove = {4, 4};
  m.ai_tankwaitstartattack = {2, 5};
  m.ai_tankwaitrndmove = {160, 200};
  m.ai_tankwaittozonemove = {4, 6};
  m.ai_katyawaitfire = {20, 40};
  m.ai_katyawaitrndmove = {80, 150};
  m.ai_katyawaittozonemove = {8, 10};
  m.ai_katyaminfireunits = 12;
  m.ai_domwaitunload = 10;
  for (SOLDIER_TINT& tint : m.soldclr) tint = {-1, -1, -1};
  // No key handled by apply_line reaches the van, truck and gun values, so reading the file leaves
  // these defaults in place.
  m.van_waits[0] = {4, 6};
  m.van_waits[1] = {4, 6};
  m.van_waits[2] = {180, 250};
  m.van_value = 32;
  m.truck_waits[0] = {4, 6};
  m.truck_waits[1] = {4, 6};
  m.truck_waits[2] = {180, 250};
  m.gun_wait = {1, 3};
  m.gun_value = 25;
}

struct VALUE_KEY {
  const char* key;
  int32_t MISC_DESC::*field;   // null: accepted, nothing uses the value
};
constexpr VALUE_KEY kValueKeys[] = {
    {"reinforcement_flagbusy_wait", &MISC_DESC::reinforcement_flagbusy_wait},
    {"hell_maxpickuptime", nullptr},
    {"hell_maxgointime", nullptr},
    {"ai_waitleavegun", nullptr},
    {"ai_katyaminfireunits", &MISC_DESC::ai_katyaminfireunits},
    {"ai_domwaitunload", &MISC_DESC::ai_domwaitunload},
    {"winscore", &MISC_DESC::winscore},
    {"loosescore", &MISC_DESC::loosescore},
};

struct WAIT_KEY {
  const char* key;
  AI_WAIT MISC_DESC::*field;
};
constexpr WAIT_KEY kWaitKeys[] = {
    {"ai_soldwaitstartattack", &MISC_DESC::ai_soldwaitstartattack},
    {"ai_soldwaitgoin", &MISC_DESC::ai_soldwaitgoin},
    {"ai_soldwaitagoin", &MISC_DESC::ai_soldwaitagoin},
    {"ai_soldwaitnzgoin", &MISC_DESC::ai_soldwaitnzgoin},
    {"ai_soldwaitrndmove", &MISC_DESC::ai_soldwaitrndmove},
    {"ai_soldwaittozonemove", &MISC_DESC::ai_soldwaittozonemove},
    {"ai_tankwaitstartattack", &MISC_DESC::ai_tankwaitstartattack},
    {"ai_tankwaitrndmove", &MISC_DESC::ai_tankwaitrndmove},
    {"ai_tankwaittozonemove", &MISC_DESC::ai_tankwaittozonemove},
    {"ai_katyawaitfire", &MISC_DESC::ai_katyawaitfire},
    {"ai_katyawaitrndmove", &MISC_DESC::ai_katyawaitrndmove},
    {"ai_katyawaittozonemove", &MISC_DESC::ai_katyawaittozonemove},
};

// A token written as a decimal number (optional sign, at least one digit).
bool is_number(const char* text) {
  // After the sign at least one digit must follow: "+7" passes, while "-" alone and "7a" do not.
  if (*text == '-' || *text == '+') ++text;
  if (!*text) return false;
  for (; *text; ++text) {
    if (*text < '0' || *text > '9') return false;
  }
  return true;
}

// The soldier colour table that a camouflage word names; -1 for none.
int tint_table_of(const LINE_TOKENIZER& tokens) {
  // A nation word is tried first. Otherwise the token must be a written number, so that an unknown
  // word is not taken for a table through its integer value. Numbers below 3 are not accepted on
  // this path.
  int nation = parse_nation(tokens.lower_text[1]);
  if (nation >= 0) return nation;
  if (!is_number(tokens.raw_text[1])) return -1;
  int table = tokens.int_value[1];
  return table >= 3 && table < SOLDIER_TINTS ? table : -1;
}

// One key line; 0 when the key is unknown or its line refused.
int apply_line(MISC_DESC& m, const LINE_TOKENIZER& tokens) {
  const char* key = tokens.lower_text[0];
  const int32_t* v = tokens.int_value;
  for (const VALUE_KEY& entry : kValueKeys) {
    if (strcmp(entry.key, key)) continue;
    // The count includes the key, so 2 means one value. A known key with too few values is refused
    // here and keeps its default.
    if (tokens.count < 2) return 0;
    if (entry.field) m.*entry.field = v[1];
    return 1;
  }
  for (const WAIT_KEY& entry : kWaitKeys) {
    if (strcmp(entry.key, key)) continue;
    if (tokens.count < 3) return 0;
    // Turns the two limits into minimum and range: "ai_soldwaitgoin 4 8" stores {4, 4}. A second
    // number below the first gives a negative range.
    m.*entry.field = {v[1], v[2] - v[1]};
    return 1;
  }
  if (!strcmp(key, "starscore")) {
    // Ranks count from 1 in the file and from 0 in the array, so the rank is checked before it
    // becomes an index: "starscore 1 500" sets starscore[0].
    if (tokens.count < 3 || v[1] < 1 || v[1] > RANKS) return 0;
    m.starscore[v[1] - 1] = v[2];
    return 1;
  }
  if (!strcmp(key, "soldclr")) {
    int table = tint_table_of(tokens);
    // Five tokens are needed: the key, the table and three colour parts, which are taken from v[2]
    // to v[4].
    if (tokens.count < 5 || table < 0) return 0;
    m.soldclr[table] = {v[2], v[3], v[4]};
    return 1;
  }
  return 0;
}

// The soldier tints go to the palette registry, whose next reload applies them to
// the kind-2 colour tables.
void publish_tints(const MISC_DESC& m) {
  for (int k = 0; k < SOLDIER_TINTS; ++k) pal_set_tint(k, m.soldclr[k].r, m.soldclr[k].g, m.soldclr[k].b);
}

}  // namespace

int load_misc_desc() {
  MISC_DESC& m = g_misc_desc;
  set_defaults(m);
  // Published before the file is opened, so a missing file leaves the registry with the default
  // tints and not those of an earlier load.
  publish_tints(m);
  DESC_READER_SCOPE scope;
  if (!open_desc_reader(&scope.reader, "misc\\misc")) return 0;
  LINE_TOKENIZER tokens;
  tokenizer_init(&tokens);
  for (;;) {
    int got = next_desc_line(&scope.reader, &tokens, nullptr);
    if (got == DESC_LINE_END) break;
    // A refused or overlong line is reported and reading goes on, so one bad key costs only its
    // own setting. Only a file that does not open makes the load answer 0.
    if (got == DESC_LINE_KEY && apply_line(m, tokens)) continue;
    report_error(TAG, "Error in \"desc\\misc\\misc\" key: %s\n", tokens.lower_text[0]);
  }
  // Published again because soldclr lines may have changed the tints since the first call.
  publish_tints(m);
  return 1;
}

// Searches from the highest rank down, so the best threshold reached wins. If ranks 1, 2 and 3
// need 100, 200 and 300 and the higher ones more, a score of 250 gives 2 and a score of 50 gives
// 0.
int rank_for_score(int32_t score) {
  for (int n = RANKS; n >= 1; --n) {
    if (score >= g_misc_desc.starscore[n - 1]) return n;
  }
  return 0;
}

// Answers 1 whether or not the file exists, so its absence does not count as a failure. The lines
// are read to the end and none is kept.
int read_mission_desc() {
  SYSFILE file;
  if (!sysfile_open(&file, "XCHNG\\TOGAME\\mis_desc", 0)) return 1;
  char line[256];
  while (sysfile_read_line(&file, line, sizeof line) >= 0) {
  }
  sysfile_close(&file);
  return 1;
}
