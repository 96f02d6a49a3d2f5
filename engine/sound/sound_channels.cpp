// Sound channels: the device slot methods, levels, the channel and variant choice, the play
// requests and the per-frame update of positioned and attached channels.
#include "engine/sound/sound_channels.h"

#include <cmath>

#include "common/sound_device.h"
#include "engine/module/memory.h"
#include "engine/maths/random.h"
#include "engine/module/module_globals.h"
#include "engine/sound/sound_bank.h"
#include "engine/sound/sound_manager.h"
#include "engine/sound/sound_ref.h"
#include "platform/sound/sound.h"

namespace {

// Plays schemes on a table of channels, where channel i drives device slot i. A request is ranked,
// takes a channel, picks a variant and starts it, and the sample stays held until the channel is
// reset. Two records have to agree: the slot's sample tells whether a sound occupies the device,
// the channel's kind whether a request owns it. A slot can empty by itself, through reaping, a
// cut-off or a master change, and the update of each frame then resets its channel and gives the
// hold back.
constexpr int32_t LEVEL_SILENT = -10000;
constexpr int32_t PAN_FULL = 10000;
// As a level this is -2321. A sound at exactly this gain is refused at its start, but one already
// playing is stopped only below it.
constexpr float CUTOFF_GAIN = 0.2f;
// A channel in use at or above this priority is passed over by the channel choice, so no request
// takes it.
constexpr float UNTOUCHABLE_PRIORITY = 10000.0f;
constexpr uint32_t TAKEOVER_MIN_MS = 700;
constexpr uint32_t VARIANT_REUSE_MS = 1000;
constexpr uint32_t REAP_MIN_MS = 300;
// In squared pixels, as is the distance it is compared with: 3000 x 3000.
constexpr int64_t SILENT_DISTANCE = 9000000;

bool has_sound(const SOUND_DEVICE* device) { return device && device->sound; }

// Stops and releases the slot's duplicate when it holds one; the slot becomes free.
void stop_slot(SOUND_DEVICE_SLOT* slot) {
  if (slot->buffer) {
    plat_sound_stop(slot->buffer);
    plat_sound_release_buffer(slot->buffer);
    slot->buffer = nullptr;
  }
  // An empty sample is how update_channel learns that the slot has ended, so it is cleared along
  // with the buffer.
  slot->sample = nullptr;
}

int fail_play(SOUND_DEVICE* device, int32_t code) {
  device->error_code = code;
  return 0;
}

// The sample index a channel in use plays, or -1.
int32_t channel_sample(const SOUND_CHANNEL& channel) {
  if (channel.kind == CHANNEL_FREE || !channel.scheme || channel.variant < 0) return -1;
  return int32_t(channel.scheme->variants[channel.variant]);
}

// Whether any channel in use plays sample (with young set: one started less than 1000 ms ago).
bool sample_in_use(int32_t sample, bool young, uint32_t now) {
  for (int32_t i = 0; i < g_sound.channel_count; ++i) {
    const SOUND_CHANNEL& channel = g_sound.channels[i];
    if (channel_sample(channel) != sample) continue;
    if (!young || now - channel.start_time < VARIANT_REUSE_MS) return true;
  }
  return false;
}

// The common path of both play requests; kind and the point describe the new channel.
int play_request(SOUND_SCHEME* scheme, float volume, uint32_t repeat_ms, uint32_t kind, float attenuation,
                 float pan, int32_t x, int32_t y) {
  const uint32_t now = sound_time();
  // The signed difference stays right when the clock wraps: now 5 against a next time of
  // 0xFFFFFFF0 gives 21, so the play is allowed.
  if (!scheme || int32_t(now - scheme->next_allowed) < 0) return -1;
  // The requested volume only ranks the request; the gain below comes from the volume settings and
  // the attenuation. A plain sound at 0.5 thus outranks a positioned one at 1.0 whose attenuation
  // is 0.4.
  const float priority = kind == CHANNEL_PLAIN ? volume : volume * attenuation;
  const int index = sound_choose_channel(priority);
  if (index < 0) return -1;
  const int variant = sound_choose_variant(scheme);
  if (variant < 0) return -1;
  const float gain = kind == CHANNEL_PLAIN ? g_sound.interface_volume : g_sound.world_volume * attenuation;
  const int started = sound_start_channel(index, scheme, variant, gain, pan);
  if (started < 0) return -1;   // a sample that cannot be loaded changes nothing
  if (started) {
    SOUND_CHANNEL* channel = &g_sound.channels[index];
    // The start leaves the channel marked free. Without a kind the next update would stop the
    // slot, and a reset would not give back the sample's hold.
    channel->kind = kind;
    channel->volume = volume;
    channel->priority = priority;
    channel->x = int16_t(x);
    channel->y = int16_t(y);
  }
  // Moved ahead even when the device refused: the request had its channel. Held to
  // 2^31 - 1 ms, as the signed test above cannot tell a later time from an earlier one.
  scheme->next_allowed = now + (repeat_ms > SOUND_MAX_INTERVAL_MS ? SOUND_MAX_INTERVAL_MS : repeat_ms);
  return started ? index : -1;
}

// Moves an attached channel's point to its source.
void follow_source(SOUND_CHANNEL* channel) {
  if (!channel->source) return;
  // Starting from the present point keeps the channel in place for a source kind that neither
  // branch handles.
  int32_t x = channel->x, y = channel->y;
  if (channel->source_kind == SOUND_SOURCE_UNIT)
    sound_world()->unit_point(static_cast<const UNIT*>(channel->source), &x, &y);
  else if (channel->source_kind == SOUND_SOURCE_PLANE)
    sound_world()->plane_point(static_cast<const PLANE*>(channel->source), &x, &y);
  channel->x = int16_t(x);
  channel->y = int16_t(y);
}

// Brings one channel and its slot back into step: a slot that ended frees its channel, and a slot
// still sounding under a free channel is stopped. Only when both are in use are the levels
// recomputed.
void update_channel(SOUND_CHANNEL* channel) {
  SOUND_DEVICE_SLOT* slot = sound_channel_slot(channel);
  if (!slot->sample) {
    if (channel->kind != CHANNEL_FREE) sound_channel_reset(channel);
    return;
  }
  if (channel->kind == CHANNEL_FREE) {
    sound_channel_stop(g_sound_device, slot);
    return;
  }
  if (channel->kind == CHANNEL_PLAIN) return;
  if (channel->kind == CHANNEL_ATTACHED) follow_source(channel);
  float attenuation = 0.0f, pan = 0.0f;
  sound_point_level(channel->x, channel->y, &attenuation, &pan);
  channel->priority = channel->volume * attenuation;
  sound_channel_set_volume(g_sound_device, slot, g_sound.world_volume * attenuation);
  // The volume change stops the slot when the level falls below its cut-off, so the slot is tested
  // again. A sound that moves out of hearing ends here, even a looping one, and does not resume
  // when it comes back into range.
  if (!slot->sample) sound_channel_reset(channel);
  else sound_channel_set_pan(g_sound_device, slot, pan);
}

}  // namespace

