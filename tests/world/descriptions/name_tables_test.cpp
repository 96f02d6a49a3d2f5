// Name lists, their lookups, misc\misc, ranks and the briefing file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/pictures/palette.h"

#include "world/descriptions/misc_desc.h"
#include "world/descriptions/name_tables.h"
#include "tests/world/world_fixture.h"
#include "engine/pictures/palette_test_seam.h"

namespace {

using world_fixture::DataTest;

// Each test writes a set of list files, loads them with load_name_tables and checks the global
// tables g_name_tables and g_misc_desc, directly or through the parse_ lookups. write_lists
// supplies a small valid text for every list a test does not care about, because one missing file
// fails the whole load. It also mounts the folder, so a test that adds or removes a file
// afterwards mounts again before loading. The rank test fills its thresholds by hand, and the
// briefing test reads from the working directory, so neither loads the lists.
class NameTables : public DataTest {
 protected:
  // Writes the five lists and misc\misc, each defaulting to a small valid file.
  void write_lists(const std::string& hits = "he 1 2 all 3\n", const std::string& targets = "tank\n",
                   const std::string& ground = "grass\n", const std::string& booms = "fire\n",
                   const std::string& selects = "small\n", const std::string& misc = "") {
    write("hitsnames", hits);
    write("targettypes", targets);
    write("groundtypes", ground);
    write("boomtypes", booms);
    write("selunittypes", selects);
    write("misc/misc", misc);
    mount();
  }
};

// Counts from 1, so numbered("t", 15) gives t1 to t15, one to a line.
std::string numbered(const char* prefix, int n) {
  std::string out;
  for (int i = 1; i <= n; ++i) out += prefix + std::to_string(i) + "\n";
  return out;
}

TEST_F(NameTables, GroundAndBoomTypesShareOneTable) {
  // Comment and empty lines take no index: grass, sand and water get 0 to 2, and the boom types go
  // on in the same table with fire at 3 and smoke at 4.
  write_lists("he 1 2\n", "tank\n", "- ground\nGrass\nsand\n\nwater\n", "fire\nsmoke\n");
  ASSERT_EQ(load_name_tables(), 1);
  EXPECT_EQ(g_name_tables.ground_type_count, 3);
  EXPECT_EQ(g_name_tables.boom_name_count, 5);
  struct Case {
    int (*lookup)(const char*);
    const char* name;
    int index;
    const char* report;   // null: none
  };
  // The answer to "none" depends on the lookup: -2 for explosion and select unit types, 100 for a
  // unit class, but an ordinary unknown name for a target type. The nation and unit class lookups
  // give -1 without a report.
  const Case cases[] = {
      {parse_explosion_type, "fire", 3, nullptr},
      {parse_explosion_type, "smoke", 4, nullptr},
      {parse_explosion_type, "sand", 1, nullptr},   // a ground type passes as an explosion type
      {parse_explosion_type, "none", -2, nullptr},
      {parse_explosion_type, "ash", -1, "Invalid ExplosionType ash.\n"},
      {parse_ground_type, "grass", 0, nullptr},
      {parse_ground_type, "fire", -1, "Invalid GroundType fire.\n"},
      {parse_hit_type, "he", 0, nullptr},
      {parse_hit_type, "ap", -1, "Invalid HitID ap.\n"},
      {parse_target_type, "tank", 0, nullptr},
      {parse_target_type, "none", -1, "Invalid TargetType none.\n"},
      {parse_select_unit_type, "small", 0, nullptr},
      {parse_select_unit_type, "none", -2, nullptr},
      {parse_select_unit_type, "big", -1, "Invalid SelectUnitType big.\n"},
      {parse_track_type, "whell", 1, nullptr},
      {parse_track_type, "wheel", -1, "Invalid TrackType wheel.\n"},
      {parse_flist_id, "fl_max", 5, nullptr},
      {parse_flist_id, "fl_shadow", 1, nullptr},
      {parse_flist_id, "fl_top", -1, "Invalid FList ID fl_top.\n"},
      {parse_nation, "allied", 2, nullptr},
      {parse_nation, "french", -1, nullptr},
      {parse_unit_class, "none", 100, nullptr},
      {parse_unit_class, "car", 4, nullptr},
      {parse_unit_class, "ship", -1, nullptr},
  };
  for (const Case& c : cases) {
    // Forgets the reports of the case before, so that a silent lookup is not blamed for them.
    error_report_trace_reset();
    EXPECT_EQ(c.lookup(c.name), c.index) << c.name;
    if (c.report) {
      EXPECT_EQ(last_tag(), "ZR_DESC_MISC");
      EXPECT_EQ(last_report(), c.report);
    } else {
      EXPECT_EQ(reports(), 0u) << c.name;
    }
  }
}

TEST_F(NameTables, HitTypesReadModesAndStopAtSixteen) {
  // Five named lines and h1 to h11 fill the sixteen places; h12 and the last line find no room.
  // The comment line at the top does not count.
  write_lists("- name range step mode value\n"
              "he 10 2 one2x 7\n"
              "ap 5 1\n"
              "flak 3 1 airr 9\n"
              "AIR 8 4 air 1\n"
              "a_very_long_hit_type_name 1 1 one 1\n" +
              numbered("h", 12) + "seventeenth 1 1 one 1\n");
  ASSERT_EQ(load_name_tables(), 1);
  const NAME_TABLES& t = g_name_tables;
  ASSERT_EQ(t.hit_type_count, 16);
  EXPECT_STREQ(t.hit_types[0].name, "he");
  EXPECT_EQ(t.hit_types[0].range, 10);
  EXPECT_EQ(t.hit_types[0].falloff_step, 2);
  EXPECT_EQ(t.hit_types[0].mode, HIT_MODE_ONE2X);
  EXPECT_EQ(t.hit_types[0].value, 7);
  EXPECT_EQ(t.hit_types[1].mode, HIT_MODE_ALL);   // no mode word
  EXPECT_EQ(t.hit_types[2].mode, HIT_MODE_ALL);   // misspelt
  EXPECT_STREQ(t.hit_types[3].name, "air");
  EXPECT_EQ(t.hit_types[3].mode, HIT_MODE_AIR);
  EXPECT_STREQ(t.hit_types[4].name, "a_very_long_hit");   // cut to its field
  // A line past the end of the table is left out without failing the load, so its name is simply
  // unknown to the lookup.
  EXPECT_EQ(parse_hit_type("seventeenth"), -1);
}

TEST_F(NameTables, PlainListsTakeWholeLinesUpToTheirSize) {
  // The target list has 17 lines: "Heavy Tank" takes index 0, t1 to t15 take 1 to 15, and t16 is
  // left over. The ground list is one line too long as well, which leaves 64 - 16 = 48 places for
  // the 60 boom types.
  write_lists("he\n", "Heavy Tank\n" + numbered("t", 15) + "t16\n", numbered("g", 17), numbered("b", 60),
              "a name that is longer than fifteen\n");
  ASSERT_EQ(load_name_tables(), 1);
  const NAME_TABLES& t = g_name_tables;
  EXPECT_EQ(t.target_type_count, 16);
  EXPECT_STREQ(t.target_types[0], "heavy tank");   // no single token matches it
  EXPECT_EQ(parse_target_type("t15"), 15);
  EXPECT_EQ(parse_target_type("t16"), -1);         // the 17th line is not read
  EXPECT_EQ(t.ground_type_count, 16);
  EXPECT_EQ(t.boom_name_count, 64);                // 16 ground types and 48 boom types
  // b1 follows the 16 ground types at index 16, so b48 is at 16 + 47 = 63, the last place.
  EXPECT_EQ(parse_explosion_type("b48"), 63);
  EXPECT_EQ(parse_explosion_type("b49"), -1);
  // Cut to 15 characters, which here leaves a space at the end.
  EXPECT_STREQ(t.select_unit_types[0], "a name that is ");
}

TEST_F(NameTables, ListsAreClearedAtEachLoad) {
  write_lists("he\nap\n");
  ASSERT_EQ(load_name_tables(), 1);
  // If the second load added to the first, "ap" would still be found at index 1 and the count
  // would be 3.
  write_lists("ap\n");
  ASSERT_EQ(load_name_tables(), 1);
  EXPECT_EQ(g_name_tables.hit_type_count, 1);
  EXPECT_EQ(parse_hit_type("ap"), 0);
}

TEST_F(NameTables, OverlongLineIsReportedAndSkipped) {
  write_lists("he\n", "first\n" + std::string(300, 'x') + "\nsecond\n");
  ASSERT_EQ(load_name_tables(), 1);
  EXPECT_EQ(last_tag(), "ZR_DESC_MISC");
  // rfind with position 0 can match only at the start, so this compares the beginning of the
  // report and leaves the rest open.
  EXPECT_EQ(last_report().rfind("Line too long in targettypes: ", 0), 0u) << last_report();
  // The overlong line takes no index: "second" follows "first" directly at 1, and the load still
  // answers 1.
  EXPECT_EQ(g_name_tables.target_type_count, 2);
  EXPECT_EQ(parse_target_type("second"), 1);
}

TEST_F(NameTables, MissingListFailsAtOnce) {
  for (const char* missing : {"hitsnames", "groundtypes", "selunittypes", "misc/misc"}) {
    SCOPED_TRACE(missing);
    write_lists();
    std::filesystem::remove(data_.path() / missing);
    // write_lists has already mounted the complete folder, so it is mounted again without the
    // file.
    mount();
    error_report_trace_reset();
    EXPECT_EQ(load_name_tables(), 0);
    EXPECT_EQ(last_tag(), "ZRFILE");
    std::string vfs_name = missing;
    // The file is removed by its path with '/', but the report names it with '\', as in misc\misc.
    for (char& c : vfs_name) c = c == '/' ? '\\' : c;
    EXPECT_EQ(last_report(), "File not found " + vfs_name + "\n");
  }
}

TEST_F(NameTables, MiscKeysDefaultsAndRefusedLines) {
  // Good and refused lines are mixed on purpose: a refused line must neither stop the reading nor
  // disturb the lines after it, even across the included file.
  write_lists("he\n", "tank\n", "grass\n", "fire\n", "small\n",
              "- constants\n"
              "ai_soldwaitgoin 10 25\n"
              "ai_katyaminfireunits 7\n"
              "winscore 500\n"
              "unknown_key 1\n"
              "hell_maxgointime 99\n"
              "#misc\\shared\n"
              "starscore 0 50\n"
              "starscore 11 50\n"
              "starscore 3\n"
              "soldclr german 10 20 30\n"
              "soldclr 15 1 2 3\n"
              "soldclr 2 4 5 6\n"
              "soldclr 16 4 5 6\n"
              "soldclr woodland 4 5 6\n"
              "ai_tankwaitrndmove 7\n");
  write("misc/shared", "starscore 2 200\nloosescore -5\n");
  // write_lists mounted before the included file was there, so the folder is mounted once more.
  mount();
  ASSERT_EQ(load_name_tables(), 1);
  const MISC_DESC& m = g_misc_desc;
  EXPECT_EQ(m.ai_soldwaitgoin.minimum, 10);
  // The file gives a minimum and a maximum, but the maximum is kept as a distance: 25 - 10 = 15.
  EXPECT_EQ(m.ai_soldwaitgoin.spread, 15);
  EXPECT_EQ(m.ai_katyaminfireunits, 7);
  EXPECT_EQ(m.winscore, 500);
  EXPECT_EQ(m.loosescore, -5);
  // Ranks count from 1 in the file and from 0 in the array, so "starscore 2" lands in [1], while 0
  // and 11 fall outside the ten ranks.
  EXPECT_EQ(m.starscore[1], 200);
  for (int i : {0, 2, 9}) EXPECT_EQ(m.starscore[i], 0) << i;
  EXPECT_EQ(m.soldclr[1].g, 20);
  EXPECT_EQ(m.soldclr[15].b, 3);
  EXPECT_EQ(m.soldclr[2].r, -1);   // a number below 3 names no table
  EXPECT_EQ(m.soldclr[0].r, -1);
  // Untouched defaults and the fixed values.
  EXPECT_EQ(m.ai_tankwaitrndmove.minimum, 160);
  // The line with a single number must leave both halves of the default pair alone.
  EXPECT_EQ(m.ai_tankwaitrndmove.spread, 200);
  EXPECT_EQ(m.ai_domwaitunload, 10);
  EXPECT_EQ(m.van_waits[2].spread, 250);
  EXPECT_EQ(m.gun_value, 25);
  // One report for each line that was not taken, the last naming its key.
  EXPECT_EQ(reports(), 8u);
  EXPECT_EQ(last_tag(), "ZR_DESC_MISC");
  EXPECT_EQ(last_report(), "Error in \"desc\\misc\\misc\" key: ai_tankwaitrndmove\n");
}

// The misc reader's soldier tints reach the palette registry: the next reload tints
// the blocks of a kind-2 table that a soldclr line names, and copies the others.
TEST_F(NameTables, SoldierTintsTintTheKind2TablesAtTheNextReload) {
  auto rgb565 = [](int r, int g, int b) { return uint16_t(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3)); };
  // 192 is a multiple of 8, so it goes through the 5 and 6 bit fields without loss and the
  // comparisons below can be exact.
  const uint16_t grey = rgb565(192, 192, 192);
  std::string colours;
  // Each colour is stored low byte first, which makes a file of 256 two-byte entries.
  for (int i = 0; i < 256; ++i) colours += {char(grey & 0xFF), char(grey >> 8)};
  write("tint.pl", colours);
  // A tint of 250 leaves a channel as it is and 500 doubles it: 192 becomes 384 in table 5 and is
  // clamped to 255.
  write_lists("he 1 2\n", "tank\n", "grass\n", "fire\n", "small\n",
              "soldclr german 250 0 0\nsoldclr 5 500 250 250\n");
  pal_test_reset();
  // Sixteen blocks of 512 entries, one for each soldclr table, so k * 512 is the first colour of
  // block k.
  std::vector<uint16_t> table(8192);
  ASSERT_EQ(pal_register(PAL_KIND_TINTED, "tint.pl", table.data()), 1);
  ASSERT_EQ(load_name_tables(), 1) << last_report();
  ASSERT_EQ(pal_reload_all(PAL_RELOAD_ALL), 1) << last_report();
  // Without a renderer the colours stay RGB565.
  EXPECT_EQ(table[1 * 512], rgb565(192, 0, 0)) << "german: red kept, green and blue gone";
  EXPECT_EQ(table[5 * 512], rgb565(255, 192, 192)) << "table 5: red doubled and clamped";
  for (int k : {0, 2, 3, 15}) EXPECT_EQ(table[k * 512], grey) << "block " << k << " has no tint";
  // A reread without the lines takes the tints away again.
  write("misc/misc", "");
  // Loading puts the tints back to none before it reads, and the reload then starts again from the
  // colours in the file, not from the tinted ones.
  ASSERT_EQ(load_name_tables(), 1);
  ASSERT_EQ(pal_reload_all(PAL_RELOAD_ALL), 1);
  EXPECT_EQ(table[1 * 512], grey);
  // The registry writes into this local vector at each reload, so it has to forget the table
  // before the vector goes away.
  pal_test_reset();
  EXPECT_EQ(reports(), 0u) << last_report();
}

