// Ambient sound: the mission's emitter file, one channel per scheme following its loudest
// source, finish schemes, the warm-up counter and pauses.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/engine/sound/sound_fixture.h"

namespace {

using namespace sound_fixture;
namespace fs = std::filesystem;

// One record of the mission's emitter file. On disk it takes 78 bytes: 64 of name, three 16-bit
// fields, a 32-bit float and two more 16-bit fields, with no padding between them.
struct Emitter {
  std::string name;   // written into 64 bytes, cut or padded
  int16_t x, y, range;
  float volume;
  int16_t min_ms, max_ms;
};

// Builds the file as a 32-bit count and then the records. The count is passed apart from the list
// so that a test can write one that disagrees with the records that follow.
std::vector<uint8_t> woofers_file(const std::vector<Emitter>& emitters, uint32_t count) {
  std::vector<uint8_t> out;
  put32(out, count);
  for (const Emitter& e : emitters) {
    std::string name = e.name;
    // A name of 64 characters or more fills the field and leaves no zero byte at its end; a
    // shorter one is padded with zeros.
    name.resize(64, '\0');
    out.insert(out.end(), name.begin(), name.end());
    put16(out, uint16_t(e.x));
    put16(out, uint16_t(e.y));
    put16(out, uint16_t(e.range));
    uint32_t bits;
    std::memcpy(&bits, &e.volume, 4);
    put32(out, bits);
    put16(out, uint16_t(e.min_ms));
    put16(out, uint16_t(e.max_ms));
  }
  return out;
}

class Ambient : public SoundTest {
 protected:
  // The base SetUp must come first, since it sets the clock, world and device that start() works
  // with. Sample 2, used by engine_finish, is the only one that does not loop, so the other
  // schemes sound until something stops them.
  void SetUp() override {
    SoundTest::SetUp();
    saved_dir_ = fs::current_path();
    fs::current_path(environment_.dir().path());   // the exchange folder is relative to it
    write_bank({{2205, 1}, {2205, 1}, {2205}, {2205, 1}, {2205, 1}},
               {{"engine", {0}}, {"engine_finish", {2}}, {"hum", {1}}, {"surf", {3}}, {"birds", {4}}});
    ASSERT_TRUE(start());
    sound_ref_init(&engine_);
    engine_.scheme = scheme("engine");
    engine_.volume = 1.0f;
    sound_ref_init(&hum_);
    hum_.scheme = scheme("hum");
    hum_.volume = 1.0f;
  }
  // The sound system is shut down while the test's folder is still current; then the old folder is
  // restored, because the current directory belongs to the whole process and would carry over into
  // later tests.
  void TearDown() override {
    SoundTest::TearDown();
    fs::current_path(saved_dir_);
  }
  void write_woofers(const std::vector<Emitter>& emitters, uint32_t count) {
    environment_.dir().write("XCHNG/TOGAME/mis_woofers", woofers_file(emitters, count));
  }
  // A unit of the world at screen offset dx from the middle of the view.
  void put_unit(int* unit, const SOUND_REF* ref, int32_t dx) {
    // A unit already listed is only moved: its ref stays the one given on the first call. To give
    // a unit another ref, clear world_.units first.
    int32_t x, y;
    world_.middle_plus(dx, 0, &x, &y);
    for (auto& s : world_.units)
      if (s.object == unit) {
        s.x = x, s.y = y;
        return;
      }
    world_.units.push_back({SOUND_SOURCE_UNIT, unit, ref, x, y});
  }
  std::vector<int> channels_of(const char* name, uint32_t kind) {
    std::vector<int> found;
    for (int i = 0; i < g_sound.channel_count; ++i)
      if (channel(i).kind == kind && channel(i).scheme == scheme(name)) found.push_back(i);
    return found;
  }
  // Works from the view as it is at the time of the call. With the camera at 0, 0 the result is
  // 500 + dx / 2, so 300 gives 650.
  int point_x(int32_t dx) {
    int32_t x, y;
    world_.middle_plus(dx, 0, &x, &y);
    return x;
  }

