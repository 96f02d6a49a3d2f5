// The mixer stand-in: mixer device 0 with one line, the CD line (2 channels), and its
// volume control, which scales the CD stand-in's music. The system mixer is never touched.
#pragma once
#include <cstdint>

enum : int32_t {
  MIXER_OK = 0,
  MIXER_BAD_DEVICE = 1,    // no such mixer device
  MIXER_NO_LINE = 2,       // the device has no line of that component type
  MIXER_NO_CONTROL = 3,    // the line has no control of that type
  MIXER_BAD_ARGUMENT = 4,  // null pointer or a channel count the control does not take
};
enum : uint32_t { MIXER_LINE_COMPACT_DISC = 1 };   // component types
enum : uint32_t { MIXER_CONTROL_VOLUME = 1 };      // control types
constexpr uint32_t MIXER_VOLUME_MAX = 65535;

// Capabilities of a mixer device: its destination line count. Only device 0 exists.
int32_t plat_mixer_get_caps(uint32_t mixer, uint32_t* line_count);
// The line of a component type on a device: its id and channel count.
int32_t plat_mixer_get_line(uint32_t mixer, uint32_t component_type, uint32_t* line_id, uint32_t* channels);
// The control of a type on a line: its id.
int32_t plat_mixer_get_control(uint32_t line_id, uint32_t control_type, uint32_t* control_id);
// Reads or writes a control's values, 0..65535. A count of 1 treats the control as uniform
// (a write sets every channel, a read gives channel 0); otherwise count must be the
// line's channel count. Written values above 65535 are kept as 65535.
int32_t plat_mixer_get_values(uint32_t control_id, uint32_t* values, uint32_t count);
int32_t plat_mixer_set_values(uint32_t control_id, const uint32_t* values, uint32_t count);

// The CD line's gain of channel 0 (left) or 1 (right) in 16.16 fixed point, for the mixer.
int32_t plat_line_volume_gain(int channel);

// Test hooks: hide the CD line (every lookup of it fails, as on a card without one);
// put both channels back to full volume.
void plat_mixer_test_hide_cd_line(int hide);
void plat_mixer_test_reset();
