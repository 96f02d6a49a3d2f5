// Description collections: list files, description files with includes and comments,
// lookup, graphics walks and the type keywords of the five collections.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/module/memory.h"
#include "engine/files/tokenizer.h"
#include "world/descriptions/desc_collections.h"
#include "world/map/land_unit.h"
#include "world/players/support_groups.h"
#include "world/descriptions/unit_desc.h"
#include "tests/world/world_fixture.h"

namespace {

using world_fixture::DataTest;

// Runs the description loader, lookup and graphics walks against a recording collection, then
// checks the keywords of the module's real collections and the graphics of support groups and
// remains. A test writes a list file and its description files, calls mount() and loads; the
// loader asks the list for a description per line and feeds it key lines, and each call leaves its
// mark in keys or in this shared vector. Tests clear the vector before a step whose events they
// compare.
std::vector<std::string> g_events;   // what the recording descriptions were asked, in order

// Takes every key line except "bad", remembering "key value"; records finish and graphics.
class RecordingDesc : public DESC {
 public:
  explicit RecordingDesc(const char* name) : DESC(name) {}
  // Returning 0 refuses the line, which stops the load and gets the line reported. The key comes
  // from the lowered text and the value from the raw text, so capitals in a value are kept.
  int parse_line(LINE_TOKENIZER* t) override {
    if (!token_equals(t, 0, "bad")) return 0;
    keys.push_back(std::string(t->lower_text[0]) + " " + t->raw_text[1]);
    return 1;
  }
  // The names "nofinish" and "noload" refuse their step, so a list file alone decides where a walk
  // fails. The event is recorded before the answer, so the refused call shows up as well.
  int finish() override {
    g_events.push_back(std::string("finish ") + name);
    return strcmp(name, "nofinish") != 0;
  }
  int load_resources() override {
    g_events.push_back(std::string("load ") + name);
    return strcmp(name, "noload") != 0;
  }
  void free_resources() override { g_events.push_back(std::string("free ") + name); }
  std::vector<std::string> keys;
};

// A collection "units" whose keyword "tank" makes recording descriptions.
class RecordingList : public DESC_LIST {
 public:
  RecordingList() : DESC_LIST("units") {}
  // Frees what a failed or cut-short test left in the list. After an explicit
  // free_desc_collection() the list is empty and nothing remains to be done here.
  ~RecordingList() override { free_desc_collection(this); }
  // An unknown keyword gives null without a report, unlike the module's own lists, so the load
  // fails but the tests have no text to compare.
  DESC* create_desc(const char* keyword, const char* name) override {
    if (strcmp(keyword, "tank")) return nullptr;
    return desc_create<RecordingDesc>("rec %s", name);
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (DESC* d = first; d; d = d->next) out.push_back(d->name);
    return out;
  }
  // The lookup is quiet, so asking for an absent name adds no report that a later check would
  // count. The cast holds because create_desc() makes nothing but RecordingDesc.
  RecordingDesc* get(const char* name) {
    DESC* d = nullptr;
    return find_desc(this, name, &d, 0, 1) ? static_cast<RecordingDesc*>(d) : nullptr;
  }
};

class DescCollection : public DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    g_events.clear();
  }
  RecordingList list_;
};