int32_t sound_level_of_gain(float gain) {
  // Written as a negated test so that a gain that is not a number also becomes silence and never
  // reaches the logarithm. Above it, 0.5 gives -1000, and gains over 1.0 are held at 0.
  if (!(gain > 1.0f / 1024.0f)) return LEVEL_SILENT;
  const double level = std::trunc(1000.0 * std::log2(double(gain)));
  return level > 0.0 ? 0 : int32_t(level);
}

int32_t sound_level_of_pan(const SOUND_DEVICE* device, float pan) {
  double level = std::trunc(double(pan) * (device && device->reverse_pan ? -PAN_FULL : PAN_FULL));
  if (!(level >= -PAN_FULL)) level = -PAN_FULL;   // also a pan that is not a number
  if (level > PAN_FULL) level = PAN_FULL;
  return int32_t(level);
}

int sound_channel_play(SOUND_DEVICE* device, SOUND_DEVICE_SLOT* slot, SOUND_SAMPLE* sample, float gain, float pan) {
  if (!device) return 0;
  if (!device->sound) return fail_play(device, SOUND_ERROR_NO_DEVICE);
  // The old sound goes before the checks that follow, so with a sound object present each failure
  // below leaves the slot empty.
  stop_slot(slot);
  if (!sample || !sample->buffer) return fail_play(device, SOUND_ERROR_NO_BUFFER);
  if (device->master_volume <= device->master_floor) return fail_play(device, SOUND_ERROR_TOO_QUIET);
  slot->volume = sound_level_of_gain(gain);
  if (slot->volume <= slot->cutoff_volume) return fail_play(device, SOUND_ERROR_TOO_QUIET);
  slot->pan = sound_level_of_pan(device, pan);
  plat_sound_buffer* copy = nullptr;
  // The slot plays a duplicate of the sample's buffer, so several channels can play one sample,
  // each with its own volume and pan.
  int32_t result = plat_sound_duplicate(device->sound, sample->buffer->buffer, &copy);
  if (result != SOUND_OK || !copy) {
    device->last_result = result;
    return fail_play(device, SOUND_ERROR_DUPLICATE);
  }
  // Both levels are set before the start, so that the sound is not heard at other levels first.
  plat_sound_set_volume(copy, slot->volume);
  plat_sound_set_pan(copy, slot->pan);
  const uint32_t play_flags = (sample->buffer->flags & SOUND_SAMPLE_LOOPS) ? uint32_t(SOUND_PLAY_LOOPING) : 0u;
  result = plat_sound_play(copy, play_flags);
  if (result != SOUND_OK) {
    // The slot does not own the duplicate until it plays, so stop_slot would not find it and it
    // has to be released here.
    plat_sound_release_buffer(copy);
    device->last_result = result;
    return fail_play(device, SOUND_ERROR_START);
  }
  slot->buffer = copy;
  slot->sample = sample;
  // Reaping measures the sound's age on this tick clock; the channel's own start time uses the
  // other clock, sound_time, and the two must not be mixed.
  slot->start_tick = sound_ticks();
  return 1;
}

