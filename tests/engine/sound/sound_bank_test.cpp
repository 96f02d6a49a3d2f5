// The sound bank read from a small bank written by the test: checks of both files, scheme
// lookup, sound references, the sample cache, and a session without a sound device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/module/memory.h"
#include "engine/sound/sound_ref.h"
#include "engine/files/tokenizer.h"
#include "tests/engine/sound/sound_fixture.h"
#include "engine/sound/cd_music_test_seam.h"

namespace {

using namespace sound_fixture;

// The tests run the bank reader and player on tiny banks: a rus file holds the samples, and an hdr
// file holds named schemes that point at samples by index. Starting a session fills the shared
// g_sound; a play or a permanent lookup then loads a sample's buffer and counts a use, and
// sound_tick gives finished uses back and unloads idle buffers. Time stands still unless a test
// moves g_now, and ended channels are reaped only when a test mixes the device forward and then
// ticks. Reports collect in a trace, which has to be reset before a step whose reports are counted
// alone.
class SoundBank : public SoundTest {};

TEST_F(SoundBank, ReadsSamplesAndSchemesAndLinksFinishSchemesQuietly) {
  // A sample is given as frames, flags, rate and bits, with trailing values left to their
  // defaults; a scheme is given as a name and its sample indexes.
  write_bank({{100, 1}, {200, 0, 11025, 8}, {50}},
             {{"engine", {0, 2}}, {"engine_finish", {1}}, {"gun", {2}}, {"Boom", {1}}});
  ASSERT_TRUE(start());
  EXPECT_EQ(reports(), 0u);
  ASSERT_EQ(g_sound.sample_count, 3);
  const SOUND_SAMPLE& second = g_sound.samples[1];
  EXPECT_EQ(second.rate, 11025u);
  EXPECT_EQ(second.bits, 8u);
  EXPECT_EQ(second.flags, 0u);
  // The file opens with a 4-byte count and one offset more than there are samples, here 4 words.
  // Sample 0 follows with a 12-byte header and 100 frames of 2 bytes, then the second sample's own
  // 12-byte header, so its data starts at 4 + 16 + 212 + 12 = 244.
  EXPECT_EQ(second.data_offset, 4 + 4 * 4 + (12 + 200) + 12u);
  EXPECT_EQ(second.data_length, 200u);
  EXPECT_EQ(g_sound.samples[0].flags, 1u);
  EXPECT_EQ(g_sound.samples[0].buffer, nullptr) << "samples load at their first play";

  SOUND_SCHEME* engine = scheme("engine");
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(engine->variant_count, 2u);
  EXPECT_EQ(engine->variants[1], 2u);
  // The link is made by name alone: a scheme called like another plus "_finish" becomes that one's
  // finish, and "gun" has no such partner.
  EXPECT_EQ(engine->finish, scheme("engine_finish"));
  EXPECT_EQ(scheme("gun")->finish, nullptr);
  EXPECT_EQ(engine->next_allowed, g_now);
  EXPECT_FLOAT_EQ(g_sound.world_volume, 0.8f);
  EXPECT_FLOAT_EQ(g_sound.interface_volume, 1.0f);
  EXPECT_FLOAT_EQ(g_sound.music_volume, 0.7f);

  // Names compare exactly; "none" is silence without a report.
  SOUND_SCHEME* found = nullptr;
  EXPECT_EQ(sound_find_scheme("Boom", &found, 0, 0), 1);
  // The last argument silences the report but not the failure: the same lookup is repeated below
  // with 0 and does report.
  EXPECT_EQ(sound_find_scheme("boom", &found, 0, 1), 0);
  EXPECT_EQ(reports(), 0u);
  EXPECT_EQ(sound_find_scheme("none", &found, 0, 0), 1);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(sound_find_scheme("boom", &found, 0, 0), 0);
  EXPECT_EQ(last_report(), "Unknown sound scheme boom");
  EXPECT_EQ(last_tag(), "SOUND");
}

// With parsing started at token 0, the result is the number of tokens used, a closing ";"
// included: "boom 0.5 ;" gives 3, and "boom ; 0.9 perm" stops at 2. Fields the line leaves out
// take the defaults passed in, except repeat_ms, which keeps what the reference held. Intervals
// are written in seconds and stored in milliseconds, so 2.5 becomes 2500. "Crash" fails although
// the bank has it, because the lookup uses the lower-case text.
TEST_F(SoundBank, SoundRefParseCases) {
  write_bank({{100}, {100}}, {{"boom", {0}}, {"hum", {1}}, {"Crash", {0}}});
  ASSERT_TRUE(start());
  const struct {
    const char* line;
    int default_permanent;
    int result;
    float volume;
    uint32_t repeat_ms;   // the reference starts with 777
    uint8_t flag;         // the default flag is 9
    bool permanent;       // the scheme holds its samples afterwards
    const char* report;   // the report the parse makes, if any
  } cases[] = {
      {"boom 0.5 ;", 0, 3, 0.5f, 777, 9, false, nullptr},
      {"boom ; 0.9 perm", 0, 2, 0.25f, 777, 9, false, nullptr},
      {"boom", 0, 1, 0.25f, 777, 9, false, nullptr},
      {"boom 0.5 perm 2.5 7", 0, 5, 0.5f, 2500, 7, true, nullptr},
      {"hum 0.75 load 0.001 3 ; next", 1, 6, 0.75f, 1, 3, false, nullptr},
      {"hum 1 perm ;", 0, 4, 1.0f, 777, 9, true, nullptr},
      {"boom 0.5 loud", 0, -1, 0, 0, 0, false, "unknown permanent name \nloud\n"},
      {"Crash", 0, -1, 0, 0, 0, false, "Unknown sound scheme crash"},
      {"missing 0.5", 0, -1, 0, 0, 0, false, "Unknown sound scheme missing"},
      {"none 0.3", 0, 2, 0.3f, 777, 9, false, nullptr},
      // Intervals are held to 2^31 - 1 ms; words are no numbers, so volumes stay finite.
      {"boom 1 load 2147484", 0, 4, 1.0f, 0x7FFFFFFFu, 9, false, nullptr},
      {"boom 1 load 1e30", 0, 4, 1.0f, 0x7FFFFFFFu, 9, false, nullptr},
      {"boom inf load 5", 0, 4, 0.0f, 5000, 9, false, nullptr},
      {"boom nan", 0, 2, 0.0f, 777, 9, false, nullptr},
  };
  LINE_TOKENIZER tokens;
  tokenizer_init(&tokens);
  for (const auto& c : cases) {
    // A fresh session for each line: a "perm" case leaves its scheme permanent and its sample in
    // use, which would spoil the checks of later cases on the same scheme.
    sound_done();
    ASSERT_TRUE(start());
    error_report_trace_reset();
    tokenize_line(&tokens, c.line);
    SOUND_REF ref;
    sound_ref_init(&ref);
    // An odd starting value shows whether the parse wrote the interval or left it alone.
    ref.repeat_ms = 777;
    EXPECT_EQ(sound_ref_parse(&ref, 0, &tokens, 0.25f, c.default_permanent, 9), c.result) << c.line;
    if (c.report) {
      EXPECT_EQ(last_report(), c.report) << c.line;
      EXPECT_EQ(ref.scheme, nullptr) << c.line;
      // A refused line is only checked for its report and its null scheme; the zeros in the
      // table's other columns are fillers.
      continue;
    }
    EXPECT_EQ(reports(), 0u) << c.line;
    const std::string name = tokens.lower_text[0];
    EXPECT_EQ(ref.scheme, name == "none" ? nullptr : scheme(name.c_str())) << c.line;
    EXPECT_FLOAT_EQ(ref.volume, c.volume) << c.line;
    EXPECT_EQ(ref.repeat_ms, c.repeat_ms) << c.line;
    EXPECT_EQ(ref.flag, c.flag) << c.line;
    if (ref.scheme) {
      EXPECT_EQ(ref.scheme->permanent, c.permanent ? 1u : 0u) << c.line;
      const SOUND_SAMPLE& sample = g_sound.samples[ref.scheme->variants[0]];
      EXPECT_EQ(sample.use_count, c.permanent ? 1 : 0) << c.line;
      EXPECT_EQ(sample.buffer != nullptr, c.permanent) << c.line;
    }
  }
}

TEST_F(SoundBank, ASamplePlayedOnTwoChannelsIsReleasedAfterBothAndUnloaded5000msLater) {
  write_bank({{2205}}, {{"shot", {0}}});
  ASSERT_TRUE(start());
  SOUND_SCHEME* shot = scheme("shot");
  const SOUND_SAMPLE& sample = g_sound.samples[0];
  // The result is the channel number, or -1 when nothing plays.
  EXPECT_EQ(sound_play(shot, 1.0f, 0), 0);
  g_now += 1000;   // a variant may play again once its last start is 1000 ms old
  device_->mix(1100);
  EXPECT_EQ(sound_play(shot, 1.0f, 0), 1);
  ASSERT_NE(sample.buffer, nullptr);
  // Both channels share one buffer, so the count is of channels playing it, not of loads.
  EXPECT_EQ(sample.use_count, 2);

  // The first ends; reaped once it started 300 ms ago or more.
  device_->mix(1200);
  // Channel 0 has been mixed for 1100 + 1200 = 2300 frames, past the sample's 2205, and began 1000
  // ms ago. Channel 1 has had only 1200 frames and began at the present g_now, so it stays.
  sound_tick(0);
  EXPECT_EQ(channel(0).kind, uint32_t(CHANNEL_FREE));
  EXPECT_EQ(channel(1).kind, uint32_t(CHANNEL_PLAIN));
  EXPECT_EQ(sample.use_count, 1);
  // Exactly 300 ms is enough for the reaping, while the unloading below needs strictly more than
  // 5000.
  g_now += 300;
  device_->mix(1100);
  sound_tick(0);
  EXPECT_EQ(channel(1).kind, uint32_t(CHANNEL_FREE));
  EXPECT_EQ(sample.use_count, 0);
  // The stamp is set when the last use ends, and the 5000 ms are counted from it.
  EXPECT_EQ(sample.release_time, g_now);

  g_now += 5000;
  sound_tick(0);
  EXPECT_NE(sample.buffer, nullptr) << "unloaded only more than 5000 ms after its last use";
  g_now += 1;
  sound_tick(0);
  EXPECT_EQ(sample.buffer, nullptr);
  EXPECT_EQ(sound_play(shot, 1.0f, 0), 0) << "loaded again at the next play";
}

// A lookup with the permanent argument set loads every variant at once and holds one use on each.
// That use keeps the count above 0, so a tick long after the 5000 ms still finds nothing to
// unload.
TEST_F(SoundBank, PermanentSchemesKeepTheirSamplesLoaded) {
  write_bank({{100}, {100}}, {{"alarm", {0, 1}}});
  ASSERT_TRUE(start());
  SOUND_SCHEME* alarm = nullptr;
  ASSERT_EQ(sound_find_scheme("alarm", &alarm, 1, 0), 1);
  ASSERT_EQ(sound_find_scheme("alarm", &alarm, 1, 0), 1);
  EXPECT_EQ(g_sound.samples[0].use_count, 1) << "held once, however often it is named";
  EXPECT_EQ(g_sound.samples[1].use_count, 1);
  g_now += 100000;
  sound_tick(0);
  EXPECT_NE(g_sound.samples[0].buffer, nullptr);
  EXPECT_NE(g_sound.samples[1].buffer, nullptr);
}

TEST_F(SoundBank, VariantCountsAbove16KeepSixteenAndTheNextRecordStillReads) {
  std::vector<uint32_t> eighteen;
  // Alternating 0 and 1 keeps every index valid for the two samples, so only the number of
  // variants is unusual.
  for (uint32_t i = 0; i < 18; ++i) eighteen.push_back(i % 2);
  std::vector<uint8_t> hdr = hdr_file({{"crowd", eighteen}, {"after", {1}}});
  // A name that fills its whole field is cut to fit.
  std::vector<uint8_t> long_name = hdr_file({{std::string(64, 'x'), {0}}});
  // The third record is appended without its own 4-byte count, so the count at the front has to be
  // raised from 2 to 3 by hand.
  hdr[0] = 3;
  hdr.insert(hdr.end(), long_name.begin() + 4, long_name.end());
  write_files(rus_file({{100}, {100}}), hdr);
  ASSERT_TRUE(start());
  EXPECT_EQ(reports(), 0u);
  ASSERT_EQ(g_sound.scheme_count, 3);
  EXPECT_EQ(g_sound.schemes[0].variant_count, 16u);
  // Reading "after" correctly shows that the two surplus indexes of the first record, 8 bytes,
  // were skipped and not taken for the next name.
  EXPECT_STREQ(g_sound.schemes[1].name, "after");
  EXPECT_EQ(g_sound.schemes[1].variants[0], 1u);
  // The name field is 64 bytes and the x's fill it without a terminator; the last place goes to
  // the terminator, leaving 63.
  EXPECT_EQ(std::string(g_sound.schemes[2].name), std::string(63, 'x'));
}

// Each damaged case changes one little-endian word or empties the file. In the data file the count
// is at 0 and the three offsets at 4, 8 and 12, so samples begin at 16; a second offset of 20
// leaves sample 0 only 4 bytes, less than its 12-byte header. In the head file the name takes
// bytes 4 to 67, the variant count is at 68 and the first index at 72, where 2 is one past the
// last of two samples.
TEST_F(SoundBank, DamagedBankFilesFailTheStartWithAReport) {
  const std::vector<uint8_t> good_rus = rus_file({{100}, {100}});
  const std::vector<uint8_t> good_hdr = hdr_file({{"boom", {0, 1}}});
  auto with_word = [](std::vector<uint8_t> file, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) file[at + i] = uint8_t(value >> (8 * i));
    return file;
  };
  const struct {
    const char* what;
    std::vector<uint8_t> rus, hdr;
    const char* report;
  } cases[] = {
      {"sample count past the file", with_word(good_rus, 0, 1000000), good_hdr, "Bad sound datafile\n"},
      {"huge sample count", with_word(good_rus, 0, 0xFFFFFFFFu), good_hdr, "Bad sound datafile\n"},
      {"offset inside the index", with_word(good_rus, 4, 8), good_hdr, "Bad sound datafile\n"},
      {"sample shorter than its header", with_word(good_rus, 8, 4 + 12 + 4), good_hdr, "Bad sound datafile\n"},
      {"end past the file", with_word(good_rus, 12, 100000), good_hdr, "Bad sound datafile\n"},
      {"empty data file", {}, good_hdr, "Bad sound datafile\n"},
      {"scheme count past the file", good_rus, with_word(good_hdr, 0, 1000), "Bad sound headfile\n"},
      {"variants past the file", good_rus, with_word(good_hdr, 68, 1000), "Bad sound headfile\n"},
      {"sample index out of range", good_rus, with_word(good_hdr, 72, 2), "Bad sound headfile\n"},
  };
  for (const auto& c : cases) {
    error_report_trace_reset();
    write_files(c.rus, c.hdr);
    EXPECT_FALSE(start()) << c.what;
    EXPECT_EQ(reports(), 1u) << c.what;
    EXPECT_EQ(last_tag(), "SOUND") << c.what;
    // Only the start of the report is compared, as more text may follow the line break.
    EXPECT_EQ(last_report().rfind(c.report, 0), 0u) << c.what << ": " << last_report();
    EXPECT_EQ(g_sound.sample_count, 0) << c.what;
    EXPECT_EQ(g_sound.scheme_count, 0) << c.what;
    EXPECT_EQ(g_sound.channel_count, 0) << c.what;
    // A failed start must also close the data file and leave no samples, schemes or channels
    // behind.
    EXPECT_EQ(g_sound.data_file, SYSFILE_CLOSED) << c.what;
  }
}

