// Animation descriptions and files: lines, the .ani reader and its checks, formats and
// palettes, timing, frame requests, references and player-coloured palettes.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/files/tokenizer.h"
#include "engine/pictures/palette.h"
#include "engine/pictures/palette_test_seam.h"
#include "engine/pictures/palette_writer.h"
#include "tests/world/world_fixture.h"
#include "tools/rle/rle_codec.h"
#include "world/descriptions/ani_file_writer.h"
#include "world/descriptions/animat_desc.h"
#include "world/descriptions/desc_collections.h"
#include "world/descriptions/name_tables.h"

namespace {

using world_fixture::DataTest;

// Builds small .ani and .col files in memory and checks how description lines become shared file
// records, and how reading those records fills in their timing, drawing and palette fields. The
// usual path is to write the files, call mount(), make a record with line() and pass it to
// read_ani_file(); palette contents follow separately through pal_reload_all(). File records, the
// animation collection and the palette registry are global, so the fixture clears them around its
// tests, and loops that reuse them reset them between cases.
std::vector<uint8_t> sprite(uint8_t tag, int w = 4, int h = 3) {
  RleImage image;
  image.width = w;
  image.height = h;
  image.index.assign(size_t(w) * h, 7);
  image.mask.assign(size_t(w) * h, 1);
  return rle_encode(image, tag);
}
// Widths cycle through 2 to 6 pixels while the height stays 3, so neighbouring frames differ in
// size. Format and tag are separate arguments so that a test can pair a format with a coding it
// does not draw.
std::vector<uint8_t> frames_file(uint8_t format, int n, uint8_t tag) {
  std::vector<std::vector<uint8_t>> frames;
  for (int i = 0; i < n; ++i) frames.push_back(sprite(tag, 2 + i % 5));
  return ani_file_encode(format, frames);
}

class Animations : public DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    pal_test_reset();
  }
  // The descriptions go first because their files arrays point at the ANI_FILE records that
  // free_animations() releases. The base class comes last, once everything built on its data is
  // gone.
  void TearDown() override {
    free_desc_collection(&g_animat);
    free_animations();
    pal_test_reset();
    DataTest::TearDown();
  }
  void write_bytes(const std::string& name, const std::vector<uint8_t>& bytes) { data_.write(name, bytes); }
  void write_col(const std::string& name, size_t bytes) { write_bytes(name + ".col", std::vector<uint8_t>(bytes, 0x11)); }
  // A file record from one description line.
  ANI_FILE* line(const char* text) {
    LINE_TOKENIZER t;
    tokenizer_init(&t);
    tokenize_line(&t, text);
    return get_ani_file(&t);
  }
};

TEST(AnimationTiming, TicksPerLoopAndTheFramesShown) {
  // Speed counts 1024ths of a frame per tick, and a last partial step costs a whole tick: 10
  // frames at 1536 give 10 * 1024 / 1536 = 6.67, so 7 ticks, while 3 frames at 512 take 6.
  EXPECT_EQ(ani_ticks_for(8, 1024), 8);
  EXPECT_EQ(ani_ticks_for(10, 1536), 7);
  EXPECT_EQ(ani_ticks_for(2, 1024), 2);
  EXPECT_EQ(ani_ticks_for(0, 1024), 0);
  EXPECT_EQ(ani_ticks_for(3, 512), 6);
  RLE_SPRITE* table[64];
  // Each entry points at its own slot, which gives 64 distinct non-null values to compare. They
  // are not sprites and must not be dereferenced.
  for (int i = 0; i < 64; ++i) table[i] = reinterpret_cast<RLE_SPRITE*>(&table[i]);
  ANI_FILE f{};
  f.frames = table;
  f.frame_count = 10, f.groups = 1, f.speed = 1536;
  // The frame is age * 1536 / 1024 rounded down: age 3 gives 4.5, so frame 4, and age 6 gives 9,
  // the last one. Frames 2, 5 and 8 are skipped.
  const int shown[] = {0, 1, 3, 4, 6, 7, 9};
  for (int age = 0; age < 7; ++age) EXPECT_EQ(ani_frame(&f, 0, uint32_t(age)), table[shown[age]]) << age;
  f.frame_count = 8, f.speed = 1024;
  for (int age = 0; age < 8; ++age) EXPECT_EQ(ani_frame(&f, 5, uint32_t(age)), table[age]);
  EXPECT_EQ(ani_frame(&f, 0, 8), nullptr) << "never past the table";
  f.frame_count = 64, f.groups = 32, f.frames_per_group = 2;
  // Group 31 starts at 31 * 2 = 62, so age 1 lands on the last entry. Group 33 wraps to 33 % 32 =
  // 1, whose first frame is entry 2.
  EXPECT_EQ(ani_frame(&f, 31, 1), table[63]);
  EXPECT_EQ(ani_frame(&f, 33, 0), table[2]) << "a group beyond the file's is taken modulo";
  f.frames = nullptr;
  EXPECT_EQ(ani_frame(&f, 0, 0), nullptr);
}