  fs::path saved_dir_;
  // The world keeps pointers to these refs, so a change to one reaches each unit listed with it.
  SOUND_REF engine_, hum_;
  // Only the addresses matter: they stand for units and are compared, and the values are not used.
  int tank_a_ = 0, tank_b_ = 0;
};

TEST_F(Ambient, WoofersFileKeepsEmittersWhoseSchemeExists) {
  write_woofers({{"surf", 100, 200, 500, 0.7f, 1000, 3000},
                 {std::string(64, 'a'), 1, 1, 1, 1.0f, 0, 0},   // no terminator within its field
                 {"birds", -50, 60, 0, 0.5f, 500, 200},           // maximum below minimum
                 {"nothing", 0, 0, 0, 1.0f, 0, 0},
                 {"hum", 0, 0, 0, 1.0f, -300, 100}},
                5);
  ASSERT_EQ(woofers_load(), 1);
  EXPECT_EQ(reports(), 0u) << "unknown schemes are dropped without a word";
  // The 64-letter name and "nothing" match no scheme. The rest close up in file order: surf 0,
  // birds 1, hum 2.
  ASSERT_EQ(g_woofer_count, 3u);
  const WOOFER& surf = g_woofers[0];
  EXPECT_EQ(surf.ref.scheme, scheme("surf"));
  EXPECT_FLOAT_EQ(surf.ref.volume, 0.7f);
  EXPECT_EQ(surf.ref.repeat_ms, 1000u);
  EXPECT_EQ(surf.x, 100);
  EXPECT_EQ(surf.y, 200);
  EXPECT_EQ(surf.range, 500);
  EXPECT_EQ(surf.min_interval, 1000);
  EXPECT_EQ(surf.interval_spread, 2000);
  EXPECT_EQ(g_woofers[1].x, -50);
  // 200 - 500 would be negative, so the spread is held to 0.
  EXPECT_EQ(g_woofers[1].interval_spread, 0);
  EXPECT_EQ(g_woofers[2].min_interval, 0) << "a negative interval plays without a wait";
  // The minimum is raised from -300 to 0 before the spread is taken: 100 - 0 = 100, not 400.
  EXPECT_EQ(g_woofers[2].interval_spread, 100);

  // Each tick draws the interval anew between the minimum and the maximum.
  for (int i = 0; i < 20; ++i) {
    sound_tick(1);
    EXPECT_GE(surf.ref.repeat_ms, 1000u);
    // The maximum itself is not reached: the draw adds less than the spread of 2000 to 1000.
    EXPECT_LT(surf.ref.repeat_ms, 3000u);
  }
}

TEST_F(Ambient, DamagedWoofersFilesAreReported) {
  std::vector<Emitter> two(2, {"surf", 0, 0, 0, 1.0f, 0, 0});
  std::vector<Emitter> many(257, {"surf", 0, 0, 0, 1.0f, 0, 0});
  // The 257 records match their count, so only the limit can refuse them. The huge count times 78
  // bytes is a multiple of 2^32, so a 32-bit size would wrap to 0 and seem to fit. The last file
  // is shorter than the count field.
  const struct {
    const char* what;
    std::vector<uint8_t> file;
    const char* report;
  } cases[] = {
      {"more than 256 emitters", woofers_file(many, 257), "Bad woofers file"},
      {"count past the file", woofers_file(two, 3), "Bad woofers file"},
      {"huge count", woofers_file(two, 0x80000000u), "Bad woofers file"},
      {"no count", {1, 0}, "Bad woofers file"},
  };
  for (const auto& c : cases) {
    error_report_trace_reset();
    environment_.dir().write("XCHNG/TOGAME/mis_woofers", c.file);
    EXPECT_EQ(woofers_load(), 0) << c.what;
    EXPECT_EQ(last_tag(), "SOUND_WOOFERS") << c.what;
    // Only the start of the text is compared; whatever follows it may differ from case to case.
    EXPECT_EQ(last_report().rfind(c.report, 0), 0u) << c.what << ": " << last_report();
    EXPECT_EQ(g_woofer_count, 0u) << c.what;
  }
  // A missing file is told apart from a damaged one by its own text.
  fs::remove(environment_.dir().path() / "XCHNG/TOGAME/mis_woofers");
  error_report_trace_reset();
  EXPECT_EQ(woofers_load(), 0);
  EXPECT_EQ(last_report(), "no woofers");
}

TEST_F(Ambient, TwoSourcesOfOneSchemeShareOneChannelThatFollowsTheLouder) {
  put_unit(&tank_a_, &engine_, 0);
  put_unit(&tank_b_, &engine_, 1000);
  sound_tick(1);
  ASSERT_EQ(channels_of("engine", CHANNEL_ATTACHED).size(), 1u);
  const int index = channels_of("engine", CHANNEL_ATTACHED)[0];
  // Unit a is inside the full-volume circle. Unit b at 1000 has a distance value of 1000000 -
  // 160000 = 840000, which gives about 0.91.
  EXPECT_EQ(channel(index).source, &tank_a_);
  EXPECT_FLOAT_EQ(channel(index).volume, 1.0f);
  EXPECT_FLOAT_EQ(channel(index).priority, 1.0f);
  EXPECT_EQ(engine_.scheme->next_allowed, g_now);

  put_unit(&tank_a_, &engine_, 1500);
  put_unit(&tank_b_, &engine_, -200);
  g_now += 40;
  sound_tick(1);
  // The same index shows that the playing channel is handed over to the other unit, with no second
  // one started.
  ASSERT_EQ(channels_of("engine", CHANNEL_ATTACHED), std::vector<int>{index});
  EXPECT_EQ(channel(index).source, &tank_b_);
  EXPECT_EQ(channel(index).x, point_x(-200));
  EXPECT_EQ(device_->slot(index).pan, int32_t(-200.0f / 4096.0f * 10000.0f));
}

// At most 256 schemes are heard in a tick; a further one replaces the quietest entry,
// so a loud newcomer still gets its channel when 256 quieter schemes came first.
TEST_F(Ambient, A257thSchemeReplacesTheQuietestCandidate) {
  sound_done();
  std::vector<BankScheme> schemes;
  for (int i = 0; i <= 256; ++i) schemes.push_back({"s" + std::to_string(i), {0}});
  write_bank({{2205, 1}}, schemes);
  ASSERT_TRUE(start());
  // Both vectors get their full size at once, because the world keeps pointers to their elements
  // and growth would move them.
  std::vector<SOUND_REF> refs(257);
  std::vector<int> units(257);
  for (int i = 0; i <= 256; ++i) {
    sound_ref_init(&refs[i]);
    SOUND_SCHEME* found = scheme(("s" + std::to_string(i)).c_str());
    ASSERT_NE(found, nullptr) << i;
    refs[i].scheme = found;   // a packed record: its fields are not bound to references
    // All units stand at the middle, where the attenuation is 1, so volume alone ranks them.
    refs[i].volume = i == 0 ? 0.55f : i < 256 ? 0.6f : 1.0f;   // s0 the quietest, s256 the loudest and last
    put_unit(&units[i], &refs[i], 0);
  }
  sound_tick(1);
  EXPECT_EQ(channels_of("s256", CHANNEL_ATTACHED).size(), 1u) << "the 257th scheme took the quietest entry";
  EXPECT_TRUE(channels_of("s0", CHANNEL_ATTACHED).empty());
}

TEST_F(Ambient, TwoWoofersOfOneSchemeGiveOneChannelAtTheLouder) {
  // Just outside the full-volume circle, within their range of distance values.
  int32_t near_x, near_y, far_x, far_y;
  world_.middle_plus(430, 0, &far_x, &far_y);
  world_.middle_plus(406, 0, &near_x, &near_y);
  // The distance values are 430 * 430 - 160000 = 24900 and 406 * 406 - 160000 = 4836, both under
  // the range of 30000. The louder is listed second, so file order cannot explain the result.
  write_woofers({{"surf", int16_t(far_x), int16_t(far_y), 30000, 1.0f, 0, 0},
                 {"surf", int16_t(near_x), int16_t(near_y), 30000, 1.0f, 0, 0}},
                2);
  ASSERT_EQ(woofers_load(), 1);
  sound_tick(1);
  const std::vector<int> surf = channels_of("surf", CHANNEL_ATTACHED);
  ASSERT_EQ(surf.size(), 1u);
  EXPECT_EQ(channel(surf[0]).source, &g_woofers[1]);
  EXPECT_EQ(channel(surf[0]).source_kind, uint32_t(SOUND_SOURCE_WOOFER));
  EXPECT_EQ(channel(surf[0]).x, near_x);
  // With both inside the circle neither is louder: the first one found keeps the channel.
  world_.view_.camera_x += 30;
  g_now += 40;
  // The offsets are now 400 and 376, so both attenuations are exactly 1.
  sound_tick(1);
  EXPECT_EQ(channels_of("surf", CHANNEL_ATTACHED), surf);
  EXPECT_EQ(channel(surf[0]).source, &g_woofers[0]);
  EXPECT_EQ(channel(surf[0]).x, far_x);
}

TEST_F(Ambient, QuietSourcesAreNotHeardThoughAOneShotThereIs) {
  put_unit(&tank_a_, &engine_, 2500);   // attenuation about 0.32
  sound_tick(1);
  EXPECT_TRUE(channels_of("engine", CHANNEL_ATTACHED).empty());
  int32_t x, y;
  world_.middle_plus(2500, 0, &x, &y);
  // The same place is loud enough for a single request: ambient sources have to pass a higher bar
  // than one-shots.
  EXPECT_GE(sound_play_at(scheme("hum"), x, y, 1.0f, 0), 0);
}

TEST_F(Ambient, TheFinishSchemePlaysOnceWhenTheLastSourceLeavesSight) {
  put_unit(&tank_a_, &engine_, 300);
  sound_tick(1);
  ASSERT_EQ(channels_of("engine", CHANNEL_ATTACHED).size(), 1u);
  world_.units.clear();   // no longer seen by the local side
  g_now += 40;
  sound_tick(1);
  EXPECT_TRUE(channels_of("engine", CHANNEL_ATTACHED).empty());
  // The finish sound is a point sound, left where the source was last heard, at offset 300.
  const std::vector<int> finish = channels_of("engine_finish", CHANNEL_AT_POINT);
  ASSERT_EQ(finish.size(), 1u);
  EXPECT_EQ(channel(finish[0]).x, point_x(300));
  EXPECT_FLOAT_EQ(channel(finish[0]).volume, 1.0f);
  g_now += 40;
  sound_tick(1);
  EXPECT_EQ(channels_of("engine_finish", CHANNEL_AT_POINT), finish) << "played once";
  // An unchanged start time rules out a restart on the same channel.
  EXPECT_EQ(channel(finish[0]).start_time, g_now - 40);

  // A scheme without a finish scheme just stops.
  put_unit(&tank_a_, &hum_, 0);
  sound_tick(1);
  ASSERT_EQ(channels_of("hum", CHANNEL_ATTACHED).size(), 1u);
  world_.units.clear();
  sound_tick(1);
  EXPECT_TRUE(channels_of("hum", CHANNEL_ATTACHED).empty());
}

TEST_F(Ambient, TheWarmUpCounterHoldsNewSoundsAfterAShortage) {
  put_unit(&tank_a_, &engine_, 0);
  // SetUp leaves the warm-up counter very high, so this first sound starts without a wait.
  sound_tick(1);
  ASSERT_EQ(channels_of("engine", CHANNEL_ATTACHED).size(), 1u);
  // Three long plain sounds leave one channel (the ambient one) to spare.
  const int busy[3] = {sound_play(scheme("surf"), 1.0f, 0), sound_play(scheme("birds"), 1.0f, 0),
                       sound_play(scheme("hum"), 1.0f, 0)};
  ASSERT_GE(busy[2], 0);
  sound_tick(1);
  // All four channels are busy, and this shortage sets the counter back to 0.
  EXPECT_EQ(g_ambient_warmup, 0u);
  sound_channel_stop(g_sound_device, &device_->slot(busy[2]));   // now one free, one ambient
  put_unit(&tank_b_, &hum_, 100);
  // The counter rises by 2 a tick, matching the one free and the one ambient channel, and reaches
  // 148 after 74 ticks. The clock stands still here, so the wait is counted in ticks, not in
  // milliseconds.
  for (int tick = 1; tick <= 74; ++tick) {
    put_unit(&tank_a_, &engine_, tick * 4);
    sound_tick(1);
    ASSERT_EQ(g_ambient_warmup, uint32_t(2 * tick));
    ASSERT_TRUE(channels_of("hum", CHANNEL_ATTACHED).empty()) << tick;
    ASSERT_EQ(channel(channels_of("engine", CHANNEL_ATTACHED)[0]).x, point_x(tick * 4)) << "followed meanwhile";
  }
  // The 75th tick brings the counter to 150, and the held sound starts in that same tick.
  sound_tick(1);
  EXPECT_EQ(g_ambient_warmup, 150u);
  EXPECT_EQ(channels_of("hum", CHANNEL_ATTACHED).size(), 1u);
}

TEST_F(Ambient, PausingSilencesAmbientChannelsUntilTheGameGoesOn) {
  put_unit(&tank_a_, &engine_, 0);
  sound_tick(1);
  ASSERT_EQ(channels_of("engine", CHANNEL_ATTACHED).size(), 1u);
  // The unit stays in the world throughout, so only the pause flag can silence the channel and
  // bring it back.
  g_game.pause_flags = 1;
  sound_tick(0);
  EXPECT_TRUE(channels_of("engine", CHANNEL_ATTACHED).empty());
  sound_tick(1);
  EXPECT_TRUE(channels_of("engine", CHANNEL_ATTACHED).empty());
  g_game.pause_flags = 0;
  sound_tick(1);
  EXPECT_EQ(channels_of("engine", CHANNEL_ATTACHED).size(), 1u);
}

TEST_F(Ambient, AWooferOfRange0IsHeardOnlyInsideTheFullVolumeCircle) {
  int32_t inside_x, inside_y, outside_x, outside_y;
  world_.middle_plus(400, 0, &inside_x, &inside_y);
  // 402 and not 401: halving in middle_plus would round 401 back to a point at offset 400. The
  // distance value here is 161604 - 160000 = 1604, above the range of 0, while at 400 it is
  // exactly 0.
  world_.middle_plus(402, 0, &outside_x, &outside_y);
  write_woofers({{"surf", int16_t(inside_x), int16_t(inside_y), 0, 1.0f, 0, 0},
                 {"birds", int16_t(outside_x), int16_t(outside_y), 0, 1.0f, 0, 0}},
                2);
  ASSERT_EQ(woofers_load(), 1);
  sound_tick(1);
  ASSERT_EQ(channels_of("surf", CHANNEL_ATTACHED).size(), 1u);
  EXPECT_EQ(channel(channels_of("surf", CHANNEL_ATTACHED)[0]).source, &g_woofers[0]);
  EXPECT_TRUE(channels_of("birds", CHANNEL_ATTACHED).empty());
  woofers_free();
  // The channel stays attached and keeps its scheme; only its pointer into the freed emitters is
  // cleared, which would otherwise dangle.
  EXPECT_EQ(channel(channels_of("surf", CHANNEL_ATTACHED)[0]).source, nullptr) << "freed emitters are forgotten";
}

}  // namespace
