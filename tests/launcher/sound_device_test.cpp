// The launcher's sound device opened and closed directly.
#include <gtest/gtest.h>

#include <algorithm>

#include "launcher/sound_device.h"
#include "launcher/sound_device_test_seam.h"
#include "platform/sound/sound.h"
#include "platform/sound/sound_test_seam.h"

namespace {

void expect_closed(const SOUND_DEVICE& device) {
  EXPECT_EQ(device.sound, nullptr);
  EXPECT_EQ(device.primary, nullptr);
  EXPECT_EQ(device.slots, nullptr);
  EXPECT_EQ(device.slot_count, 0);
  EXPECT_EQ(device.master_volume, 0);
  EXPECT_EQ(device.master_floor, -10000);
}

TEST(SoundDevice, ClosingWhenClosedDoesNothing) {
  ASSERT_NE(g_sound_device, nullptr) << "published at static initialisation";
  const int32_t error_code = g_sound_device->error_code;
  sound_device_close();
  expect_closed(*g_sound_device);
  EXPECT_EQ(g_sound_device->error_code, error_code);

  ASSERT_EQ(sound_device_open(nullptr, 3), 1);
  EXPECT_EQ(g_sound_device->slot_count, 3);
  sound_device_close();
  sound_device_close();
  expect_closed(*g_sound_device);
}

// A device that refuses 16-bit stereo opens in mono: the mixer then writes one sample
// per frame.
TEST(SoundDevice, RefusedStereoFallsBackToMono) {
  for (int refuse : {0, 1}) {
    SCOPED_TRACE(refuse);
    plat_sound_test_refuse_stereo(refuse);
    ASSERT_EQ(sound_device_open(nullptr, 2), 1);
    int16_t out[32];
    std::fill(std::begin(out), std::end(out), int16_t{0x5A5A});
    EXPECT_EQ(plat_sound_test_mix(g_sound_device->sound, out, 8), 8);
    const auto written = std::count_if(std::begin(out), std::end(out), [](int16_t v) { return v != 0x5A5A; });
    EXPECT_EQ(written, refuse ? 8 : 16);
    sound_device_close();
  }
  plat_sound_test_refuse_stereo(0);
}

// A failed open leaves everything closed with the error code of the step that failed;
// a later open clears it.
TEST(SoundDevice, FailedOpenLeavesTheDeviceClosed) {
  const struct {
    uint32_t refuse;
    int32_t error_code;
  } cases[] = {
      {SOUND_REFUSE_CREATE, SOUND_DEVICE_NOT_CREATED},
      {SOUND_REFUSE_COOPERATIVE, SOUND_DEVICE_COOPERATIVE_REFUSED},
      {SOUND_REFUSE_PRIMARY, SOUND_DEVICE_NO_PRIMARY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error_code);
    plat_sound_test_refuse(c.refuse);
    EXPECT_EQ(sound_device_open(nullptr, 4), 0);
    expect_closed(*g_sound_device);
    EXPECT_EQ(g_sound_device->error_code, c.error_code);
    EXPECT_NE(g_sound_device->last_result, SOUND_OK);
    plat_sound_test_refuse(0);
    EXPECT_EQ(sound_device_open(nullptr, 4), 1);
    EXPECT_EQ(g_sound_device->error_code, 0);
    sound_device_close();
  }
}

// Slots that cannot be allocated fail the open with code 11 and leave the device
// closed, released down to the DirectSound object; the next open works. Counts of 0
// allocate nothing and still open; counts over 32 are held to 32.
TEST(SoundDevice, FailedSlotAllocationLeavesTheDeviceClosed) {
  sound_device_test_refuse_slots(1);
  EXPECT_EQ(sound_device_open(nullptr, 4), 0);
  expect_closed(*g_sound_device);
  EXPECT_EQ(g_sound_device->error_code, SOUND_DEVICE_NO_SLOTS);
  EXPECT_EQ(g_sound_device->last_result, SOUND_OK) << "every platform step succeeded";

  EXPECT_EQ(sound_device_open(nullptr, 0), 1) << "no slots, nothing to allocate";
  EXPECT_EQ(g_sound_device->slot_count, 0);
  EXPECT_EQ(g_sound_device->error_code, 0);
  sound_device_close();
  sound_device_test_refuse_slots(0);

  ASSERT_EQ(sound_device_open(nullptr, 100), 1);
  EXPECT_EQ(g_sound_device->error_code, 0);
  EXPECT_EQ(g_sound_device->slot_count, SOUND_DEVICE_MAX_SLOTS);
  ASSERT_NE(g_sound_device->slots, nullptr);
  EXPECT_EQ(g_sound_device->slots[SOUND_DEVICE_MAX_SLOTS - 1].volume, -10000);
  sound_device_close();
  expect_closed(*g_sound_device);
}

// Releasing a slot stops and frees its buffer; without a device it leaves the slot alone.
TEST(SoundDevice, SlotRelease) {
  ASSERT_EQ(sound_device_open(nullptr, 1), 1);
  SOUND_DEVICE_SLOT& slot = g_sound_device->slots[0];
  ASSERT_EQ(plat_sound_create_buffer(g_sound_device->sound, 22050, 16, 64, &slot.buffer), SOUND_OK);
  slot.sample = reinterpret_cast<SOUND_SAMPLE*>(&slot);
  slot.start_tick = 1234;
  sound_slot_release(&slot);
  EXPECT_EQ(slot.buffer, nullptr);
  EXPECT_EQ(slot.sample, nullptr);
  EXPECT_EQ(slot.start_tick, 1234u);
  sound_device_close();

  SOUND_DEVICE_SLOT loose{};
  loose.sample = reinterpret_cast<SOUND_SAMPLE*>(&loose);
  sound_slot_release(&loose);
  EXPECT_NE(loose.sample, nullptr);
}

}  // namespace