TEST_F(Animations, FormatsChooseRoutineDirtyBitsAndPaletteKind) {
  const struct {
    int format;
    uint8_t tag;
    uint32_t dirty;
    int kind;       // -1: no palette
    size_t col;
  } cases[] = {{0, RLE_TAG_OPAQUE, 2, PAL_KIND_PLAIN, 512},      {1, RLE_TAG_BLEND, 2, PAL_KIND_PLAIN, 512},
               {2, RLE_TAG_ALPHA, 2, PAL_KIND_LEVELLED, 1024},   {3, RLE_TAG_SHADOW, 4, -1, 0},
               {4, RLE_TAG_OPAQUE, 2, PAL_KIND_PLAIN, 512}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    const std::string name = "fmt" + std::to_string(c.format);
    write_bytes(name + ".ani", frames_file(uint8_t(c.format), 6, c.tag));
    if (c.col) write_col(name, c.col);
    mount();
    // Emptied for each format, so that pal_registry() below shows this file's palette or, for
    // format 3, nothing left over from an earlier case.
    pal_test_reset();
    // Two groups at speed 1 with the load flag set: 6 frames make 3 per group and so 3 ticks a
    // loop. Without the flag the read would succeed but leave frames null.
    ANI_FILE* f = line((name + " 2 1 1").c_str());
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(read_ani_file(f), 1) << last_report();
    EXPECT_EQ(f->dirty_bits, c.dirty);
    EXPECT_NE(f->draw_routine, nullptr);
    EXPECT_EQ(f->frames_per_group, 3);
    EXPECT_EQ(f->ticks_per_loop, 3);
    ASSERT_NE(f->frames, nullptr);
    if (c.kind < 0) {
      EXPECT_EQ(f->palette, nullptr);
      EXPECT_EQ(f->shadow_flag, ANI_SHADOW_FLAG);
      EXPECT_EQ(pal_registry(), nullptr);
    } else {
      ASSERT_NE(pal_registry(), nullptr);
      EXPECT_EQ(pal_registry()->kind, uint32_t(c.kind));
      EXPECT_STREQ(pal_registry()->source, (name + ".col").c_str());
      EXPECT_EQ(pal_registry()->destination, f->palette);
      ASSERT_EQ(pal_reload_all(-1), 1) << last_report();
    }
  }
  EXPECT_EQ(reports(), 0u) << last_report();
}

