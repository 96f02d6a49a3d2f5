// The sections of a body: their fixed lengths, the old forms the readers still take, and
// a table of damaged bodies, each refused under SAVER without harm.
#include <gtest/gtest.h>

#include <cstring>

#include "game/mission/mission_groups.h"
#include "game/modes/cgame_modes.h"
#include "game/save/save_sections.h"
#include "save_fixture.h"
#include "units/classes/house_unit.h"
#include "units/unit_table.h"
#include "world/map/map_state.h"

namespace {

using namespace save_fixture;
using Bytes = std::vector<uint8_t>;

// Parts of a body as save_body_to_memory gives their ends.
enum PART { HEAD, CLOCK, MAP_SET, GENERATORS, GAME_MODE, CATALOGUES, BRIEFING, PLAYERS, MAP, HOUSES, MISSION,
            UNITS, SUPPORT, WINGS, POOLS, EMITTERS, VIEW, PARTS };
constexpr const char* kPartNames[PARTS] = {"head", "clock", "map set", "generators", "game mode", "catalogues",
                                           "briefing", "players", "map", "houses", "mission", "units", "support",
                                           "wings", "pools", "emitters", "view"};

// What version 257 adds after the groups: their 32-bit sums and census counters.
constexpr size_t kGroupTail = 100 * (8 + 2 * (4 + 65));

void put_u32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

class SaveSections : public SaveSession {
 protected:
  void SetUp() override {
    SaveSession::SetUp();
    start_mission();
    play(80);
    save_body_to_memory(&body_, 0, &ends_);
    ASSERT_EQ(ends_.size(), size_t(PARTS));
  }
  size_t begin(PART p) const { return p == HEAD ? 0 : ends_[p - 1]; }
  size_t length(PART p) const { return ends_[p] - begin(p); }
  // Offsets inside the map section.
  size_t map_at(size_t offset) const { return begin(MAP) + offset; }
  static constexpr size_t kMapLayers = 12;   // map value, width, height
  size_t occupancy_at(int cell) const { return map_at(kMapLayers + 2 * 262144 + 4 * size_t(cell)); }
  size_t phrases_at() const {
    size_t at = map_at(kMapLayers + 3 * 262144 + 2 * 131072 + 2 * 65536 + 4096);
    at += 4 + u32_at(body_, at);
    at += 4 + u32_at(body_, at);
    const uint32_t capacity = u32_at(body_, at);
    return at + 8 + 5 * size_t(capacity) + 2 + 432;
  }
  Bytes body_;
  std::vector<uint32_t> ends_;
};

TEST_F(SaveSections, FixedSectionsHaveTheirLengths) {
  const struct {
    PART part;
    size_t bytes;
  } fixed[] = {{HEAD, 8}, {CLOCK, 20}, {MAP_SET, 4}, {GENERATORS, 8}, {GAME_MODE, 536}, {HOUSES, 19156},
               {POOLS, 245780}, {VIEW, 80}};
  for (const auto& f : fixed) EXPECT_EQ(length(f.part), f.bytes) << kPartNames[f.part];
  // The flag game's state is the single game's and its flags, groups and countdown.
  cgame* flags = cgame_create(1);
  ASSERT_NE(flags, nullptr);
  Bytes out;
  SAVE_STREAM s;
  save_stream_open_memory(&s, &out);
  flags->save_state(&s);
  save_stream_close(&s);
  EXPECT_EQ(out.size(), 3844u);
  cgame_destroy(flags);
}

TEST_F(SaveSections, AnOldBodyWithoutMagicStartsWithTheTickLength) {
  // The old clock: no magic, no version, no save time; the groups end with their 42 bytes.
  Bytes old = body_;
  old.erase(old.begin() + ptrdiff_t(ends_[MISSION] - kGroupTail), old.begin() + ptrdiff_t(ends_[MISSION]));
  old.erase(old.begin(), old.begin() + ptrdiff_t(begin(CLOCK) + 4));
  ASSERT_EQ(load_body_sections(old.data(), old.size(), 0), 1) << last_report();
  EXPECT_EQ(g_game.tick_ms, u32_at(body_, begin(CLOCK) + 4));
  // Saved again it is a version-257 body of the same length.
  Bytes again;
  std::vector<uint32_t> ends;
  save_body_to_memory(&again, 0, &ends);
  EXPECT_EQ(again.size(), body_.size());
  EXPECT_EQ(reports(), 0u) << last_report();
}

TEST_F(SaveSections, GroupSumsComeBackWholeAndFromTheOldFields) {
  g_mis_groups[3].point_x = 40000;
  g_mis_groups[3].point_y = -40000;
  Bytes body;
  save_body_to_memory(&body, 0, &ends_);
  ASSERT_EQ(load_body_sections(body.data(), body.size(), 0), 1) << last_report();
  EXPECT_EQ(g_mis_groups[3].point_x, 40000);
  EXPECT_EQ(g_mis_groups[3].point_y, -40000);
  // A version-256 body ends the groups with their 42 bytes: the sums are the i16 fields.
  Bytes old = body;
  put_u32(old, 4, 256);
  const size_t groups_end = ends_[MISSION] - kGroupTail;
  old.erase(old.begin() + ptrdiff_t(groups_end), old.begin() + ptrdiff_t(ends_[MISSION]));
  ASSERT_EQ(load_body_sections(old.data(), old.size(), 0), 1) << last_report() << " mission ends " << ends_[MISSION] << " body " << body.size() << " pools " << ends_[WINGS];
  EXPECT_EQ(g_mis_groups[3].point_x, int16_t(40000));
  EXPECT_EQ(g_mis_groups[3].point_y, int16_t(-40000));
}

// Damaged bodies fail with a SAVER report; the sanitizers watch the reading.
TEST_F(SaveSections, DamagedBodiesAreRefused) {
  struct CASE {
    std::string what;
    Bytes body;
  };
  std::vector<CASE> cases;
  for (int p = HEAD; p < PARTS; ++p) {
    const size_t b = begin(PART(p));
    cases.push_back({std::string("cut before ") + kPartNames[p], Bytes(body_.begin(), body_.begin() + ptrdiff_t(b))});
    if (length(PART(p)) > 1)
      cases.push_back({std::string("cut inside ") + kPartNames[p],
                       Bytes(body_.begin(), body_.begin() + ptrdiff_t(b + length(PART(p)) / 2))});
  }
  const auto patched = [&](const char* what, size_t at, uint32_t value) {
    Bytes b = body_;
    put_u32(b, at, value);
    cases.push_back({what, b});
  };
  patched("a map 300 cells wide", map_at(4), 300);
  const size_t catalogue = begin(CATALOGUES);
  ASSERT_GE(u32_at(body_, catalogue), 2u);
  {
    Bytes b = body_;
    std::memcpy(b.data() + catalogue + 8, "no such unit\0\0\0", 16);
    cases.push_back({"an unknown description name", b});
  }
  patched("a duplicate identity", catalogue + 4 + 20, u32_at(body_, catalogue + 4));
  const size_t units = begin(UNITS);
  const size_t first_unit = units + 4 + 53252 + 4;
  patched("an unknown unit description", first_unit + 4, 999999);
  patched("a unit count beyond the body", units + 4 + 53252, 13000);
  patched("a script count beyond the body", begin(MISSION) + 8, 0x10000000);
  patched("a shot reference off its stride", begin(POOLS), SAVE_SHOT_POOL_BASE + 1);
  patched("a unit list that loops", first_unit + 8 + 2, u32_at(body_, first_unit));
  {
    size_t at = phrases_at();
    int phrase = 0;
    while (phrase < 64 && u32_at(body_, at) == 0) at += 4, ++phrase;
    ASSERT_LT(phrase, 64) << "the demo mission has a phrase";
    const uint32_t n = u32_at(body_, at);
    patched("a phrase line outside its block", at + 4 + n + 4, SAVE_PHRASE_BASE + SAVE_PHRASE_STEP * phrase + n);
  }
  {
    int cell = -1;
    for (int i = 0; i < MAP_SIDE * MAP_SIDE && cell < 0; ++i)
      if (g_map.occupancy[i]) cell = i;
    ASSERT_GE(cell, 0);
    patched("an occupancy word changed by hand", occupancy_at(cell), g_map.occupancy[cell] ^ 0x1);
  }
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    error_report_trace_reset();
    EXPECT_EQ(load_body_sections(c.body.data(), c.body.size(), 0), 0);
    EXPECT_GE(reports(), 1u);
    EXPECT_STREQ(error_report_trace().last_tag, "SAVER") << last_report();
  }
}

