// The palette registry: each kind's adjustment for brightness and map set, the faded and
// tinted halves, record sources, registration before and after the first reload, and masks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/files/data_paths.h"
#include "engine/pictures/palette.h"
#include "tests/engine/file_fixture.h"
#include "renderer/draw_interface.h"
#include "engine/pictures/palette_test_seam.h"


namespace {

using namespace file_fixture;

// Packs 8-bit channels into 5-6-5 by dropping the low bits, so nearby values compare equal: a red
// of 230 is stored as 224. Expected colours go through here too, which gives both sides of a
// comparison the same truncation.
uint16_t pack(int r, int g, int b) { return uint16_t(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3)); }

// The fake display format: every colour but the key is inverted, so a test sees which
// words were converted.
uint16_t converted(uint16_t c) { return c == COLOUR_KEY ? c : uint16_t(~c); }

// Counts the words handed to the keyed conversion, so a test can tell that a whole table was
// converted exactly once. It only grows; a test that reads it must zero it first.
int g_keyed_words = 0;
void fake_keyed(const uint16_t* source, uint16_t* destination, int count) {
  for (int i = 0; i < count; ++i) destination[i] = converted(source[i]);
  g_keyed_words += count;
}
// A 4-byte entry holds its colour in the low half. The high half passes through unchanged, and
// unlike the keyed conversion no colour is exempt.
void fake_strided(const uint32_t* source, uint32_t* destination, int count) {
  for (int i = 0; i < count; ++i) destination[i] = (source[i] & 0xFFFF0000u) | uint16_t(~source[i]);
}

// Low byte first, the byte order of every number in the files built here.
void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// A colour file of n colours, all `fill` but those given.
std::vector<uint8_t> colour_file(int n, uint16_t fill, const std::vector<std::pair<int, uint16_t>>& set = {}) {
  // The overrides are applied after the fill, so they win over it, and a later override of the
  // same index wins over an earlier one.
  std::vector<uint16_t> colours(size_t(n), fill);
  for (auto [i, c] : set) colours[size_t(i)] = c;
  std::vector<uint8_t> out;
  for (uint16_t c : colours) put16(out, c);
  return out;
}

// Layout: the record count, one offset per record plus a closing one, then the data. Offsets count
// from the start of the file. Records of 512, 6 and 0 bytes get a header of 4 + 4 * 4 = 20 bytes
// and the offsets 20, 532, 538 and 538.
std::vector<uint8_t> rs2_file(const std::vector<std::vector<uint8_t>>& records) {
  std::vector<uint8_t> out;
  put32(out, uint32_t(records.size()));
  uint32_t at = 4 + (uint32_t(records.size()) + 1) * 4;
  for (const auto& r : records) {
    put32(out, at);
    at += uint32_t(r.size());
  }
  // The closing offset is where the data ends, so the last record's length can also be read as the
  // difference of two neighbouring offsets.
  put32(out, at);
  for (const auto& r : records) out.insert(out.end(), r.begin(), r.end());
  return out;
}

// The registry, the draw interface, the map set, the brightness factors and the tints are all
// global. Each test therefore starts from neutral values, with the fake display conversions in
// place of the renderer's.
class Palettes : public FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    pal_test_reset();
    saved_draw_ = g_draw_interface;
    draw_.op.convert_pixels_keyed = fake_keyed;
    draw_.op.convert_pixels_strided = fake_strided;
    g_draw_interface = &draw_;
    g_keyed_words = 0;
    g_map_set = 0;
    pal_set_game_brightness(1.0f);
    pal_set_interface_brightness(1.0f);
    // A negative tint marks a block as untinted; tests overwrite only the records they need.
    for (auto& t : g_pal_tints) t[0] = t[1] = t[2] = -1;
  }
  void TearDown() override {
    // Registry entries keep the addresses of tables that were local to the test body and are gone
    // by now, so the entries must not outlive the test.
    pal_test_reset();
    g_draw_interface = saved_draw_;
    g_map_set = 0;
    FileTest::TearDown();
  }
  // Files written into the directory after mounting are also seen by later reloads, which the
  // reload tests rely on.
  void mount(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files) {
    for (const auto& [name, data] : files) temp_.write(name, data);
    ASSERT_EQ(vfs_mount_dir(temp_.dir().c_str()), 1);
  }
  // Registers, activates and loads one table of a kind from a file.
  void load(uint32_t kind, const char* file, void* table) {
    // On a registry that is not yet active this only records the entry, and the reload below does
    // the one and only load. On an active one the table would be loaded twice.
    ASSERT_EQ(pal_register(kind, file, table), 1);
    ASSERT_EQ(pal_reload_all(PAL_RELOAD_ALL), 1);
  }

  DRAW_INTERFACE* saved_draw_ = nullptr;
  static inline DRAW_INTERFACE draw_{};
  ModuleEnvironment environment_;
};