TEST_F(SoundBank, MissingFilesAreReportedWithTheirPath) {
  EXPECT_FALSE(start());
  EXPECT_EQ(last_report(), "No sound datafile\n" + folder_ + "rus.");
  // The data file is looked for first, so a valid one without samples is needed to reach the
  // report about the head file.
  environment_.dir().write("sound/rus", rus_file({}));
  error_report_trace_reset();
  EXPECT_FALSE(start());
  EXPECT_EQ(last_report(), "No sound headfile\n" + folder_ + "hdr.");
}

// The start accepts the odd bit depth because buffers are made only at a play. The failed play
// must then leave no use counted and no channel taken.
TEST_F(SoundBank, UnloadableSamplesRefuseEveryPlay) {
  // 12-bit samples cannot be made into a buffer: the device says why.
  write_bank({{100, 0, 22050, 12}}, {{"odd", {0}}});
  ASSERT_TRUE(start());
  EXPECT_EQ(sound_play(scheme("odd"), 1.0f, 0), -1);
  EXPECT_EQ(g_sound_device->error_code, SOUND_ERROR_CREATE);
  EXPECT_EQ(g_sound.samples[0].use_count, 0);
  EXPECT_EQ(channel(0).kind, uint32_t(CHANNEL_FREE));
}

class SoundWithoutDevice : public SoundTest {
 protected:
  // The 0 makes the fixture run the session without a device.
  SoundWithoutDevice() : SoundTest(0) {}
};