TEST_F(SaveSections, ThirteenFlagGroupsAreRefused) {
  cgame* flags = cgame_create(1);
  ASSERT_NE(flags, nullptr);
  Bytes out;
  SAVE_STREAM s;
  save_stream_open_memory(&s, &out);
  flags->save_state(&s);
  save_stream_close(&s);
  const size_t group_count = 536 + 4 + 16 + 48 + 128 + 128;
  put_u32(out, group_count, 13);
  SAVE_READER r;
  save_reader_init(&r, out.data(), out.size());
  error_report_trace_reset();
  EXPECT_EQ(flags->load_state(&r), 0);
  EXPECT_STREQ(error_report_trace().last_tag, "SAVER");
  cgame_destroy(flags);
}

// A damaged game.sav fails the whole start cleanly and leaves the front end's files alone.
TEST_F(SaveSections, ADamagedSavedGameFailsTheStart) {
  ASSERT_EQ(save_game_single("D.sss"), 1) << last_report();
  prepare(save_path("D.sss"));
  const Bytes good = read_bytes(demo_.path() / "XCHNG" / "game.sav");
  KorModule_Done();
  started_ = false;
  fs::remove_all(demo_.path() / "XCHNG" / "FROMGAME");
  fs::create_directories(demo_.path() / "XCHNG" / "FROMGAME");
  const Bytes cases[] = {Bytes(good.begin(), good.begin() + ptrdiff_t(good.size() / 2)),
                         Bytes(good.begin(), good.end() - 1)};
  for (const Bytes& body : cases) {
    write_bytes(demo_.path() / "XCHNG" / "game.sav", body);
    error_report_trace_reset();
    EXPECT_EQ(start_saved(), 0);
    EXPECT_STREQ(error_report_trace().last_tag, "SAVER") << last_report();
    KorModule_Done();
    started_ = false;
    EXPECT_TRUE(fs::is_empty(demo_.path() / "XCHNG" / "FROMGAME"));
  }
}