void sound_channel_stop(SOUND_DEVICE* device, SOUND_DEVICE_SLOT* slot) {
  if (has_sound(device)) stop_slot(slot);
}

void sound_channel_set_volume(SOUND_DEVICE* device, SOUND_DEVICE_SLOT* slot, float gain) {
  if (!has_sound(device) || !slot->buffer) return;
  const int32_t level = sound_level_of_gain(gain);
  // An unchanged level needs no device call; the update asks for one every frame.
  if (level == slot->volume) return;
  slot->volume = level;
  if (level < slot->cutoff_volume) stop_slot(slot);
  else plat_sound_set_volume(slot->buffer, level);
}

void sound_channel_set_pan(SOUND_DEVICE* device, SOUND_DEVICE_SLOT* slot, float pan) {
  if (!has_sound(device) || !slot->buffer) return;
  const int32_t level = sound_level_of_pan(device, pan);
  if (level == slot->pan) return;
  plat_sound_set_pan(slot->buffer, level);
  slot->pan = level;
}

void sound_channel_set_cutoff(SOUND_DEVICE* device, SOUND_DEVICE_SLOT* slot, float gain) {
  if (!has_sound(device)) return;
  const int32_t level = sound_level_of_gain(gain);
  if (level == slot->cutoff_volume) return;
  slot->cutoff_volume = level;
  if (slot->volume < level) stop_slot(slot);
}

void sound_device_stop_all(SOUND_DEVICE* device) {
  if (!has_sound(device)) return;
  for (int32_t i = 0; i < device->slot_count; ++i) stop_slot(&device->slots[i]);
}

void sound_device_set_master(SOUND_DEVICE* device, float gain) {
  if (!has_sound(device)) return;
  const int32_t level = sound_level_of_gain(gain);
  if (level == device->master_volume) return;
  device->master_volume = level;
  // Sounds stopped by a master below the floor do not come back when it is raised. At exactly the
  // floor, playing sounds go on but new plays are refused.
  if (level < device->master_floor) sound_device_stop_all(device);
  else if (device->primary) plat_sound_set_volume(device->primary, level);
}

void sound_device_set_floor(SOUND_DEVICE* device, float gain) {
  if (!has_sound(device)) return;
  const int32_t level = sound_level_of_gain(gain);
  if (level == device->master_floor) return;
  device->master_floor = level;
  if (device->master_volume < level) sound_device_stop_all(device);
}