TEST_F(Palettes, EachKindAdjustsForBrightnessAndMapSet) {
  const uint16_t grey = pack(192, 192, 192);
  const uint16_t dark_grey = pack(96, 96, 96);
  const uint16_t red = pack(200, 0, 0);
  const uint16_t warm = pack(200, 100, 40);
  const struct {
    uint32_t kind;
    uint32_t map_set;
    float factor;
    // The expected colour is given before display conversion; the checks below apply that
    // themselves.
    uint16_t colour, expected;
  } cases[] = {
      {PAL_KIND_GAME, 0, 1.0f, grey, grey},
      {PAL_KIND_GAME, 1, 1.0f, grey, pack(230, 230, 230)},        // 1.2 x the factor
      {PAL_KIND_GAME, 0, 0.5f, warm, pack(100, 50, 20)},
      {PAL_KIND_GAME, 0, 2.0f, warm, pack(255, 200, 80)},         // clamped at 255
      {PAL_KIND_GAME, 0, 0.5f, COLOUR_KEY, COLOUR_KEY},
      {PAL_KIND_TERRAIN, 1, 1.0f, grey, pack(134, 134, 134)},     // a bright grey: 0.7 x
      {PAL_KIND_TERRAIN, 1, 1.0f, dark_grey, dark_grey},          // not bright
      {PAL_KIND_TERRAIN, 1, 1.0f, red, red},                      // not grey
      {PAL_KIND_TERRAIN, 0, 0.5f, grey, pack(96, 96, 96)},
      {PAL_KIND_TERRAIN_BIG, 1, 0.5f, grey, pack(67, 67, 67)},
      {PAL_KIND_PLAIN, 1, 0.5f, grey, grey},
      {PAL_KIND_INTERFACE, 1, 0.5f, grey, grey},                  // adjusted where the interface builds colours
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " map set " << c.map_set << " factor " << c.factor);
    // The big terrain kind holds 16384 colours, the other kinds tried here 256. The test colour
    // sits at entry 7 and at the last entry, so a load that stops early shows.
    const int count = c.kind == PAL_KIND_TERRAIN_BIG ? 16384 : 256;
    temp_.write("table.pl", colour_file(count, 0, {{7, c.colour}, {count - 1, c.colour}}));
    vfs_reset();
    ASSERT_EQ(vfs_mount_dir(temp_.dir().c_str()), 1);
    // Makes the registry inactive again. Otherwise registering would already load the table and
    // the word count below would come out doubled.
    pal_test_reset();
    // Map set and brightness must be in place before the load, because the adjustment is worked
    // into the table while it is read.
    g_map_set = c.map_set;
    pal_set_game_brightness(c.factor);
    std::vector<uint16_t> table(size_t(count), 0x1234);
    g_keyed_words = 0;
    load(c.kind, "table.pl", table.data());
    EXPECT_EQ(table[7], converted(c.expected));
    EXPECT_EQ(table[size_t(count) - 1], converted(c.expected));
    EXPECT_EQ(g_keyed_words, count);
  }
}

// An entry is a colour word, a level byte and a spare byte. Level 200 caps white at 255 - 200 = 55
// per channel, while level 0 leaves it at 255. Level and spare stay in the high half, giving
// 0x5AC8 for entry 3.
TEST_F(Palettes, LevelledEntriesAreCappedBelowTheirLevel) {
  std::vector<uint8_t> file;
  for (int i = 0; i < 256; ++i) {
    put16(file, 0xFFFF);
    file.push_back(i == 3 ? 200 : 0);   // level byte
    file.push_back(0x5A);               // spare byte, kept
  }
  mount({{"level.pl", file}});
  std::vector<uint32_t> table(256);
  load(PAL_KIND_LEVELLED, "level.pl", table.data());
  EXPECT_EQ(table[3], 0x5AC80000u | uint16_t(~pack(55, 55, 55))) << "no channel above 255 - 200";
  EXPECT_EQ(table[4], 0x5A000000u | uint16_t(~pack(255, 255, 255)));

  std::vector<uint32_t> plain(256);
  // Half brightness would darken white if this kind were adjusted. The registry is active since
  // the load above, so registering alone fills the table.
  pal_set_game_brightness(0.5f);
  ASSERT_EQ(pal_register(PAL_KIND_PLAIN_4, "level.pl", plain.data()), 1);
  EXPECT_EQ(plain[3], 0x5AC80000u | uint16_t(~0xFFFF)) << "kind 7 is not adjusted";
}

