// The interface descriptions: misc\interface lines as a table, misc\mouse files, and
// the checked loader of interface packs.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/files/tokenizer.h"
#include "interface/cursor/cursor.h"
#include "interface/resources/interface_pack.h"
#include "tests/interface/toolkit_fixture.h"

namespace {

// Each test starts with an animation collection holding only cur_x and cur_y, so description lines
// can name a known animation or an unknown one such as nosuch. Two ways lead into the code under
// test: line() tokenizes one line and passes it on with no file involved, and mouse_file() goes
// through the mounted folder and the whole loader.
class InterfaceDesc : public toolkit_fixture::Toolkit {
 protected:
  void SetUp() override {
    Toolkit::SetUp();
    data_.write("animat/animat", "animat cur_x\nanimat cur_y\n");
    data_.write("animat/cur_x", "curx0 1 1.0\n");
    data_.write("animat/cur_y", "cury0 1 1.0\n");
    // The base SetUp mounted the folder before these three files were written, so without this
    // remount the collection load would not find them.
    remount();
    ASSERT_EQ(load_desc_collection(&g_animat), 1) << error_report_trace().last_text;
    error_report_trace_reset();
  }
  int line(const char* text) {
    LINE_TOKENIZER tokens;
    tokenizer_init(&tokens);
    tokenize_line(&tokens, text);
    return interface_desc_line(&tokens, text);
  }
  // Returns the loader's own result. The trace is cleared just before the load, so a report read
  // afterwards belongs to this text and not to an earlier one.
  int mouse_file(const std::string& text) {
    data_.write("misc/mouse", text);
    remount();
    error_report_trace_reset();
    return load_mouse_desc();
  }
};

// The rows run in order over the same globals. The row "underattackinterval 7" is followed by one
// without a number, which is refused, so the 7 checked after the loop also shows that a refused
// line leaves the interval alone.
TEST_F(InterfaceDesc, LinesAsATable) {
  const struct {
    const char* line;
    int result;
    const char* tag;   // of the report, "" none
  } cases[] = {
      {"clicksound click 0.5", 1, ""},
      {"clicksound", 0, "I_GRAPH"},
      {"sayunderattack russian none", 1, ""},
      {"sayunderattack nowhere none", 1, ""},   // an unknown nation counts as the first
      {"sayunderattack russian", 0, "I_GRAPH"},
      {"sayplanes_sel german 3 none", 1, ""},
      {"sayplanes_go allied 0 none", 1, ""},
      {"sayplanes_sel german 4 none", 0, "I_GRAPH"},
      {"sayplanes_go german -1 none", 0, "I_GRAPH"},
      {"sayplanes_go german 2", 0, "I_GRAPH"},
      {"snd_checkgamesound none", 1, ""},
      {"snd_menuclose", 0, "I_GRAPH"},
      {"miniani cur_x", 1, ""},
      {"miniani nosuch", 0, "ZR_DESC"},
      {"mapacklevel", 0, "I_GRAPH"},
      {"underattackinterval 7", 1, ""},
      {"underattackinterval", 0, "I_GRAPH"},
      {"mapack fl_tank", 1, ""},
      {"mapack fl_lay nosuch", 0, "ZR_DESC_MISC"},
      {"Field", 0, "I_GRAPH"},
      {"nonsense words here", 0, "I_GRAPH"},
  };
  for (const auto& c : cases) {
    // Without this reset an accepted row would still show the tag of the refused row before it,
    // and the comparison with "" would fail.
    error_report_trace_reset();
    EXPECT_EQ(line(c.line), c.result) << c.line;
    EXPECT_STREQ(error_report_trace().last_tag, c.tag) << c.line;
  }
  EXPECT_EQ(g_under_attack_interval, 7);
  // The line is read again because the table's last miniani row names an unknown animation, and
  // the table says nothing about what that leaves in g_miniani.
  ASSERT_EQ(line("miniani cur_x"), 1);
  EXPECT_EQ(g_miniani, g_animat.first->next);   // cur_x, read first, lies second
}

TEST_F(InterfaceDesc, MapackGivesEachSlotItsArgumentAndRepeatsTheLast) {
  ASSERT_EQ(line("mapack fl_tank"), 1);
  for (int k = 0; k < INTERFACE_MAPACK; ++k) EXPECT_EQ(g_mapack[k], 2) << k;
  // Three arguments give slots 0, 1 and 2 the values 0, 1 and 5, and the 5 runs on to the last
  // slot. Since the line before left 2 everywhere, this also proves that old values are
  // overwritten.
  ASSERT_EQ(line("mapack fl_lay fl_shadow fl_smoke"), 1);
  EXPECT_EQ(g_mapack[0], 0);
  EXPECT_EQ(g_mapack[1], 1);
  for (int k = 2; k < INTERFACE_MAPACK; ++k) EXPECT_EQ(g_mapack[k], 5) << k;
}

TEST_F(InterfaceDesc, MouseLinesBindKindsByTheirExactNames) {
  // An empty file is a valid description that binds nothing, unlike a missing file, which fails at
  // the end of this test.
  EXPECT_EQ(mouse_file(""), 1);
  EXPECT_EQ(mouse_file("- nothing but a comment\n"), 1);
  EXPECT_EQ(mouse_file("mouse interface cur_x\nmouse scroll cur_y\nmouse giveunits cur_y\n"), 1);
  EXPECT_EQ(g_cursor.animations[CURSOR_INTERFACE]->name, std::string("cur_x"));
  EXPECT_EQ(g_cursor.animations[CURSOR_SCROLL]->name, std::string("cur_y"));
  EXPECT_EQ(g_cursor.animations[CURSOR_GIVEUNITS]->name, std::string("cur_y"));
  const struct {
    const char* text;
    const char* message;
  } refused[] = {
      {"mouse Field cur_x\n", "invalid mousecur Field"},
      {"mouse nokind cur_x\n", "invalid mousecur nokind"},
      {"mice field cur_x\n", "Invalid mosue desc line\nmice field cur_x\n"},
      {"mouse field\n", "Invalid mosue desc line\nmouse field\n"},
      {"mouse field nosuch\n", ""},
  };
  for (const auto& c : refused) {
    EXPECT_EQ(mouse_file(c.text), 0) << c.text;
    // An empty message means that only the result is checked; the row with the unknown animation
    // pins neither tag nor text.
    if (c.message[0]) {
      EXPECT_STREQ(error_report_trace().last_tag, "I_MOUSE") << c.text;
      EXPECT_STREQ(error_report_trace().last_text, c.message) << c.text;
    }
  }
  data_.write("misc/mouse", "");
  // The reset unmounts the folder and no mount follows, so the load fails although misc/mouse
  // exists on disk.
  vfs_reset();
  EXPECT_EQ(load_mouse_desc(), 0);   // nothing mounted: the file is missing
}

TEST_F(InterfaceDesc, PacksRefuseAbsentAndMisshapenRecords) {
  std::vector<std::vector<uint8_t>> records = interface_fixture::interface_records();
  records.resize(20);            // 20 lies past the file
  // A rectangle takes 16 bytes, four 32-bit numbers, so these 32 bytes are the two entries counted
  // at the end of the test. Record 6 with its 20 bytes is one rectangle and a quarter.
  records[0].resize(2 * 16);     // two rectangles
  records[1].clear();            // empty
  records[3] = std::vector<uint8_t>(100, 0);     // no picture: five rows, the first past the data
  records[3][6] = 5;
  records[3][9] = records[3][10] = 0xFF;
  // A palette needs 256 two-byte colours, 512 bytes. A record of 510 bytes would be padded to 512
  // and pass, so the short one is 500; the 600 of record 5 shows that extra bytes are accepted.
  records[4] = std::vector<uint8_t>(500, 0);     // a palette too short (the writer pads to 4 bytes)
  records[5] = std::vector<uint8_t>(600, 0);     // a palette
  records[6] = std::vector<uint8_t>(20, 0);      // not whole rectangles
  data_.write("test.dat", interface_fixture::rs2(records));
  remount();
  const struct {
    PACK_USE use;
    int result;
  } cases[] = {
      {{0, PACK_RECT_TABLE}, 1}, {{12, PACK_FONT}, 1},     {{15, PACK_PICTURE}, 1}, {{5, PACK_PALETTE}, 1},
      {{3, PACK_PICTURE}, 0},    {{15, PACK_FONT}, 0},     {{4, PACK_PALETTE}, 0},  {{6, PACK_RECT_TABLE}, 0},
      {{20, PACK_PICTURE}, 0},   {{1, PACK_PICTURE}, 0},   // past the file; empty
  };
  for (const auto& c : cases) {
    INTERFACE_PACK pack{};
    error_report_trace_reset();
    // Each record is loaded alone into a new pack. The good rows succeed although the same file
    // holds damaged records, so only the records named in the uses are checked.
    EXPECT_EQ(interface_pack_load(&pack, "test.dat", &c.use, 1), c.result) << c.use.record;
    EXPECT_EQ(error_report_trace().count, c.result ? 0u : 1u) << c.use.record;
    if (!c.result) {
      EXPECT_STREQ(error_report_trace().last_tag, "I_GRAPH");
      EXPECT_EQ(pack.block, nullptr);
    }
    // This runs after refused loads too, so freeing must accept a pack whose block is null.
    interface_pack_free(&pack);
  }
  INTERFACE_PACK pack{};
  const PACK_USE uses[] = {{0, PACK_RECT_TABLE}, {15, PACK_PICTURE}};
  ASSERT_EQ(interface_pack_load(&pack, "test.dat", uses, 2), 1);
  uint32_t entries = 0;
  const int32_t* table = pack_rect_table(&pack, 0, &entries);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(entries, 2u);
  EXPECT_EQ(table[2], 159);
  EXPECT_EQ(pack_picture(&pack, 16), nullptr);   // not named: not handed out
  // Record 15 was loaded as a picture, and a request for it as a font gets null: the kind named at
  // the load counts, not just the record number.
  EXPECT_EQ(pack_font(&pack, 15), nullptr);
  interface_pack_free(&pack);
}

TEST_F(InterfaceDesc, TheInterfaceLoadNeedsItsPackAndItsFile) {
  data_.write("misc/interface", "- the sounds\nclicksound none\nunderattackinterval 3\n");
  remount();
  EXPECT_EQ(load_interface_desc(), 1) << error_report_trace().last_text;
  EXPECT_EQ(g_under_attack_interval, 3);
  EXPECT_NE(interface_font(INTR_CLOCK_FONT), nullptr);
  const std::vector<std::vector<uint8_t>> records = interface_fixture::interface_records();
  // A missing or misshapen picture of the bottom panel, or a rectangle table too short for
  // its controls, fails the load.
  const std::function<void(std::vector<std::vector<uint8_t>>&)> damages[] = {
      [](auto& r) { r[17].clear(); }, [](auto& r) { r[84].clear(); }, [](auto& r) { r[1] = std::vector<uint8_t>(8, 1); },
      [](auto& r) { r[3].clear(); },  [](auto& r) { r[0].resize(40 * 16); }};
  for (const auto& damage : damages) {
    // Each damage works on a new copy, so exactly one fault is present per load.
    std::vector<std::vector<uint8_t>> damaged = records;
    damage(damaged);
    data_.write("intrpic.dat", interface_fixture::rs2(damaged));
    remount();
    error_report_trace_reset();
    EXPECT_EQ(load_interface_desc(), 0);
    EXPECT_STREQ(error_report_trace().last_tag, "I_GRAPH");
    // The font was there after the first, successful load. Null here means that a failed load also
    // takes away what an earlier one had provided.
    EXPECT_EQ(interface_font(INTR_CLOCK_FONT), nullptr);
  }
  // A short interface palette is refused at the load, not at the later reload.
  data_.write("intrpic.dat", interface_fixture::rs2(interface_fixture::interface_records()));
  // 510 bytes are 255 two-byte colours, one short. The whole pack was written back first,
  // otherwise the load would already fail on the last damaged record and give a different text.
  data_.write("intr.pl", std::string(510, '\0'));
  remount();
  error_report_trace_reset();
  EXPECT_EQ(load_interface_desc(), 0);
  EXPECT_STREQ(error_report_trace().last_text, "intr.pl holds fewer than 256 colours\n");
}

}  // namespace