TEST_F(Animations, RefusedFormatsAndDamagedFilesAreReported) {
  // The offset table starts at byte 8 with four bytes a frame, so for two frames it ends at byte
  // 16. 0xFF in byte 12 sends the second offset beyond this small file, and 9 in byte 8 points the
  // first one back into the table.
  std::vector<uint8_t> past_end = frames_file(0, 2, RLE_TAG_OPAQUE);
  past_end[12] = 0xFF;   // the second offset
  std::vector<uint8_t> into_table = frames_file(0, 2, RLE_TAG_OPAQUE);
  into_table[8] = 9;
  std::vector<uint8_t> magic = frames_file(0, 1, RLE_TAG_OPAQUE);
  magic[3] = 0xB4;
  // One frame is stored but 64 are claimed, whose offsets alone would take 64 * 4 = 256 bytes.
  std::vector<uint8_t> count = frames_file(0, 1, RLE_TAG_OPAQUE);
  count[4] = 0x40;
  std::vector<uint8_t> broken = frames_file(0, 1, RLE_TAG_OPAQUE);
  broken.resize(broken.size() - 2);
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* tag;
    const char* text;
  } cases[] = {
      {"bright", frames_file(5, 1, RLE_TAG_OPAQUE), "ANIMATION", "bright.ani\nBright animats not supported yet"},
      {"deep", frames_file(6, 1, RLE_TAG_OPAQUE), "ANIMATION", "deep.ani\n16bpp animats not supported yet"},
      {"odd", frames_file(7, 1, RLE_TAG_OPAQUE), "ANIMATION", "odd.ani\nUnknown ani format"},
      {"magic", magic, "ANIMATION", "not-ani file magic.ani"},
      {"count", count, "ANIMATION", "frames do not fit"},
      {"pastend", past_end, "ANIMATION", "frame 1: offset outside the file"},
      {"intable", into_table, "ANIMATION", "frame 0: offset outside the file"},
      {"coding", frames_file(1, 1, RLE_TAG_OPAQUE), "ANIMATION", "frame 0: coding not drawn by its format"},
      {"broken", broken, "ANIMATION", "frame 0:"},
      {"tiny", {0xB5, 0, 0}, "ANIMATION", "not-ani file tiny.ani"},
      {"missing", {}, "ZRFILE", "missing.ani"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (strcmp(c.name, "missing")) write_bytes(std::string(c.name) + ".ani", c.bytes);
    // The palette is present in every case, even beside the missing .ani, so it cannot be the
    // cause of a refusal.
    write_col(c.name, 512);
    mount();
    error_report_trace_reset();
    // A line makes its record without needing the file, so even the missing one passes here. The
    // fault appears in read_ani_file(), which must leave frames null although the load flag is
    // set.
    ANI_FILE* f = line((std::string(c.name) + " 1 1 1").c_str());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(read_ani_file(f), 0);
    EXPECT_EQ(last_tag(), c.tag);
    EXPECT_NE(last_report().find(c.text), std::string::npos) << last_report();
    EXPECT_EQ(f->frames, nullptr);
  }
}

// An effect's age is 16 bits: a run it could never outlive is refused with the file.
TEST_F(Animations, ARunLongerThanTheEffectsAgeIsRefused) {
  write_bytes("slow.ani", frames_file(0, 64, RLE_TAG_OPAQUE));
  write_col("slow", 512);
  mount();
  // 64 frames at 1/1024 of a frame per tick last 64 * 1024 = 65536 ticks, one more than 16 bits
  // can hold; twice that speed halves the run to 32768. The tick count is stored even when the
  // file is refused.
  const struct {
    const char* speed;
    int read;
    int32_t ticks;
  } cases[] = {{"0.0009765625", 0, 65536}, {"0.001953125", 1, 32768}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.speed);
    // A name that is already known keeps its first speed, so without this the second case would
    // run at the first one's speed and be refused too.
    free_animations();
    error_report_trace_reset();
    ANI_FILE* f = line((std::string("slow 1 ") + c.speed).c_str());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(read_ani_file(f), c.read);
    EXPECT_EQ(f->ticks_per_loop, c.ticks);
    if (!c.read) {
      EXPECT_EQ(last_tag(), "ANIMATION");
      EXPECT_EQ(last_report(), "slow.ani\n65536 ticks a run, at most 65535\n");
      EXPECT_EQ(f->frames, nullptr);
    } else {
      EXPECT_EQ(reports(), 0u) << last_report();
    }
  }
}