TEST_F(DescCollection, TreeLoadsInReverseOrderWithIncludesCommentsAndCapitals) {
  // The list mixes a comment, a surplus word after a name, an empty line and capitals. "Tank KV1"
  // is lowered before use, so it makes a tank named kv1.
  write("units/units",
        "- the tanks\n"
        "tank t34 extra\n"
        "\n"
        "Tank KV1\n"
        "tank panther\n");
  // The include is read in place: shared 3 must land between speed 1 and after 2.
  write("units/t34", "- a comment\nspeed 1\n#units\\common\nafter 2\n");
  write("units/common", "-shared lines\nshared 3\n");
  // A missing include is passed over without a report, while a missing description file fails the
  // load.
  write("units/kv1", "#units\\missing\nkey 1\n");
  write("units/panther", "");
  mount();

  ASSERT_EQ(load_desc_collection(&list_), 1) << last_report();
  EXPECT_EQ(reports(), 0u) << last_report();
  // New descriptions go to the head of the list, hence the reversed names. Finishing is a separate
  // pass from that head after all files are read; done file by file, it would have started with
  // t34.
  EXPECT_EQ(list_.names(), (std::vector<std::string>{"panther", "kv1", "t34"}));
  EXPECT_EQ(g_events, (std::vector<std::string>{"finish panther", "finish kv1", "finish t34"}));
  ASSERT_NE(list_.get("t34"), nullptr);
  EXPECT_EQ(list_.get("t34")->keys, (std::vector<std::string>{"speed 1", "shared 3", "after 2"}));
  EXPECT_EQ(list_.get("kv1")->keys, (std::vector<std::string>{"key 1"}));
  EXPECT_EQ(list_.get("t34")->collection, &list_);

  // Graphics walk the collection in its order; freeing empties it.
  g_events.clear();
  EXPECT_EQ(load_collection_graphics(&list_), 1);
  free_collection_graphics(&list_);
  EXPECT_EQ(g_events, (std::vector<std::string>{"load panther", "load kv1", "load t34", "free panther", "free kv1",
                                                "free t34"}));
  free_desc_collection(&list_);
  EXPECT_EQ(list_.first, nullptr);
}

TEST_F(DescCollection, ListOfCommentsOnlyGivesAnEmptyCollection) {
  write("units/units", "- nothing here\n-\n");
  mount();
  EXPECT_EQ(load_desc_collection(&list_), 1);
  EXPECT_EQ(list_.first, nullptr);
  EXPECT_EQ(reports(), 0u);
}