void sound_reap_stopped(SOUND_DEVICE* device) {
  if (!has_sound(device)) return;
  const uint32_t now = sound_ticks();
  for (int32_t i = 0; i < device->slot_count; ++i) {
    SOUND_DEVICE_SLOT* slot = &device->slots[i];
    // A sound younger than 300 ms is left alone whatever its status. The unsigned difference also
    // holds across a wrap of the tick count.
    if (!slot->sample || now - slot->start_tick < REAP_MIN_MS) continue;
    // Status starts at 0, so a slot with a sample but no buffer counts as ended and is freed.
    uint32_t status = 0;
    if (slot->buffer) plat_sound_get_status(slot->buffer, &status);
    if (!(status & SOUND_STATUS_PLAYING)) stop_slot(slot);
  }
}

int64_t sound_point_level(int32_t x, int32_t y, float* attenuation, float* pan) {
  const SOUND_VIEW view = sound_world()->view();
  // The point is projected to the screen as x - y across and (x + y) / 2 down, then measured from
  // the middle of the view. With an 800 x 600 view at camera 0, 0, the point 2000, 0 gives h =
  // 1600 and v = 1400, as vertical distance counts double.
  const int64_t h = int64_t(x - y) - view.camera_x - view.width / 2;
  const int64_t v = 2 * ((int64_t(x + y) >> 1) - view.camera_y) - view.height;
  // Taking off the square of half the width makes everything within that radius full volume. The
  // example gives 2560000 + 1960000 - 160000 = 4360000, an attenuation of about 0.52.
  int64_t d = h * h + v * v - ((int64_t(view.width) * view.width) >> 2);
  if (d < 0) d = 0;
  *attenuation = d > SILENT_DISTANCE ? 0.0f : 1.0f - float(d) / float(SILENT_DISTANCE);
  // Full pan is reached 4096 pixels from the middle; h = 1600 gives about 0.39.
  float p = float(h) / 4096.0f;
  *pan = p < -1.0f ? -1.0f : (p > 1.0f ? 1.0f : p);
  return d;
}

int sound_channels_init() {
  const int32_t slots = g_sound_device ? g_sound_device->slot_count : 0;
  const int32_t count = slots < SOUND_MAX_CHANNELS ? slots : SOUND_MAX_CHANNELS;
  g_sound.channel_count = 0;
  g_sound.channels = nullptr;
  // A device without slots is no failure: the table stays empty and every request is refused.
  if (count <= 0) return 1;
  g_sound.channels = static_cast<SOUND_CHANNEL*>(mem_alloc(size_t(count) * sizeof(SOUND_CHANNEL), "sndcnls"));
  if (!g_sound.channels) return 0;
  g_sound.channel_count = count;
  for (int32_t i = 0; i < count; ++i) {
    // The new memory is cleared first because the reset reads the channel's kind and scheme, and
    // stray values there could release a sample nobody holds.
    g_sound.channels[i] = SOUND_CHANNEL{};
    sound_channel_set_cutoff(g_sound_device, &g_sound_device->slots[i], CUTOFF_GAIN);
    sound_channel_reset(&g_sound.channels[i]);
  }
  return 1;
}

void sound_channels_free() {
  for (int32_t i = 0; i < g_sound.channel_count; ++i) {
    sound_channel_stop(g_sound_device, sound_channel_slot(&g_sound.channels[i]));
    sound_channel_reset(&g_sound.channels[i]);
  }
  g_sound.channel_count = 0;
  mem_free(g_sound.channels);
  g_sound.channels = nullptr;
}

void sound_channel_reset(SOUND_CHANNEL* channel) {
  // The sample index is worked out from the kind, scheme and variant, so it has to be read before
  // they are cleared.
  const int32_t sample = channel_sample(*channel);
  if (sample >= 0) sound_sample_release(sample);
  *channel = SOUND_CHANNEL{};
  channel->variant = -1;
}

SOUND_DEVICE_SLOT* sound_channel_slot(const SOUND_CHANNEL* channel) {
  // The index is the channel's position in the table, so the pointer must lie within
  // g_sound.channels and the device must exist.
  return &g_sound_device->slots[channel - g_sound.channels];
}