TEST_F(Palettes, TheFadedHalfOfAKind1TableFollowsItsColours) {
  const uint16_t colours[] = {pack(192, 192, 192), pack(248, 0, 0), pack(0, 0, 0), pack(40, 200, 120)};
  std::vector<std::pair<int, uint16_t>> set;
  for (int i = 0; i < 4; ++i) set.push_back({i, colours[i]});
  mount({{"faded.pl", colour_file(256, 0, set)}});
  for (float factor : {1.0f, 0.5f}) {
    pal_test_reset();
    pal_set_game_brightness(factor);
    std::vector<uint16_t> table(512);
    load(PAL_KIND_GAME_FADED, "faded.pl", table.data());
    for (int i = 0; i < 4; ++i) {
      const int r = (colours[i] >> 8) & 0xF8, g = (colours[i] >> 3) & 0xFC, b = (colours[i] & 0x1F) << 3;
      // Each channel moves half way to a dim grey taken from the colour's mean. For (248, 0, 0)
      // the mean is 82, m = (82 + 255) / 4 = 84, and the channels become 166, 42 and 42, stored as
      // 160, 40 and 40.
      const int m = ((r + g + b) / 3 + 255) / 4;
      const int fr = (m + r) / 2, fg = (m + g) / 2, fb = (m + b) / 2;
      // The faded variant, adjusted like every colour of the table.
      const uint16_t faded = pack(fr & 0xF8, fg & 0xFC, (fb >> 3) << 3);
      // Brightness applies to the faded colour after it was cut to 5-6-5, not to the exact values;
      // the other order could round differently.
      const uint16_t expected = pack(int(((faded >> 8) & 0xF8) * double(factor)),
                                     int(((faded >> 3) & 0xFC) * double(factor)),
                                     int(((faded & 0x1F) << 3) * double(factor)));
      // The first 256 entries are the colours themselves; the faded variant of colour i lies at
      // 256 + i.
      EXPECT_EQ(table[256 + size_t(i)], converted(expected)) << "colour " << i << " factor " << factor;
    }
  }
}

TEST_F(Palettes, TintedBlocksTakeTheirTintRecord) {
  const uint16_t grey = pack(192, 192, 192), green = pack(0, 200, 0);
  mount({{"tint.pl", colour_file(256, 0, {{0, grey}, {1, green}})}});
  // Tints are indexed by block, and 250 stands for unchanged: a channel becomes value * tint /
  // 250. With 500, a red of 192 gives 384, which is clamped to 255.
  g_pal_tints[1][0] = 250;   // greys keep their red, lose green and blue
  g_pal_tints[1][1] = 0;
  g_pal_tints[1][2] = 0;
  g_pal_tints[2][0] = 500;   // doubled, clamped
  g_pal_tints[2][1] = 250;
  g_pal_tints[2][2] = 250;
  // 16 blocks of 512 entries, each with 256 colours followed by their 256 faded variants, so block
  // n starts at 512 * n.
  std::vector<uint16_t> table(8192);
  load(PAL_KIND_TINTED, "tint.pl", table.data());
  EXPECT_EQ(table[0], converted(grey)) << "block 0 has no tint: copied";
  EXPECT_EQ(table[512], converted(pack(192, 0, 0)));
  EXPECT_EQ(table[512 + 1], converted(green)) << "colours of spread are not tinted";
  EXPECT_EQ(table[1024], converted(pack(255, 192, 192)));
  EXPECT_NE(table[512 + 256], table[512]) << "each block ends with its faded variants";

  // Kind 2 tables come from files only.
  std::vector<uint16_t> other(8192);
  EXPECT_EQ(pal_register_record(PAL_KIND_TINTED, "tint.pl", 0, other.data()), 0);
}

