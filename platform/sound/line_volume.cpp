// The mixer stand-in's CD line volume: two channel values shared by the mixer calls,
// the CD stand-in's worker and the audio thread, so each is an atomic word.
#include "platform/sound/line_volume.h"

#include <atomic>

namespace {

// Answers mixer queries for one CD line with one volume control, and supplies the gain that the CD
// mix applies. A caller gets the line id, uses it to get the control id, and reads or sets the
// values with that. Both channel volumes start at full, and the hide switch makes the line and its
// control unfindable without changing the gain.
constexpr uint32_t CD_LINE_ID = 0x10;
constexpr uint32_t CD_VOLUME_CONTROL_ID = 0x11;
constexpr uint32_t CD_LINE_CHANNELS = 2;

std::atomic<uint32_t> g_volume[CD_LINE_CHANNELS] = {MIXER_VOLUME_MAX, MIXER_VOLUME_MAX};
std::atomic<int> g_hide_cd_line{0};

uint32_t clamp_volume(uint32_t value) { return value > MIXER_VOLUME_MAX ? MIXER_VOLUME_MAX : value; }

bool is_volume_control(uint32_t control_id) { return control_id == CD_VOLUME_CONTROL_ID && !g_hide_cd_line.load(); }

// One value stands for both channels, two address them separately.
bool count_fits(uint32_t count) { return count == 1 || count == CD_LINE_CHANNELS; }

}  // namespace

int32_t plat_mixer_get_caps(uint32_t mixer, uint32_t* line_count) {
  if (mixer != 0) return MIXER_BAD_DEVICE;
  if (line_count == nullptr) return MIXER_BAD_ARGUMENT;
  *line_count = 1;
  return MIXER_OK;
}

int32_t plat_mixer_get_line(uint32_t mixer, uint32_t component_type, uint32_t* line_id, uint32_t* channels) {
  if (mixer != 0) return MIXER_BAD_DEVICE;
  if (line_id == nullptr || channels == nullptr) return MIXER_BAD_ARGUMENT;
  if (component_type != MIXER_LINE_COMPACT_DISC || g_hide_cd_line.load()) return MIXER_NO_LINE;
  *line_id = CD_LINE_ID;
  *channels = CD_LINE_CHANNELS;
  return MIXER_OK;
}

int32_t plat_mixer_get_control(uint32_t line_id, uint32_t control_type, uint32_t* control_id) {
  if (control_id == nullptr) return MIXER_BAD_ARGUMENT;
  if (line_id != CD_LINE_ID || g_hide_cd_line.load()) return MIXER_NO_LINE;
  if (control_type != MIXER_CONTROL_VOLUME) return MIXER_NO_CONTROL;
  *control_id = CD_VOLUME_CONTROL_ID;
  return MIXER_OK;
}

int32_t plat_mixer_get_values(uint32_t control_id, uint32_t* values, uint32_t count) {
  if (!is_volume_control(control_id)) return MIXER_NO_CONTROL;
  if (values == nullptr || !count_fits(count)) return MIXER_BAD_ARGUMENT;
  // With a count of 1 only the first channel is reported, even if the second differs.
  for (uint32_t i = 0; i < count; ++i) values[i] = g_volume[i].load();
  return MIXER_OK;
}

int32_t plat_mixer_set_values(uint32_t control_id, const uint32_t* values, uint32_t count) {
  if (!is_volume_control(control_id)) return MIXER_NO_CONTROL;
  if (values == nullptr || !count_fits(count)) return MIXER_BAD_ARGUMENT;
  // Values above the maximum are clamped, not refused. The channels are stored one after the
  // other, so a concurrent reader may see a new first and an old second value.
  for (uint32_t i = 0; i < CD_LINE_CHANNELS; ++i) g_volume[i].store(clamp_volume(values[count == 1 ? 0 : i]));
  return MIXER_OK;
}

int32_t plat_line_volume_gain(int channel) {
  if (channel < 0 || channel >= int(CD_LINE_CHANNELS)) return 0;
  // 65535 is unity: scale to 16.16 so that full volume leaves the samples as they are.
  const uint64_t value = g_volume[channel].load();
  // Adding half the divisor rounds to nearest: 65535 gives exactly 65536, and 32768 gives 32769.
  return int32_t((value * 65536 + MIXER_VOLUME_MAX / 2) / MIXER_VOLUME_MAX);
}

void plat_mixer_test_hide_cd_line(int hide) { g_hide_cd_line.store(hide); }

void plat_mixer_test_reset() {
  for (auto& volume : g_volume) volume.store(MIXER_VOLUME_MAX);
  g_hide_cd_line.store(0);
}
