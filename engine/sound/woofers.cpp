// Ambient sound: loading the mission's emitters and the ambient step of every world tick.
#include "engine/sound/woofers.h"

#include <cstring>

#include "common/byte_order.h"
#include "common/sound_device.h"
#include "engine/module/error_report.h"
#include "engine/module/memory.h"
#include "engine/maths/random.h"
#include "engine/module/module_globals.h"
#include "engine/sound/sound_bank.h"
#include "engine/sound/sound_channels.h"
#include "engine/sound/sound_manager.h"
#include "engine/files/sysfile.h"
#include "game/game_state.h"

// Loads the mission's emitters into one block and, on every world tick, matches the ambient
// channels to what can be heard. Units, planes and emitters are first gathered into a table with
// one entry per scheme. Channels already playing then take over their scheme's entry and mark it
// used with priority -1, and only the entries left over may start new channels. That order keeps a
// playing scheme from being started a second time. Channels keep raw pointers to emitters, so the
// block may be freed only after they are detached.
WOOFER* g_woofers = nullptr;
uint32_t g_woofer_count = 0;
// Starts far above AMBIENT_WARMUP_READY, so new sounds are not held back until a shortage of
// channels has set it to 0.
uint32_t g_ambient_warmup = 16777215;

namespace {

constexpr const char* TAG = "SOUND_WOOFERS";
constexpr const char* WOOFERS_FILE = "XCHNG\\TOGAME\\mis_woofers";
constexpr uint32_t RECORD_BYTES = 78;
// The count and 256 records: 4 + 78 x 256 = 19972 bytes.
constexpr uint32_t MAX_FILE_BYTES = 4 + RECORD_BYTES * WOOFERS_MAX;
constexpr int64_t NO_RANGE_LIMIT = 9999999;
constexpr float AUDIBLE_ATTENUATION = 0.5f;

// Little-endian, with the sign restored by the last cast: FF FF gives -1.
int16_t get_i16(const uint8_t* p) { return int16_t(uint16_t(p[0] | p[1] << 8)); }
float get_f32(const uint8_t* p) {
  const uint32_t bits = get_u32_le(p);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Builds the emitter of one record, or returns false when its scheme does not exist.
bool read_woofer(const uint8_t* record, WOOFER* woofer) {
  // The name may fill all 64 bytes without a terminator, hence the extra byte.
  char name[65];
  std::memcpy(name, record, 64);
  name[64] = 0;
  SOUND_SCHEME* scheme = nullptr;
  sound_find_scheme(name, &scheme, 0, 1);
  // Returns before anything is written to the emitter, so the caller can use the same place for
  // the next record.
  if (!scheme) return false;
  int16_t minimum = get_i16(record + 74);
  int16_t maximum = get_i16(record + 76);
  // Negative intervals mean nothing; a maximum below the minimum plays at the minimum.
  if (minimum < 0) minimum = 0;
  // Keeps the spread within 0..32767: 500 and 2000 give a minimum of 500 and a spread of 1500.
  if (maximum < minimum) maximum = minimum;
  sound_ref_init(&woofer->ref);
  woofer->ref.scheme = scheme;
  woofer->ref.volume = get_f32(record + 70);
  woofer->ref.repeat_ms = uint32_t(minimum);
  woofer->x = get_i16(record + 64);
  woofer->y = get_i16(record + 66);
  woofer->range = get_i16(record + 68);
  woofer->min_interval = minimum;
  woofer->interval_spread = int16_t(maximum - minimum);
  return true;
}

// Reads the file into a temporary block, at most as much as 256 records take; null
// (reported) when it is missing or holds no count.
uint8_t* read_raw(uint32_t* size) {
  SYSFILE file = SYSFILE_CLOSED;
  if (!sysfile_open(&file, WOOFERS_FILE, 0)) {
    report_error(TAG, "no woofers");
    return nullptr;
  }
  const int64_t length = sysfile_size(&file);
  // A longer file is cut at the limit, and woofers_load checks the count against the bytes really
  // read.
  const uint32_t wanted = uint32_t(length < int64_t(MAX_FILE_BYTES) ? length : MAX_FILE_BYTES);
  uint8_t* raw = nullptr;
  if (length >= 4) {
    raw = static_cast<uint8_t*>(mem_alloc(wanted, "tmpwoofers"));
    // A short read counts as failure, so a block that is returned is filled to its full size.
    if (raw && sysfile_read(&file, raw, wanted) != wanted) {
      mem_free(raw);
      raw = nullptr;
    }
  }
  sysfile_close(&file);
  if (!raw) report_error(TAG, "Bad woofers file %s\n", WOOFERS_FILE);
  *size = raw ? wanted : 0;
  return raw;
}

// Collects this tick's candidates, keeping the loudest source of each scheme.
class CANDIDATES final : public SOUND_SOURCE_VISITOR {
 public:
  AMBIENT_SOURCE entries[AMBIENT_MAX_SOURCES];
  uint32_t count = 0;
  int64_t limit = NO_RANGE_LIMIT;

  void visit(uint32_t kind, void* source, const SOUND_REF* ref, int32_t x, int32_t y) override {
    if (ref && ref->scheme) add(*ref, kind, source, x, y, limit);
  }

  // The caller's range and the attenuation must both pass. Units and planes come with a limit so
  // wide that attenuation decides, while emitters bring their own range.
  void add(const SOUND_REF& ref, uint32_t kind, void* source, int32_t x, int32_t y, int64_t range) {
    float attenuation = 0.0f, pan = 0.0f;
    const int64_t d = sound_point_level(x, y, &attenuation, &pan);
    if (d > range || attenuation < AUDIBLE_ATTENUATION) return;
    // A source of volume 0.5 at attenuation 0.8 gets priority 0.4, the value by which sources
    // compete for entries and channels.
    const float priority = attenuation * ref.volume;
    AMBIENT_SOURCE heard{ref.scheme, kind, source, ref.repeat_ms, attenuation, pan, priority, int16_t(x), int16_t(y)};
    if (AMBIENT_SOURCE* same = find(ref.scheme)) {
      if (priority > same->priority) {
        heard.repeat_ms = same->repeat_ms;   // the entry keeps the interval it was made with
        *same = heard;
      }
      return;
    }
    if (count < AMBIENT_MAX_SOURCES) {
      entries[count++] = heard;
      return;
    }
    *quietest() = heard;
  }

  AMBIENT_SOURCE* find(const SOUND_SCHEME* scheme) {
    for (uint32_t i = 0; i < count; ++i)
      if (entries[i].scheme == scheme) return &entries[i];
    return nullptr;
  }

  // Needs at least one entry; add calls it only when the table is full.
  AMBIENT_SOURCE* quietest() {
    AMBIENT_SOURCE* lowest = &entries[0];
    for (uint32_t i = 1; i < count; ++i)
      if (entries[i].priority < lowest->priority) lowest = &entries[i];
    return lowest;
  }

  // The unused entry of highest priority above 0 (the first of equal ones), or null.
  AMBIENT_SOURCE* loudest_unused() {
    AMBIENT_SOURCE* best = nullptr;
    for (uint32_t i = 0; i < count; ++i)
      if (entries[i].priority > 0.0f && (!best || entries[i].priority > best->priority)) best = &entries[i];
    return best;
  }
};

void gather(CANDIDATES& candidates) {
  candidates.limit = NO_RANGE_LIMIT;
  sound_world()->visit_units(candidates);
  sound_world()->visit_planes(candidates);
  for (uint32_t i = 0; i < g_woofer_count; ++i) {
    WOOFER& woofer = g_woofers[i];
    const int r = random_value_of(random_local_step());
    // With r in 0..32767 the result stays between the minimum and the maximum: 500 + 1500 x 16384
    // / 32768 = 1250 ms. The largest product, 32767 x 32767, still fits in 32 bits.
    woofer.ref.repeat_ms = uint32_t(woofer.min_interval + (int32_t(woofer.interval_spread) * r) / 32768);
    candidates.add(woofer.ref, SOUND_SOURCE_WOOFER, &woofer, woofer.x, woofer.y, woofer.range);
  }
}

void stop_channel(SOUND_CHANNEL* channel) {
  sound_channel_stop(g_sound_device, sound_channel_slot(channel));
  sound_channel_reset(channel);
}

// Ambient channels follow the loudest source of their scheme, or end with its finish scheme.
void follow(CANDIDATES& candidates) {
  for (int32_t i = 0; i < g_sound.channel_count; ++i) {
    SOUND_CHANNEL* channel = &g_sound.channels[i];
    if (channel->kind != CHANNEL_ATTACHED) continue;
    AMBIENT_SOURCE* entry = candidates.find(channel->scheme);
    if (!entry) {
      SOUND_SCHEME* finish = channel->scheme->finish;
      // Copied before stop_channel resets the channel, so that the finish scheme plays at the last
      // place and volume.
      const int32_t x = channel->x, y = channel->y;
      const float volume = channel->volume;
      stop_channel(channel);
      if (finish) sound_play_at(finish, x, y, volume, 0);
      continue;
    }
    // The channel may pass to another source of the same scheme here without being restarted.
    channel->source_kind = entry->source_kind;
    channel->source = entry->source;
    channel->x = entry->x;
    channel->y = entry->y;
    channel->priority = channel->volume * entry->attenuation;
    SOUND_DEVICE_SLOT* slot = sound_channel_slot(channel);
    sound_channel_set_volume(g_sound_device, slot, g_sound.world_volume * entry->attenuation);
    if (!slot->sample) sound_channel_reset(channel);
    else sound_channel_set_pan(g_sound_device, slot, entry->pan);
    // Also done when the channel was just reset, so its scheme can start again on the next tick at
    // the earliest.
    entry->priority = -1.0f;
  }
}

// Starts ambient channels for the loudest schemes not yet playing while channels can be had.
void start_new(CANDIDATES& candidates) {
  const uint32_t now = sound_time();
  // Each pass either returns or marks its entry used, so the loop ends. Entries come loudest
  // first; when one gets no channel, the rest, being no louder, are not tried.
  while (AMBIENT_SOURCE* entry = candidates.loudest_unused()) {
    const int index = sound_choose_channel(entry->priority);
    if (index < 0) return;
    const int variant = sound_choose_variant(entry->scheme);
    // The signed difference survives the wrap of the clock: now 5 and next_allowed 4294967290
    // differ by 11, so the play is allowed.
    if (variant >= 0 && int32_t(now - entry->scheme->next_allowed) >= 0) {
      const float gain = g_sound.world_volume * entry->attenuation;
      if (sound_start_channel(index, entry->scheme, variant, gain, entry->pan) > 0) {
        SOUND_CHANNEL* channel = &g_sound.channels[index];
        channel->kind = CHANNEL_ATTACHED;
        // Recovers the reference's volume, 0.4 / 0.8 = 0.5, which follow multiplies by each new
        // attenuation. The divisor is at least 0.5, because add refuses quieter sources.
        channel->volume = entry->priority / entry->attenuation;
        channel->priority = entry->priority;
        channel->x = entry->x;
        channel->y = entry->y;
        channel->source_kind = entry->source_kind;
        channel->source = entry->source;
      }
      // Set even when the start failed, so the next attempt waits out the interval too.
      entry->scheme->next_allowed = now + entry->repeat_ms;
    }
    entry->priority = -1.0f;
  }
}

}  // namespace

// Replaces the emitters of an earlier load, which are gone even if this one fails. A count of 0 is
// valid and leaves the pointer null.
int woofers_load() {
  woofers_free();
  uint32_t size = 0;
  uint8_t* raw = read_raw(&size);
  if (!raw) return 0;
  const uint32_t n = get_u32_le(raw);
  // The 64-bit sum keeps a huge count from wrapping past the test. Three emitters need 4 + 3 x 78
  // = 238 bytes.
  if (n > WOOFERS_MAX || 4 + uint64_t(n) * RECORD_BYTES > size) {
    report_error(TAG, "Bad woofers file %s: %u emitters do not fit\n", WOOFERS_FILE, n);
    mem_free(raw);
    return 0;
  }
  if (n > 0) {
    g_woofers = static_cast<WOOFER*>(mem_alloc(size_t(n) * sizeof(WOOFER), "woofers"));
    if (!g_woofers) {
      mem_free(raw);
      return 0;
    }
  }
  for (uint32_t i = 0; i < n; ++i) {
    // The count grows only for accepted records, so the emitters lie without gaps and
    // g_woofer_count can be below n.
    if (read_woofer(raw + 4 + size_t(i) * RECORD_BYTES, &g_woofers[g_woofer_count])) ++g_woofer_count;
  }
  mem_free(raw);
  return 1;
}

void woofers_free() {
  // Must come before the free, since attached channels hold the addresses of these elements as
  // their source.
  for (uint32_t i = 0; i < g_woofer_count; ++i) sound_detach_source(SOUND_SOURCE_WOOFER, &g_woofers[i]);
  mem_free(g_woofers);
  g_woofers = nullptr;
  g_woofer_count = 0;
}

void ambient_tick(int tick_flag) {
  // Tested before tick_flag, so a pause silences the channels even in frames without a world tick.
  if (g_game.pause_flags) {
    for (int32_t i = 0; i < g_sound.channel_count; ++i)
      if (g_sound.channels[i].kind == CHANNEL_ATTACHED) stop_channel(&g_sound.channels[i]);
    return;
  }
  if (!tick_flag) return;
  uint32_t spare = 0;
  for (int32_t i = 0; i < g_sound.channel_count; ++i) {
    const uint32_t kind = g_sound.channels[i].kind;
    if (kind == CHANNEL_FREE || kind == CHANNEL_ATTACHED) ++spare;
  }
  // Free and ambient channels both count as spare. After a reset to 0, two spare channels need 75
  // ticks to reach 150 and eight need 19.
  g_ambient_warmup = spare >= 2 ? g_ambient_warmup + spare : 0;

  CANDIDATES candidates;
  gather(candidates);
  follow(candidates);
  // Placed after follow, so sounds already playing still move and fade while new ones are held
  // back.
  if (g_ambient_warmup < AMBIENT_WARMUP_READY) return;
  start_new(candidates);
}