TEST_F(Palettes, AReloadMaskOf1ReloadsOnlyTheInterfaceTables) {
  mount({{"game.pl", colour_file(256, 0x0101)}, {"intr.pl", colour_file(256, 0x0202)}});
  std::vector<uint16_t> game(256), interface(256);
  ASSERT_EQ(pal_register(PAL_KIND_GAME, "game.pl", game.data()), 1);
  ASSERT_EQ(pal_register(PAL_KIND_INTERFACE, "intr.pl", interface.data()), 1);
  ASSERT_EQ(pal_reload_all(PAL_RELOAD_ALL), 1);
  temp_.write("game.pl", colour_file(256, 0x0303));
  temp_.write("intr.pl", colour_file(256, 0x0404));
  // Both files have changed by now, so the game table keeping its old colour proves that it was
  // not read again.
  ASSERT_EQ(pal_reload_all(PAL_RELOAD_INTERFACE), 1);
  EXPECT_EQ(interface[0], converted(0x0404));
  EXPECT_EQ(game[0], converted(0x0101));
  temp_.write("intr.pl", colour_file(256, 0x0505));
  ASSERT_EQ(pal_reload_all(PAL_RELOAD_GAME), 1);
  EXPECT_EQ(game[0], converted(0x0303));
  EXPECT_EQ(interface[0], converted(0x0404));
}

TEST_F(Palettes, RegistrationsLoadOnlyOnceTheRegistryIsActive) {
  mount({{"a.pl", colour_file(256, 0x0101)}, {"b.pl", colour_file(256, 0x0202)}});
  std::vector<uint16_t> early(256, 0x7777), late(256, 0x7777), missing(256, 0x7777);
  EXPECT_EQ(pal_register(PAL_KIND_GAME, "a.pl", early.data()), 1);
  EXPECT_EQ(early[0], 0x7777) << "registering before the first reload only records";
  EXPECT_EQ(pal_register(PAL_KIND_GAME, "nowhere.pl", missing.data()), 1) << "not read yet";
  // This entry has to go before the reload, which would otherwise fail on the file that does not
  // exist.
  pal_unregister(missing.data());
  ASSERT_EQ(pal_reload_all(PAL_RELOAD_ALL), 1);
  EXPECT_EQ(early[0], converted(0x0101));

  EXPECT_EQ(pal_register(PAL_KIND_GAME, "b.pl", late.data()), 1);
  EXPECT_EQ(late[0], converted(0x0202)) << "loaded at once";
  EXPECT_EQ(pal_register(PAL_KIND_GAME, "nowhere.pl", missing.data()), 0);
  EXPECT_EQ(last_report(), "File not found nowhere.pl\n");
  // The head of the registry is the newest entry. A caller whose registration failed on loading
  // still has to unregister its table.
  EXPECT_EQ(pal_registry()->destination, missing.data()) << "a failed load stays registered";
}

// The reload walks from the newest registration to the oldest: the newest table is filled, the
// broken one ends the walk with 0, and the oldest is never reached. Tables filled before the
// failure keep their new colours.
TEST_F(Palettes, AReloadStopsAtTheFirstFailingEntry) {
  mount({{"a.pl", colour_file(256, 0x0101)}});
  std::vector<uint16_t> oldest(256, 0x7777), broken(256, 0x7777), newest(256, 0x7777);
  pal_register(PAL_KIND_GAME, "a.pl", oldest.data());
  pal_register(PAL_KIND_GAME, "gone.pl", broken.data());
  pal_register(PAL_KIND_GAME, "a.pl", newest.data());
  EXPECT_EQ(pal_reload_all(PAL_RELOAD_ALL), 0);
  EXPECT_EQ(newest[0], converted(0x0101)) << "newest first";
  EXPECT_EQ(oldest[0], 0x7777) << "left unloaded";
  pal_unregister(broken.data());
  EXPECT_EQ(pal_reload_all(PAL_RELOAD_ALL), 1);
  EXPECT_EQ(oldest[0], converted(0x0101));
}

TEST_F(Palettes, RecordSourcesReadARecordAndShortRecordsConvertWhatTheyHold) {
  mount({{"pack.rs2", rs2_file({colour_file(256, 0x0101), colour_file(3, 0x0202), {}})}});
  std::vector<uint16_t> whole(256), short_table(256, 0x7777), empty(256);
  // Reloading an empty registry succeeds and activates it, so the registrations below read their
  // records at once and return the result of the load.
  ASSERT_EQ(pal_reload_all(PAL_RELOAD_ALL), 1);
  EXPECT_EQ(pal_register_record(PAL_KIND_INTERFACE, "pack.rs2", 0, whole.data()), 1);
  // A record source is stored as one string: the reader's name, the record index and the file,
  // each after an exclamation mark.
  EXPECT_STREQ(pal_registry()->source, "!rs2!0!pack.rs2");
  EXPECT_EQ(whole[255], converted(0x0101));
  EXPECT_EQ(pal_register_record(PAL_KIND_TERRAIN, "pack.rs2", 1, short_table.data()), 1);
  EXPECT_EQ(short_table[2], converted(0x0202));
  EXPECT_EQ(short_table[3], 0x7777) << "entries the record does not hold stay as they were";
  EXPECT_EQ(pal_register_record(PAL_KIND_PLAIN, "pack.rs2", 2, empty.data()), 0) << "less than one colour";
  // The same record of 3 colours that the terrain kind accepted above.
  EXPECT_EQ(pal_register_record(PAL_KIND_GAME, "pack.rs2", 1, empty.data()), 0) << "kind 0 needs all 256";
}