// A session's load knows the house kinds only after its sections: an occupant past its
// house's places is refused at the end, the start fails under SAVER.
TEST_F(SaveSections, AGarrisonPastItsHousesPlacesFailsTheStart) {
  // The units' blocks in list order, each after its two identities.
  size_t at = ends_[UNITS - 1] + 4 + 53252 + 4, house_at = 0;
  int count = -1;
  for (UNIT* u = g_unit_table.first; u && count < 0; u = u->next_unit) {
    Bytes block;
    SAVE_STREAM s;
    save_stream_open_memory(&s, &block);
    u->write_state(&s);
    save_stream_close(&s);
    HOUSE_KIND_INFO info{};
    const auto* house = dynamic_cast<HOUSE_UNIT*>(u);
    if (house && house->places[0].description && house_info(house, &info) && info.places < HOUSE_PLACES)
      count = info.places, house_at = at + 8;
    at += 8 + block.size();
  }
  ASSERT_GE(count, 1) << "the demo mission has a garrisoned house with a free place";
  ASSERT_EQ(save_game_single("H.sss"), 1) << last_report();
  prepare(save_path("H.sss"));
  Bytes body = read_bytes(demo_.path() / "XCHNG" / "game.sav");
  ASSERT_EQ(body.size(), body_.size());
  constexpr size_t kCommon = 131, kSnap = 14;
  // The first place's record copied to the first place past the kind's count.
  std::copy_n(body.begin() + ptrdiff_t(house_at + kCommon), kSnap,
              body.begin() + ptrdiff_t(house_at + kCommon + kSnap * size_t(count)));
  write_bytes(demo_.path() / "XCHNG" / "game.sav", body);
  KorModule_Done();
  started_ = false;
  error_report_trace_reset();
  testing::internal::CaptureStderr();
  EXPECT_EQ(start_saved(), 0);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_STREQ(error_report_trace().last_tag, "SAVER") << last_report();
  EXPECT_NE(said.find("occupant in place " + std::to_string(count)), std::string::npos) << said;
}

}  // namespace