TEST_F(NameTables, RanksFromThresholds) {
  // The thresholds are 100, 200 and so on up to 1000, and the rank is the number of thresholds
  // reached: 250 passes two, and 100 itself counts as reached.
  for (int n = 0; n < RANKS; ++n) g_misc_desc.starscore[n] = 100 * (n + 1);
  struct Case {
    int32_t score;
    int rank;
  };
  for (Case c : {Case{250, 2}, Case{99, 0}, Case{100, 1}, Case{1000, 10}, Case{5000, 10}, Case{-1, 0}})
    EXPECT_EQ(rank_for_score(c.score), c.rank) << c.score;
  // With every threshold at 0 a score of 0 reaches all ten at once, while -1 reaches none.
  for (int32_t& threshold : g_misc_desc.starscore) threshold = 0;
  EXPECT_EQ(rank_for_score(0), 10);
  EXPECT_EQ(rank_for_score(-1), 0);
}

TEST_F(NameTables, BriefingFileIsOptional) {
  std::filesystem::path saved = std::filesystem::current_path();
  // The briefing is looked up relative to the working directory and not in the mounted data, so
  // the test moves into its data folder. The first call finds no file there and still answers 1.
  std::filesystem::current_path(data_.path());
  EXPECT_EQ(read_mission_desc(), 1);
  write("XCHNG/TOGAME/mis_desc", "Briefing\nsecond line\n" + std::string(600, 'x') + "\n");
  EXPECT_EQ(read_mission_desc(), 1);
  // The working directory belongs to the whole process, so it is put back for the tests that
  // follow.
  std::filesystem::current_path(saved);
  EXPECT_EQ(reports(), 0u);
}

}  // namespace
