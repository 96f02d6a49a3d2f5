// Sound channels: levels, channel takeover, variants, attenuation and pan of map points,
// the repeat interval, reaping of ended slots and the per-frame update.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/engine/sound/sound_fixture.h"

namespace {

using namespace sound_fixture;

TEST(SoundLevels, GainsAndPansBecomeHundredthsOfADecibel) {
  const struct {
    float gain;
    int32_t level;
  } gains[] = {{1.0f, 0}, {0.5f, -1000}, {0.25f, -2000}, {0.2f, -2321}, {0.8f, -321},
               {1.0f / 1024.0f, -10000}, {0.0f, -10000}, {-1.0f, -10000}, {1.5f, 0}};
  for (const auto& c : gains) EXPECT_EQ(sound_level_of_gain(c.gain), c.level) << c.gain;

  SOUND_DEVICE device{};
  const struct {
    float pan;
    int32_t level, reversed;
  } pans[] = {{0.0f, 0, 0}, {0.5f, 5000, -5000}, {-0.25f, -2500, 2500}, {1.0f, 10000, -10000}, {3.0f, 10000, -10000}};
  for (const auto& c : pans) {
    device.reverse_pan = 0;
    EXPECT_EQ(sound_level_of_pan(&device, c.pan), c.level) << c.pan;
    device.reverse_pan = 1;
    EXPECT_EQ(sound_level_of_pan(&device, c.pan), c.reversed) << c.pan;
  }
}

class SoundChannels : public SoundTest {
 protected:
  // Four plain schemes on their own samples, a two-variant scheme, a looping one.
  void start_bank() {
    write_bank({{2205}, {2205}, {2205}, {2205}, {2205}, {2205}, {2205}, {2205, 1}},
               {{"a", {0}}, {"b", {1}}, {"c", {2}}, {"d", {3}}, {"e", {4}}, {"pair", {5, 6}}, {"loop", {7}}});
    ASSERT_TRUE(start());
  }
  // Map point (x, y) at screen offset (dx, dy) from the middle of the view.
  std::pair<int32_t, int32_t> at(int32_t dx, int32_t dy = 0) {
    int32_t x, y;
    world_.middle_plus(dx, dy, &x, &y);
    return {x, y};
  }
};

TEST_F(SoundChannels, TakeoverWhenEveryChannelIsBusyAtPriorityHalf) {
  const struct {
    float priority;
    uint32_t elapsed_ms;   // since the busy channels started
    int channel;           // taken, or -1 refused
  } cases[] = {
      {0.4f, 5000, -1}, {0.6f, 0, 0}, {0.5f, 699, -1}, {0.5f, 700, 0}, {0.5f, 5000, 0},
  };
  for (const auto& c : cases) {
    sound_done();
    g_now = 100000;
    start_bank();
    for (const char* name : {"a", "b", "c", "d"}) ASSERT_GE(sound_play(scheme(name), 0.5f, 0), 0);
    g_now += c.elapsed_ms;
    EXPECT_EQ(sound_play(scheme("e"), c.priority, 0), c.channel) << c.priority << " after " << c.elapsed_ms;
    EXPECT_EQ(channel(0).scheme, scheme(c.channel == 0 ? "e" : "a")) << c.priority;
    // A taken channel plays the new sound; the others are untouched.
    EXPECT_EQ(channel(1).scheme, scheme("b"));
    EXPECT_EQ(g_sound.samples[0].use_count, c.channel == 0 ? 0 : 1);
  }
}

TEST_F(SoundChannels, TheQuietestChannelIsTakenAndLoudOnesNever) {
  start_bank();
  sound_play(scheme("a"), 0.9f, 0);
  sound_play(scheme("b"), 0.3f, 0);
  sound_play(scheme("c"), 0.3f, 0);
  channel(3).kind = CHANNEL_PLAIN;   // a channel held at an untouchable priority
  channel(3).priority = 10000.0f;
  EXPECT_EQ(sound_play(scheme("e"), 0.4f, 0), 1) << "the first of the equal quietest";
  channel(3).kind = CHANNEL_FREE;
}

TEST_F(SoundChannels, VariantsNotPlayingComeFirstThenThoseStarted1000msAgo) {
  start_bank();
  SOUND_SCHEME* pair = scheme("pair");
  const int first = sound_play(pair, 1.0f, 0);
  const int second = sound_play(pair, 1.0f, 0);
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  EXPECT_NE(channel(first).variant, channel(second).variant) << "the variant nothing plays";
  EXPECT_EQ(sound_play(pair, 1.0f, 0), -1) << "both samples started less than 1000 ms ago";
  g_now += 999;
  EXPECT_EQ(sound_play(pair, 1.0f, 0), -1);
  g_now += 1;
  EXPECT_EQ(sound_play(pair, 1.0f, 0), 2);
}

TEST_F(SoundChannels, AttenuationAndPanAtTheMiddleTheEdgeAndBeyond) {
  start_bank();
  world_.view_ = {160, 80, 800, 600};
  const struct {
    int32_t dx, dy;   // screen offset from the middle of the view
    float attenuation, pan;
    int64_t d;
  } cases[] = {
      {0, 0, 1.0f, 0.0f, 0},
      {400, 0, 1.0f, 400.0f / 4096.0f, 0},                  // the edge of the full-volume circle
      {-400, 0, 1.0f, -400.0f / 4096.0f, 0},
      {0, 200, 1.0f, 0.0f, 0},                              // 200 rows down is 400 after un-halving
      {2000, 0, 1.0f - 3840000.0f / 9000000.0f, 2000.0f / 4096.0f, 3840000},
      {6000, 0, 0.0f, 1.0f, 36000000 - 160000},
  };
  for (const auto& c : cases) {
    const auto [x, y] = at(c.dx, c.dy);
    float attenuation = -1, pan = -1;
    EXPECT_EQ(sound_point_level(x, y, &attenuation, &pan), c.d) << c.dx << "," << c.dy;
    EXPECT_FLOAT_EQ(attenuation, c.attenuation) << c.dx << "," << c.dy;
    EXPECT_FLOAT_EQ(pan, c.pan) << c.dx << "," << c.dy;
  }

  // Played there: the world volume times the attenuation, the point's pan.
  const auto [x, y] = at(2000);
  const int index = sound_play_at(scheme("a"), x, y, 0.5f, 0);
  ASSERT_EQ(index, 0);
  const float attenuation = 1.0f - 3840000.0f / 9000000.0f;
  EXPECT_EQ(channel(0).kind, uint32_t(CHANNEL_AT_POINT));
  EXPECT_FLOAT_EQ(channel(0).priority, 0.5f * attenuation);
  EXPECT_EQ(device_->slot(0).volume, sound_level_of_gain(g_sound.world_volume * attenuation));
  EXPECT_EQ(device_->slot(0).pan, int32_t(2000.0f / 4096.0f * 10000.0f));
  EXPECT_EQ(device_->slot(0).cutoff_volume, -2321);

  // Beyond 9000000 a free channel is chosen, but the silent level is below the cut-off.
  const auto [fx, fy] = at(6000);
  EXPECT_EQ(sound_play_at(scheme("b"), fx, fy, 1.0f, 0), -1);
  EXPECT_EQ(g_sound_device->error_code, SOUND_ERROR_TOO_QUIET);
  EXPECT_EQ(channel(1).kind, uint32_t(CHANNEL_FREE));
}

TEST_F(SoundChannels, TheRepeatIntervalBlocksReplaysEvenAfterAFailedStart) {
  start_bank();
  const auto [far_x, far_y] = at(6000);
  const auto [x, y] = at(0);
  SOUND_SCHEME* a = scheme("a");
  const uint32_t t = g_now;
  EXPECT_EQ(sound_play_at(a, far_x, far_y, 1.0f, 2000), -1) << "too quiet to start";
  EXPECT_EQ(a->next_allowed, t + 2000);
  g_now = t + 1999;
  EXPECT_EQ(sound_play_at(a, x, y, 1.0f, 2000), -1);
  EXPECT_EQ(a->next_allowed, t + 2000) << "a refused request changes nothing";
  g_now = t + 2000;
  EXPECT_EQ(sound_play_at(a, x, y, 1.0f, 2000), 0);
  EXPECT_EQ(a->next_allowed, t + 4000);
}

// An interval of 2^31 ms or more would wrap the signed next-allowed test and allow an
// immediate replay: it is held to 2^31 - 1.
TEST_F(SoundChannels, HugeRepeatIntervalsStillBlockReplays) {
  start_bank();
  const auto [x, y] = at(0);
  for (uint32_t interval : {0x80000000u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(interval);
    sound_done();
    ASSERT_TRUE(start());
    SOUND_SCHEME* a = scheme("a");
    const uint32_t t = g_now;
    ASSERT_EQ(sound_play_at(a, x, y, 1.0f, interval), 0);
    EXPECT_EQ(a->next_allowed, t + 0x7FFFFFFFu);
    g_now = t + 1;
    EXPECT_EQ(sound_play_at(a, x, y, 1.0f, interval), -1);
    g_now = t + 0x7FFFFFFEu;
    EXPECT_EQ(sound_play_at(a, x, y, 1.0f, interval), -1);
    g_now = t;
  }
}

TEST_F(SoundChannels, EndedSlotsAreReapedAfter300msAndTheirChannelsResetInTheSameFrame) {
  start_bank();
  ASSERT_EQ(sound_play(scheme("a"), 1.0f, 0), 0);
  ASSERT_EQ(sound_play(scheme("loop"), 1.0f, 0), 1);
  device_->mix(3000);   // past the end of the 2205-frame sample; the loop goes on
  g_now += 299;
  sound_tick(0);
  EXPECT_NE(device_->slot(0).sample, nullptr) << "not before 300 ms";
  EXPECT_EQ(channel(0).kind, uint32_t(CHANNEL_PLAIN));
  g_now += 1;
  sound_tick(0);
  EXPECT_EQ(device_->slot(0).sample, nullptr);
  EXPECT_EQ(device_->slot(0).buffer, nullptr);
  EXPECT_EQ(channel(0).kind, uint32_t(CHANNEL_FREE));
  EXPECT_EQ(channel(0).variant, -1);
  EXPECT_EQ(channel(1).kind, uint32_t(CHANNEL_PLAIN)) << "a looping sample plays on";
}

TEST_F(SoundChannels, PositionedSoundsFollowTheViewAndAttachedOnesTheirSource) {
  start_bank();
  const auto [x, y] = at(0);
  ASSERT_EQ(sound_play_at(scheme("a"), x, y, 1.0f, 0), 0);
  world_.view_.camera_x += 2000;   // the view moves: the point is now 2000 pixels left
  sound_tick(0);
  EXPECT_EQ(device_->slot(0).pan, int32_t(-2000.0f / 4096.0f * 10000.0f));
  EXPECT_LT(channel(0).priority, 1.0f);
  world_.view_.camera_x += 4000;   // out of hearing: the slot falls below its cut-off
  sound_tick(0);
  EXPECT_EQ(device_->slot(0).sample, nullptr);
  EXPECT_EQ(channel(0).kind, uint32_t(CHANNEL_FREE));

  // An attached channel moves with its unit until the unit is detached.
  world_.view_.camera_x -= 6000;
  int unit = 0;
  world_.units.push_back({SOUND_SOURCE_UNIT, &unit, nullptr, x, y});
  ASSERT_EQ(sound_play_at(scheme("loop"), x, y, 1.0f, 0), 0);
  channel(0).kind = CHANNEL_ATTACHED;
  channel(0).source_kind = SOUND_SOURCE_UNIT;
  channel(0).source = &unit;
  const auto [ux, uy] = at(1000);
  world_.units[0].x = ux;
  world_.units[0].y = uy;
  sound_tick(0);
  EXPECT_EQ(channel(0).x, ux);
  EXPECT_EQ(channel(0).y, uy);
  sound_detach_unit(reinterpret_cast<const UNIT*>(&unit));
  EXPECT_EQ(channel(0).source, nullptr);
  world_.units[0].x = x;
  sound_tick(0);
  EXPECT_EQ(channel(0).x, ux) << "a detached channel stays where it was";
}

TEST_F(SoundChannels, MasterVolumeBelowItsFloorStopsEverything) {
  start_bank();
  EXPECT_EQ(g_sound_device->master_floor, -2321);
  EXPECT_EQ(g_sound_device->master_volume, 0);
  ASSERT_EQ(sound_play(scheme("loop"), 1.0f, 0), 0);
  sound_device_set_master(g_sound_device, 0.1f);
  EXPECT_EQ(device_->slot(0).sample, nullptr);
  EXPECT_EQ(sound_play(scheme("a"), 1.0f, 0), -1);
  EXPECT_EQ(g_sound_device->error_code, SOUND_ERROR_TOO_QUIET);
  sound_device_set_master(g_sound_device, 1.0f);
  sound_tick(0);   // the channel whose slot was stopped is freed
  EXPECT_EQ(channel(0).kind, uint32_t(CHANNEL_FREE));
  EXPECT_EQ(sound_play(scheme("a"), 1.0f, 0), 0);
}

}  // namespace