TEST_F(Animations, LinesMakeOneRecordPerFileAndRefuseBadValues) {
  ANI_FILE* a = line("smoke 4 1.5");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->groups, 4);
  EXPECT_EQ(a->speed, 1536);
  EXPECT_EQ(a->load_flag, 0);
  EXPECT_EQ(line("Smoke 9 3 1 1"), a) << "a known name only ORs the flags";
  EXPECT_EQ(a->groups, 4);
  EXPECT_EQ(a->speed, 1536);
  EXPECT_EQ(a->load_flag, 1);
  EXPECT_EQ(a->checker_flag, 1);
  EXPECT_EQ(line("fire 1")->speed, 1024);
  // Speeds are cut to whole 1024ths: 0.0009 * 1024 = 0.92 becomes 0 and is refused, while 0.001 *
  // 1024 = 1.024 becomes 1 and passes. A missing group count reads as 0.
  const struct {
    const char* text;
    const char* report;
  } refused[] = {{"abcdefghijklmnop 1", "longer than 15"}, {"nogroups", "0 groups"}, {"neg -2 1", "-2 groups"},
                 {"slow 1 0.0009", "speed 0.0009"},       {"stop 1 0", "speed 0"},   {"huge 1 1e30", "speed 1e30"}};
  for (const auto& r : refused) {
    error_report_trace_reset();
    EXPECT_EQ(line(r.text), nullptr) << r.text;
    EXPECT_EQ(last_tag(), "DESC_SPECS");
    EXPECT_NE(last_report().find(r.report), std::string::npos) << last_report();
  }
  EXPECT_NE(line("fast 1 0.001"), nullptr) << "1/1024 is the slowest";
}

TEST_F(Animations, DescriptionsHoldAtMost32FilesAndFindLoadsTheirFrames) {
  std::string text;
  for (int i = 0; i < 32; ++i) text += "f" + std::to_string(i) + " 1\n";
  write("animat/animat", "animat many\nanimat toomany\n");
  write("animat/many", text);
  write("animat/toomany", text + "f32 1\n");
  mount();
  // Descriptions are read in the order of the list, so "many" is complete before the 33rd file
  // makes "toomany" fail. The failed load keeps what it made, which is why "many" can still be
  // found.
  EXPECT_EQ(load_desc_collection(&g_animat), 0);
  EXPECT_NE(last_report().find("toomany"), std::string::npos) << last_report();
  DESC* many = nullptr;
  ASSERT_EQ(find_animation_desc(&g_animat, "many", &many, 0), 1);
  ANIMAT_DESC* a = static_cast<ANIMAT_DESC*>(many);
  EXPECT_EQ(a->file_count, 32);
  EXPECT_EQ(a->files[0]->load_flag, 1) << "referred to before the headers: loaded with them";
  // Written only now because loading the descriptions made the records without needing the .ani
  // files. Format 3 has no palette, so no .col is needed either.
  write_bytes("f0.ani", frames_file(3, 2, RLE_TAG_SHADOW));
  mount();
  ASSERT_EQ(read_ani_file(a->files[0]), 1) << last_report();
  EXPECT_NE(a->files[0]->frames, nullptr);
  write_bytes("late.ani", frames_file(3, 2, RLE_TAG_SHADOW));
  mount();
  ANI_FILE* late = line("late 1");
  ASSERT_EQ(read_ani_file(late), 1);
  EXPECT_EQ(late->frames, nullptr) << "nobody asked for its frames";
  ASSERT_EQ(request_ani_frames(late), 1) << "frames asked for after the header";
  EXPECT_NE(late->frames, nullptr);
}