TEST_F(Palettes, SourcesNameOnlyKnownReadersAndFitTheirField) {
  mount({{"pack.rs2", rs2_file({colour_file(256, 0x0101)})}});
  ASSERT_EQ(pal_reload_all(PAL_RELOAD_ALL), 1);
  std::vector<uint16_t> table(256, 0x7777);
  // In turn: an unknown reader, an empty reader name, nothing after the reader, an index that is
  // no number, and no file name.
  for (const char* source : {"!other!0!pack.rs2", "!!0!pack.rs2", "!rs2", "!rs2!x!pack.rs2", "!rs2!0!"}) {
    error_report_trace_reset();
    EXPECT_EQ(pal_register(PAL_KIND_INTERFACE, source, table.data()), 0) << source;
    EXPECT_EQ(table[0], 0x7777) << source;
    // A failed load leaves its entry registered, so each one is removed here; the checks for an
    // empty registry below depend on it.
    pal_unregister(table.data());
  }
  const std::string long_name(128, 'p');
  error_report_trace_reset();
  EXPECT_EQ(pal_register(PAL_KIND_INTERFACE, long_name.c_str(), table.data()), 0);
  EXPECT_EQ(last_tag(), "PALETTE");
  EXPECT_EQ(pal_registry(), nullptr) << "refused, not registered";
  // The prefix "!rs2!1!" adds 7 characters to these 121, which makes 128 again, the length refused
  // above.
  EXPECT_EQ(pal_register_record(PAL_KIND_INTERFACE, std::string(121, 'q').c_str(), 1, table.data()), 0);
  EXPECT_EQ(pal_registry(), nullptr);
}

// The colours are changed in place, first scaled and then converted to the display format. The key
// comes through both steps unchanged, so transparent pixels stay transparent.
TEST_F(Palettes, InterfaceBrightnessScalesAndConverts) {
  pal_set_interface_brightness(0.5f);
  uint16_t colours[3] = {pack(200, 100, 40), COLOUR_KEY, 0};
  pal_apply_interface_brightness(colours, 3);
  EXPECT_EQ(colours[0], converted(pack(100, 50, 20)));
  EXPECT_EQ(colours[1], COLOUR_KEY);
  EXPECT_EQ(colours[2], converted(0));
}

// The loader is a plain function without a context argument, so the test passes it the map size
// through these globals.
int32_t g_map_width = 0, g_map_height = 0;
// Reports only a size and touches no pixels, so the reload adjusts whatever the image already
// holds. A width of 0 makes it report failure.
int fake_minimap_loader(int32_t* width, int32_t* height) {
  *width = g_map_width;
  *height = g_map_height;
  return g_map_width > 0;
}

TEST_F(Palettes, TheMinimapImageIsAdjustedRowByRowOverTheMapsSize) {
  pal_set_minimap_loader(fake_minimap_loader);
  std::vector<uint16_t> image(128 * 128, pack(192, 192, 192));
  g_map_set = 1;
  // The adjusted area is 200 / 2 = 100 colours in each of 150 / 2 = 75 rows, while rows stay 128
  // entries apart. Entry 74 * 128 + 99 is thus the last one adjusted, and column 100 and row 75
  // are the first left alone.
  g_map_width = 200;   // wider than 128: half the colours per row and half the rows
  g_map_height = 150;
  ASSERT_EQ(pal_register(PAL_KIND_MINIMAP, "", image.data()), 1);
  ASSERT_EQ(pal_reload_all(PAL_RELOAD_ALL), 1);
  const uint16_t adjusted = converted(pack(134, 134, 134));
  EXPECT_EQ(image[0], adjusted);
  EXPECT_EQ(image[99], adjusted);
  EXPECT_EQ(image[100], pack(192, 192, 192));
  EXPECT_EQ(image[74 * 128 + 99], adjusted);
  EXPECT_EQ(image[75 * 128], pack(192, 192, 192));
  g_map_width = 0;   // the loader fails: so does the reload
  // The minimap belongs to the tables that the game mask reloads, so its failure reaches the
  // caller here.
  EXPECT_EQ(pal_reload_all(PAL_RELOAD_GAME), 0);
  pal_set_minimap_loader(nullptr);
}

}  // namespace