TEST_F(SoundWithoutDevice, EverythingIsSilentAndSucceeds) {
  // No bank files either: nothing is read without a device.
  ASSERT_TRUE(start());
  EXPECT_EQ(g_sound.channel_count, 0);
  EXPECT_EQ(g_sound.scheme_count, 0);
  // The pointer starts as a non-null dummy, never followed, so the null check proves that the
  // lookup wrote to it.
  SOUND_SCHEME* found = reinterpret_cast<SOUND_SCHEME*>(&found);
  EXPECT_EQ(sound_find_scheme("anything", &found, 1, 0), 1);
  EXPECT_EQ(found, nullptr);

  LINE_TOKENIZER tokens;
  tokenizer_init(&tokens);
  tokenize_line(&tokens, "boom 0.5 perm 1 2");
  SOUND_REF ref;
  sound_ref_init(&ref);
  // The tokens are still counted as on a working device, so a caller reading on after the
  // reference finds its place; only the scheme stays null.
  EXPECT_EQ(sound_ref_parse(&ref, 0, &tokens, 1.0f, 0, 0), 5);
  EXPECT_EQ(ref.scheme, nullptr);
  EXPECT_EQ(sound_play(nullptr, 1.0f, 0), -1);
  EXPECT_EQ(sound_play_at(nullptr, 10, 10, 1.0f, 0), -1);
  sound_tick(1);
  sound_detach_unit(nullptr);
  EXPECT_EQ(reports(), 0u);
  EXPECT_FALSE(cd_worker_exists()) << "no music without a device";
}

}  // namespace