TEST_F(DescCollection, LookupByExactName) {
  write("units/units", "tank t34\n");
  write("units/t34", "");
  mount();
  ASSERT_EQ(load_desc_collection(&list_), 1);
  DESC* t34 = list_.first;

  struct Case {
    const char* name;
    int allow_none, quiet;
    int answer;
    DESC* found;
    const char* report;   // null: none
  };
  const Case cases[] = {
      {"t34", 0, 0, 1, t34, nullptr},
      {"none", 1, 0, 1, nullptr, nullptr},
      {"none", 0, 0, 0, nullptr, "Unknown units desc none"},   // searched like any name
      {"T34", 0, 0, 0, nullptr, "Unknown units desc T34"},     // exact bytes
      {"is2", 0, 1, 0, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    error_report_trace_reset();
    // Starting from a wrong value proves that the lookup writes the result itself, including null
    // when the name is not found.
    DESC* result = t34 == c.found ? nullptr : t34;   // anything but the answer
    EXPECT_EQ(find_desc(&list_, c.name, &result, c.allow_none, c.quiet), c.answer) << c.name;
    EXPECT_EQ(result, c.found) << c.name;
    if (c.report) {
      EXPECT_EQ(last_tag(), "ZR_DESC");
      EXPECT_EQ(last_report(), c.report);
    } else {
      EXPECT_EQ(reports(), 0u) << c.name;
    }
  }
}

TEST_F(DescCollection, FailuresAreReportedAndKeepWhatWasMade) {
  struct Case {
    const char* test;
    const char* list;
    const char* tag;
    const char* report;
    std::vector<std::string> kept;   // the collection after the failed load
  };
  // A description joins the collection before its own file is read, so "broken" and "absent" are
  // kept although they fail. Reading stops there, so "never" is not made. With "nofinish" both
  // files are read first and the failure comes in the finishing pass.
  const Case cases[] = {
      {"refused key line", "tank good\ntank broken\ntank never\n", "ZR_DESC",
       "Error in units \"broken\" desc line: bad line\n", {"broken", "good"}},
      {"missing description file", "tank good\ntank absent\n", "ZRFILE", "File not found units\\absent\n",
       {"absent", "good"}},
      {"unknown keyword", "tank good\nplane p1\n", nullptr, nullptr, {"good"}},
      {"name of 16 characters", "tank sixteen_chars_xx\n", "ZR_DESC",
       "Invalid units desc name \"sixteen_chars_xx\" (1 to 15 characters)\n", {}},
      {"keyword without a name", "tank\n", "ZR_DESC", "Invalid units desc name \"\" (1 to 15 characters)\n", {}},
      {"finish refused", "tank nofinish\ntank good\n", nullptr, nullptr, {"good", "nofinish"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.test);
    write("units/units", c.list);
    write("units/good", "speed 1\n");
    write("units/broken", "speed 1\nbad line\nspeed 2\n");
    write("units/never", "");
    write("units/nofinish", "");
    mount();
    error_report_trace_reset();
    g_events.clear();
    EXPECT_EQ(load_desc_collection(&list_), 0);
    EXPECT_EQ(list_.names(), c.kept);
    if (c.tag) {
      EXPECT_EQ(last_tag(), c.tag);
      EXPECT_EQ(last_report(), c.report);
    }
    // The collection must be empty before the next case, or its kept names would include these.
    free_desc_collection(&list_);
  }
}

TEST_F(DescCollection, OverlongLinesAreInvalidLinesNotTwoLines) {
  // The tail of the long line would read as the key line "speed 9" if it were split.
  std::string filler(260, 'x');
  write("units/units", "tank t34\n");
  write("units/t34", "name " + filler + " speed 9\n");
  mount();
  EXPECT_EQ(load_desc_collection(&list_), 0);
  EXPECT_EQ(last_tag(), "ZR_DESC");
  // The line has 5 + 260 + 8 = 273 characters; the report shows the first 255, "name " and 250 of
  // the filler. RecordingDesc would accept a "name" key, so the empty keys below show that the cut
  // line was not taken either.
  EXPECT_EQ(last_report(), "Error in units \"t34\" desc line: name " + filler.substr(0, 250) + "\n");
  ASSERT_NE(list_.get("t34"), nullptr);
  EXPECT_TRUE(list_.get("t34")->keys.empty());
  free_desc_collection(&list_);

  write("units/units", "tank t34 " + filler + "\n");
  write("units/t34", "");
  mount();
  error_report_trace_reset();
  EXPECT_EQ(load_desc_collection(&list_), 0);
  EXPECT_EQ(last_tag(), "ZR_DESC");
  // Only the start is compared. In a list file the long line is refused before anything is made
  // from it, so the collection stays empty.
  EXPECT_EQ(last_report().rfind("Line too long in units\\units: ", 0), 0u) << last_report();
  EXPECT_EQ(list_.first, nullptr);
}

TEST_F(DescCollection, GraphicsWalkStopsAtTheFirstFailure) {
  write("units/units", "tank first\ntank noload\ntank last\n");
  for (const char* name : {"first", "noload", "last"}) write(std::string("units/") + name, "");
  mount();
  ASSERT_EQ(load_desc_collection(&list_), 1);
  g_events.clear();
  EXPECT_EQ(load_collection_graphics(&list_), 0);
  // The walk runs from the head, so "last" comes first and "first" is not reached. What was loaded
  // before the failure is not freed by the walk: no free event appears.
  EXPECT_EQ(g_events, (std::vector<std::string>{"load last", "load noload"}));
}

// The five collections of the module: what each keyword makes and how an unknown one is told.
TEST_F(DescCollection, ModuleCollectionsKnowTheirKeywords) {
  struct Case {
    KEYWORD_DESC_LIST* list;
    const char* keyword;
    const char* tag;   // allocation tag of the description "d1"
    const char* error_tag;
    const char* error_text;   // for the keyword "bogus"
  };
  const Case cases[] = {
      // All 18 unit keywords, in keyword order.
      {&g_units, "art", "uart d1", "ZR_UNITS_DESC", "Invalid UnitType bogus.\n"},
      {&g_units, "para", "upara d1", nullptr, nullptr},
      {&g_units, "tank", "utank d1", nullptr, nullptr},
      {&g_units, "tank2", "utank2 d1", nullptr, nullptr},
      {&g_units, "samo", "usamo d1", nullptr, nullptr},
      {&g_units, "mzenit", "mzenit d1", nullptr, nullptr},
      {&g_units, "atg", "uatg d1", nullptr, nullptr},
      {&g_units, "gaub", "ugaub d1", nullptr, nullptr},
      {&g_units, "szenit", "uzen d1", nullptr, nullptr},
      {&g_units, "guner", "usold d1", nullptr, nullptr},
      {&g_units, "furg", "ufurg d1", nullptr, nullptr},
      {&g_units, "gruz", "ugruz d1", nullptr, nullptr},
      {&g_units, "jeep", "ujeep d1", nullptr, nullptr},
      {&g_units, "apc", "uapc d1", nullptr, nullptr},
      {&g_units, "katya", "ukat d1", nullptr, nullptr},
      {&g_units, "machine", "umach d1", nullptr, nullptr},
      {&g_units, "crate", "ucrate d1", nullptr, nullptr},
      {&g_units, "house", "uhous d1", nullptr, nullptr},
      {&g_avia, "plane", "plane d1", "ZR_AVIA_DESC", "Invalid AviaType bogus.\n"},
      {&g_shots, "rocket", "srock d1", "DESC_SPECS", "Invalid ShotType bogus.\n"},
      {&g_explosions, "standart", "expl d1", "DESC_SPECS", "Invalid ExplosionType bogus.\n"},
      {&g_animat, "animat", "animat d1", "DESC_SPECS", "Invalid AnimatType bogus.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyword);
    // Made directly instead of by a load, so the test has to delete it itself. That happens before
    // the continue below, which skips the rows without an error text; one row per collection tries
    // the bogus keyword.
    DESC* d = c.list->create_desc(c.keyword, "d1");
    ASSERT_NE(d, nullptr);
    char tag[MEM_TAG_LENGTH + 1];
    mem_tag(d, tag);
    // The blank after the tag is compared too, so a longer name that merely begins with "d1" would
    // not match.
    EXPECT_EQ(std::string(tag).substr(0, strlen(c.tag) + 1), std::string(c.tag) + " ");
    EXPECT_STREQ(d->name, "d1");
    if (c.list == &g_units) {
      EXPECT_NE(dynamic_cast<UNIT_DESC*>(d), nullptr);
    }
    desc_delete(d);
    if (!c.error_tag) continue;
    error_report_trace_reset();
    EXPECT_EQ(c.list->create_desc("bogus", "d1"), nullptr);
    EXPECT_EQ(last_tag(), c.error_tag);
    EXPECT_EQ(last_report(), c.error_text);
  }
  // Ties the table to the collection: a unit keyword added there without a row here fails the
  // test.
  EXPECT_EQ(g_units.kind_count, 18u);
}

// A unit description that records its graphics calls and fails when told to.
class GraphicsDesc : public UNIT_DESC {
 public:
  GraphicsDesc(const char* name, int answer = 1) : UNIT_DESC(name), answer(answer) {}
  int load_graphics() override {
    g_events.push_back(std::string("graphics ") + name);
    return answer;
  }
  UNIT* make_unit() override { return nullptr; }
  int answer;
};

TEST_F(DescCollection, SupportGraphicsOfGroupsAndRemains) {
  // These live on the stack while the global tables point at them, so the entries are set back to
  // null at the end. Keep the checks in between as EXPECT: an ASSERT would return early and leave
  // dangling pointers for later tests.
  GraphicsDesc tank("tank"), crew("crew"), lost("lost"), wreck("wreck"), broken("broken", 0);
  SUPPORT_CONTAINED_ENTRY carried[2] = {{{}, &crew}, {{}, nullptr}};
  SUPPORT_CONTAINED_ENTRY orphan[1] = {{{}, &lost}};
  SUPPORT_UNIT_ENTRY units[3] = {
      {{}, &tank, 2, carried},
      {{}, nullptr, 1, orphan},   // passed over with what it carries
      {{}, &tank, 0, nullptr},
  };
  SUPPORT_GROUP group{nullptr, 3, units, 1};
  g_support_groups[5] = &group;
  g_remains[7].description = &wreck;
  EXPECT_EQ(load_support_graphics(), 1);
  // Groups come before remains, and a carried unit follows its carrier. The tank is asked twice
  // because two entries name it; the carried entry without a description is skipped, and "lost" is
  // missing because its carrier has none.
  EXPECT_EQ(g_events, (std::vector<std::string>{"graphics tank", "graphics crew", "graphics tank", "graphics wreck"}));

  g_events.clear();
  g_remains[3].description = &broken;
  EXPECT_EQ(load_support_graphics(), 0);
  // The refused call is the last event, so nothing is asked after the failure.
  EXPECT_EQ(g_events.back(), "graphics broken");
  g_support_groups[5] = nullptr;
  g_remains[3].description = nullptr;
  g_remains[7].description = nullptr;
}

}  // namespace