int sound_choose_channel(float priority) {
  int lowest = -1;
  for (int32_t i = 0; i < g_sound.channel_count; ++i) {
    const SOUND_CHANNEL& channel = g_sound.channels[i];
    if (channel.kind == CHANNEL_FREE) return i;
    if (channel.priority >= UNTOUCHABLE_PRIORITY) continue;
    if (lowest < 0 || channel.priority < g_sound.channels[lowest].priority) lowest = i;
  }
  if (lowest < 0) return -1;
  const SOUND_CHANNEL& quietest = g_sound.channels[lowest];
  // With the quietest channel at 0.5, a request at 0.4 is refused, one at 0.6 takes it at once,
  // and one at 0.5 only after 700 ms, which keeps equal sounds from cutting each other off in
  // quick succession.
  if (quietest.priority > priority) return -1;
  if (quietest.priority == priority && sound_time() - quietest.start_time < TAKEOVER_MIN_MS) return -1;
  return lowest;
}

int sound_choose_variant(const SOUND_SCHEME* scheme) {
  const uint32_t now = sound_time();
  int candidates[SOUND_MAX_VARIANTS];
  int count = 0;
  // The second pass runs only when the first finds nothing, and then admits samples still playing
  // if no channel started them within the last 1000 ms.
  for (int pass = 0; pass < 2 && count == 0; ++pass) {
    for (uint32_t v = 0; v < scheme->variant_count; ++v) {
      if (!sample_in_use(int32_t(scheme->variants[v]), pass == 1, now)) candidates[count++] = int(v);
    }
  }
  if (count == 0) return -1;
  const int r = int((random_local_step() >> 16) & 0xFF);
  // Scales r, 0 to 255, to an index below count: with three candidates, 85 gives 0, 86 gives 1 and
  // 255 gives 2.
  return candidates[(r * count) / 256];
}

int sound_play(SOUND_SCHEME* scheme, float volume, uint32_t repeat_ms) {
  return play_request(scheme, volume, repeat_ms, CHANNEL_PLAIN, 1.0f, 0.0f, 0, 0);
}

int sound_play_at(SOUND_SCHEME* scheme, int32_t x, int32_t y, float volume, uint32_t repeat_ms) {
  float attenuation = 0.0f, pan = 0.0f;
  sound_point_level(x, y, &attenuation, &pan);
  return play_request(scheme, volume, repeat_ms, CHANNEL_AT_POINT, attenuation, pan, x, y);
}

int sound_start_channel(int index, SOUND_SCHEME* scheme, int variant, float gain, float pan) {
  const int32_t sample_index = int32_t(scheme->variants[variant]);
  // The new sample is loaded before the channel is touched, so a failed load leaves the present
  // sound playing. The hold is counted even when loading fails, hence the release below.
  sound_sample_acquire(sample_index);
  SOUND_SAMPLE* sample = &g_sound.samples[sample_index];
  if (!sample->buffer) {
    sound_sample_release(sample_index);
    return -1;
  }
  SOUND_CHANNEL* channel = &g_sound.channels[index];
  SOUND_DEVICE_SLOT* slot = sound_channel_slot(channel);
  sound_channel_stop(g_sound_device, slot);
  // Gives back the hold of the sound being replaced; the new sample's hold is separate and stays.
  sound_channel_reset(channel);
  if (!sound_channel_play(g_sound_device, slot, sample, gain, pan)) {
    sound_sample_release(sample_index);
    return 0;
  }
  channel->scheme = scheme;
  channel->variant = variant;
  channel->start_time = sound_time();
  return 1;
}

void sound_detach_source(uint32_t kind, const void* source) {
  for (int32_t i = 0; i < g_sound.channel_count; ++i) {
    SOUND_CHANNEL& channel = g_sound.channels[i];
    // A source must be detached before its memory goes, because the update reads the position
    // through this pointer. Kind and address both have to match.
    if (channel.kind == CHANNEL_ATTACHED && channel.source_kind == kind && channel.source == source)
      channel.source = nullptr;
  }
}

void sound_detach_unit(const UNIT* unit) { sound_detach_source(SOUND_SOURCE_UNIT, unit); }

void sound_detach_plane(const PLANE* plane) { sound_detach_source(SOUND_SOURCE_PLANE, plane); }

void sound_update_channels() {
  for (int32_t i = 0; i < g_sound.channel_count; ++i) update_channel(&g_sound.channels[i]);
}