TEST_F(Animations, ReferencesTakeTheirOptionalValuesUpToASemicolon) {
  write("animat/animat", "animat puff\n");
  write("animat/puff", "puff 1\n");
  mount();
  ASSERT_EQ(load_desc_collection(&g_animat), 1);
  // Parsing starts at token 1 with the defaults 5, 1, 2, 3 and 0, and next is the first token
  // after the reference. With fl_gun the semicolon is token 5 and is consumed, so next is 6; the
  // height is not given and stays 3.
  const struct {
    const char* text;
    int next, id, x, y, h, always;
  } cases[] = {{"k puff", 2, 5, 1, 2, 3, 0},
               {"k puff ; more", 3, 5, 1, 2, 3, 0},
               {"k puff fl_gun -4 7 ; x", 6, 3, -4, 7, 3, 0},
               {"k puff fl_lay 1 2 3 1 ; x", 8, 0, 1, 2, 3, 1},
               {"k none fl_tank", 3, 2, 1, 2, 3, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    LINE_TOKENIZER t;
    tokenizer_init(&t);
    tokenize_line(&t, c.text);
    ANIM_REF ref;
    init_anim_ref(&ref);
    EXPECT_EQ(parse_anim_ref(&ref, 1, &t, 5, 1, 2, 3, 0), c.next);
    EXPECT_EQ(ref.id, c.id);
    EXPECT_EQ(ref.x, c.x);
    EXPECT_EQ(ref.y, c.y);
    EXPECT_EQ(ref.height, c.h);
    EXPECT_EQ(ref.always, c.always);
    EXPECT_EQ(ref.animation != nullptr, strncmp(c.text, "k none", 6) != 0);
  }
  // An unknown animation or fl_ name gives -1, unlike "none", which is a valid reference with a
  // null animation.
  for (const char* bad : {"k nothing", "k puff fl_top"}) {
    LINE_TOKENIZER t;
    tokenizer_init(&t);
    tokenize_line(&t, bad);
    ANIM_REF ref;
    EXPECT_EQ(parse_anim_ref(&ref, 1, &t, 5, 0, 0, 0, 0), -1) << bad;
  }
}

TEST_F(Animations, PlayerPalettesTintTheGreys) {
  std::vector<uint16_t> colours(256, rgb565(200, 40, 40));
  colours[0] = rgb565(128, 128, 136);   // grey: mean 130
  colours[1] = rgb565(128, 128, 160);   // blue 30 from the mean: not grey
  write_bytes("flag.col", palette_encode(colours));
  write_bytes("flag.ani", frames_file(0, 1, RLE_TAG_OPAQUE));
  mount();
  ANI_FILE* f = line("flag 1");
  ASSERT_EQ(read_ani_file(f), 1) << last_report();
  const uint16_t players[3] = {rgb565(200, 100, 0), rgb565(0, 0, 248), rgb565(40, 200, 80)};
  ASSERT_EQ(make_color_palette(f, 3, players), 1);
  ASSERT_NE(pal_registry(), nullptr);
  EXPECT_STREQ(pal_registry()->source, "!anicolor!3!flag.col");
  ASSERT_EQ(pal_reload_all(-1), 1) << last_report();
  const uint16_t* block = static_cast<const uint16_t*>(f->palette);
  // Each player has 256 entries in turn, so player p's version of colour i is at 256 * p + i. The
  // factor 0.65 equals the grey's mean 130 over 200: player 0's red 200 becomes 130 and green 100
  // becomes 65.
  EXPECT_EQ(block[0], rgb565(int(200 * 0.65), int(100 * 0.65), 0));
  EXPECT_EQ(block[256 + 0], rgb565(0, 0, int(248 * 0.65)));
  EXPECT_EQ(block[512 + 0], rgb565(int(40 * 0.65), int(200 * 0.65), int(80 * 0.65)));
  EXPECT_EQ(block[256 + 1], colours[1]);
  EXPECT_EQ(block[512 + 2], colours[2]);
  EXPECT_EQ(block[3 * 256 + 1], players[1]) << "the colours stay behind the palettes";
  // Three palettes of 256 two-byte colours need 1536 bytes. The argument is the registered source
  // without its "!anicolor!" prefix.
  uint8_t small[100];
  EXPECT_EQ(color_palette_generate("3!flag.col", small, sizeof small), 0u) << "short destination";
  uint8_t room[512];
  EXPECT_EQ(color_palette_generate("2!flag.col", room, sizeof room), 0u) << "not that block";
  EXPECT_EQ(color_palette_generate("3!other.col", room, sizeof room), 0u);
}

}  // namespace
