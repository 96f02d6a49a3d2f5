// The sound bank: reads and checks "rus" and "hdr", looks schemes up by name and keeps the
// sample buffers loaded while they are used.
#include "engine/sound/sound_bank.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "common/byte_order.h"
#include "common/sound_device.h"
#include "engine/module/error_report.h"
#include "engine/module/memory.h"
#include "engine/module/module_globals.h"
#include "engine/sound/sound_channels.h"
#include "engine/sound/sound_manager.h"
#include "platform/sound/sound.h"

// Fills g_sound from two files and then manages the sample buffers by use count. Loading reads the
// sample index first, then the schemes, whose variants are checked against it, and finally links
// schemes to each other by name. Sample audio is not read at that point: the data file stays open,
// and the first acquire of a sample loads its buffer. The last release only stamps a time, and the
// expiry pass frees buffers left unused long enough.
SOUND_MANAGER g_sound = {0, nullptr, 0, nullptr, 0, nullptr, SYSFILE_CLOSED, 0.0f, 0.0f, 0.0f};
char g_sound_folder[SOUND_FOLDER_SIZE] = "";

namespace {

constexpr const char* TAG = "SOUND";
constexpr uint32_t SAMPLE_HEADER_BYTES = 12;        // rate, bits, flags
constexpr uint32_t SCHEME_RECORD_MIN = SOUND_SCHEME_NAME_SIZE + 4;
constexpr const char* FINISH_SUFFIX = "_finish";

// A seek that lands elsewhere or a short read counts as failure, so callers never use a partly
// filled buffer.
bool read_at(SYSFILE* file, uint64_t offset, void* buffer, uint32_t n) {
  return sysfile_seek(file, int64_t(offset), 0) == int64_t(offset) && sysfile_read(file, buffer, n) == n;
}

bool read_u32(SYSFILE* file, uint64_t offset, uint32_t* value) {
  uint8_t bytes[4];
  if (!read_at(file, offset, bytes, 4)) return false;
  *value = get_u32_le(bytes);
  return true;
}

void bank_path(char* out, size_t size, const char* name) { std::snprintf(out, size, "%s%s", g_sound_folder, name); }

// The sample index of "rus": n, then n + 1 offsets, each sample's span at least its header
// and inside the file. Everything is checked before the table is allocated.
bool read_samples(const char* path) {
  SYSFILE* file = &g_sound.data_file;
  const int64_t size = sysfile_size(file);
  uint32_t n = 0;
  if (size < 4 || !read_u32(file, 0, &n)) return false;
  // With n = 2 there are three offsets, so the index ends at 4 + 3 * 4 = 16. The 64-bit arithmetic
  // keeps a huge n from wrapping past the size check below.
  const uint64_t index_end = 4 + (uint64_t(n) + 1) * 4;
  if (index_end > uint64_t(size)) return false;
  std::vector<uint8_t> index(size_t(index_end - 4));
  if (!read_at(file, 4, index.data(), uint32_t(index.size()))) return false;
  for (uint32_t i = 0; i < n; ++i) {
    // Each sample ends where the next begins; the extra last offset closes the final sample.
    const uint64_t from = get_u32_le(&index[size_t(i) * 4]), to = get_u32_le(&index[size_t(i + 1) * 4]);
    // A span of exactly 12 bytes passes and gives a sample with data_length 0.
    if (from < index_end || from + SAMPLE_HEADER_BYTES > to || to > uint64_t(size)) {
      report_error(TAG, "Bad sound datafile\n%s: sample %u lies outside the file.", path, i);
      return false;
    }
  }
  // An empty bank is valid: samples stays null and the count 0.
  if (n > 0) {
    g_sound.samples = static_cast<SOUND_SAMPLE*>(mem_alloc(size_t(n) * sizeof(SOUND_SAMPLE), "sndsmps"));
    if (!g_sound.samples) return false;
  }
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t from = get_u32_le(&index[size_t(i) * 4]), to = get_u32_le(&index[size_t(i + 1) * 4]);
    uint8_t header[SAMPLE_HEADER_BYTES];
    if (!read_at(file, from, header, sizeof header)) return false;
    SOUND_SAMPLE& sample = g_sound.samples[i];
    sample = SOUND_SAMPLE{};
    sample.rate = get_u32_le(header);
    sample.bits = get_u32_le(header + 4);
    sample.flags = get_u32_le(header + 8);
    sample.data_offset = from + SAMPLE_HEADER_BYTES;
    sample.data_length = to - from - SAMPLE_HEADER_BYTES;
    // The count grows with each finished entry, so after a failed read sound_bank_free walks only
    // entries that were filled in.
    g_sound.sample_count = int32_t(i + 1);
  }
  return true;
}

// One scheme record at *at: a bounded name, the variant count and its sample indexes, each
// checked against the sample count. Variants past 16 are skipped, so the next record is
// read where it begins.
bool read_scheme(SYSFILE* file, uint64_t file_size, uint64_t* at, SOUND_SCHEME* scheme, const char* path) {
  uint8_t head[SCHEME_RECORD_MIN];
  if (*at + SCHEME_RECORD_MIN > file_size || !read_at(file, *at, head, sizeof head)) return false;
  *scheme = SOUND_SCHEME{};
  std::memcpy(scheme->name, head, SOUND_SCHEME_NAME_SIZE);
  // The file's name may lack a terminator; forcing one bounds the later compares and prints.
  scheme->name[SOUND_SCHEME_NAME_SIZE - 1] = 0;
  const uint32_t count = get_u32_le(head + SOUND_SCHEME_NAME_SIZE);
  // The end uses the stored count, not the capped one: for 20 variants it lies 80 bytes past the
  // record's fixed part, though only 16 indexes (64 bytes) are read.
  const uint64_t end = *at + SCHEME_RECORD_MIN + uint64_t(count) * 4;
  if (end > file_size) return false;
  scheme->variant_count = count < SOUND_MAX_VARIANTS ? count : SOUND_MAX_VARIANTS;
  uint8_t indexes[SOUND_MAX_VARIANTS * 4];
  if (scheme->variant_count && !read_at(file, *at + SCHEME_RECORD_MIN, indexes, scheme->variant_count * 4))
    return false;
  for (uint32_t v = 0; v < scheme->variant_count; ++v) {
    scheme->variants[v] = get_u32_le(indexes + v * 4);
    if (scheme->variants[v] >= uint32_t(g_sound.sample_count)) {
      report_error(TAG, "Bad sound headfile\n%s: scheme %s names sample %u of %d.", path, scheme->name,
                   scheme->variants[v], g_sound.sample_count);
      return false;
    }
  }
  scheme->next_allowed = sound_time();
  *at = end;
  return true;
}

bool read_schemes(const char* path) {
  SYSFILE file = SYSFILE_CLOSED;
  if (!sysfile_open(&file, path, 0)) {
    report_error(TAG, "No sound headfile\n%s.", path);
    return false;
  }
  const uint64_t size = uint64_t(sysfile_size(&file));
  uint32_t m = 0;
  // The size test comes first so that size - 4 cannot wrap. Requiring room for m minimal records
  // rejects an absurd count before anything is allocated.
  bool ok = size >= 4 && read_u32(&file, 0, &m) && uint64_t(m) * SCHEME_RECORD_MIN <= size - 4;
  if (ok && m > 0) {
    g_sound.schemes = static_cast<SOUND_SCHEME*>(mem_alloc(size_t(m) * sizeof(SOUND_SCHEME), "sndscms"));
    ok = g_sound.schemes != nullptr;
  }
  // Remembering the report count lets the general message below appear only when read_scheme has
  // not already reported something more exact.
  const uint32_t reports = error_report_trace().count;
  uint64_t at = 4;
  for (uint32_t i = 0; ok && i < m; ++i) {
    ok = read_scheme(&file, size, &at, &g_sound.schemes[i], path);
    if (ok) g_sound.scheme_count = int32_t(i + 1);
  }
  sysfile_close(&file);
  if (!ok && error_report_trace().count == reports) report_error(TAG, "Bad sound headfile\n%s.", path);
  return ok;
}

// Runs after all schemes are read, because a scheme's partner may stand later in the file. Lookups
// are quiet and load nothing; a scheme without a partner gets null. The 8 extra bytes in name hold
// the 7-character suffix with room to spare.
void link_finish_schemes() {
  for (int32_t i = 0; i < g_sound.scheme_count; ++i) {
    SOUND_SCHEME& scheme = g_sound.schemes[i];
    char name[SOUND_SCHEME_NAME_SIZE + 8];
    std::snprintf(name, sizeof name, "%s%s", scheme.name, FINISH_SUFFIX);
    SOUND_SCHEME* finish = nullptr;
    sound_find_scheme(name, &finish, 0, 1);
    scheme.finish = finish;
  }
}

}  // namespace

bool sound_device_present() { return g_sound_device != nullptr && g_sound_device->sound != nullptr; }

// The order matters: read_scheme checks its indexes against the sample count, so "rus" must be
// read before "hdr". Any failure after the data file has opened goes through sound_bank_free,
// which leaves no half-loaded bank.
int sound_bank_load() {
  char path[SOUND_FOLDER_SIZE + 8];
  bank_path(path, sizeof path, "rus");
  if (!sysfile_open(&g_sound.data_file, path, 0)) {
    report_error(TAG, "No sound datafile\n%s.", path);
    return 0;
  }
  const uint32_t reports = error_report_trace().count;
  if (!read_samples(path)) {
    if (error_report_trace().count == reports) report_error(TAG, "Bad sound datafile\n%s.", path);
    sound_bank_free();
    return 0;
  }
  bank_path(path, sizeof path, "hdr");
  if (!read_schemes(path)) {
    sound_bank_free();
    return 0;
  }
  link_finish_schemes();
  return 1;
}

// Releases buffers whatever their use counts, so pointers to samples, schemes or buffers must not
// be used afterwards. The buffers go before the sample table that holds their pointers. With both
// counts at 0, later lookups and acquires find nothing.
void sound_bank_free() {
  g_sound.scheme_count = 0;
  mem_free(g_sound.schemes);
  g_sound.schemes = nullptr;
  for (int32_t i = 0; i < g_sound.sample_count; ++i) {
    sound_buffer_release(g_sound.samples[i].buffer);
    g_sound.samples[i].buffer = nullptr;
  }
  g_sound.sample_count = 0;
  sysfile_close(&g_sound.data_file);
  mem_free(g_sound.samples);
  g_sound.samples = nullptr;
}

// Returns 1 with *out null when there is no device or the name is "none", so callers must test the
// pointer as well as the result. Of duplicate names the first wins.
int sound_find_scheme(const char* name, SOUND_SCHEME** out, int load, int quiet) {
  *out = nullptr;
  if (!sound_device_present() || std::strcmp(name, "none") == 0) return 1;
  for (int32_t i = 0; i < g_sound.scheme_count; ++i) {
    SOUND_SCHEME& scheme = g_sound.schemes[i];
    if (std::strcmp(scheme.name, name) != 0) continue;
    // The flag makes this extra hold on each variant happen once per scheme. It is not given back
    // here, so it keeps the use counts above 0 and the buffers out of the expiry pass.
    if (load && !scheme.permanent) {
      scheme.permanent = 1;
      for (uint32_t v = 0; v < scheme.variant_count; ++v) sound_sample_acquire(int32_t(scheme.variants[v]));
    }
    *out = &scheme;
    return 1;
  }
  if (!quiet) report_error(TAG, "Unknown sound scheme %s", name);
  return 0;
}

void sound_sample_acquire(int32_t i) {
  if (i < 0 || i >= g_sound.sample_count) return;
  SOUND_SAMPLE& sample = g_sound.samples[i];
  // The loader reads from the file's current position, so the seek must come directly before it. A
  // buffer that has not expired yet is reused without reading.
  if (!sample.buffer && sysfile_seek(&g_sound.data_file, sample.data_offset, 0) == int64_t(sample.data_offset))
    sample.buffer = sound_load_from_file(g_sound_device, &sample);
  // Counted even when loading failed, so each acquire still pairs with one release; the next
  // acquire tries the load again.
  ++sample.use_count;
}

void sound_sample_release(int32_t i) {
  if (i < 0 || i >= g_sound.sample_count) return;
  SOUND_SAMPLE& sample = g_sound.samples[i];
  // Only the step from 1 to 0 stamps the time; a surplus release changes nothing.
  if (sample.use_count > 0 && --sample.use_count == 0) sample.release_time = sound_time();
}

void sound_expire_samples() {
  const uint32_t now = sound_time();
  for (int32_t i = 0; i < g_sound.sample_count; ++i) {
    SOUND_SAMPLE& sample = g_sound.samples[i];
    // Unsigned subtraction survives the clock's wrap: released at 0xFFFFFF00 and checked at 0x100,
    // the age is 512 ms.
    if (sample.buffer && sample.use_count == 0 && now - sample.release_time > SOUND_SAMPLE_UNUSED_MS) {
      sound_buffer_release(sample.buffer);
      sample.buffer = nullptr;
    }
  }
}

// Expects the data file to stand at the sample's first data byte, as sound_sample_acquire leaves
// it. The returned wrapper owns the device buffer; free it with sound_buffer_release.
SAMPLE_BUFFER* sound_load_from_file(SOUND_DEVICE* device, const SOUND_SAMPLE* sample) {
  if (!device) return nullptr;
  if (!device->sound) {
    device->error_code = SOUND_ERROR_NO_DEVICE;
    return nullptr;
  }
  plat_sound_buffer* buffer =
      sound_buffer_create(device, sample->data_length, 1, int(sample->bits), int(sample->rate));
  if (!buffer) return nullptr;
  void* part1 = nullptr;
  void* part2 = nullptr;
  uint32_t bytes1 = 0, bytes2 = 0;
  const int32_t locked = plat_sound_lock(buffer, 0, 0, &part1, &bytes1, &part2, &bytes2);
  if (locked != SOUND_OK) {
    device->error_code = SOUND_ERROR_LOCK;
    device->last_result = locked;
    plat_sound_release_buffer(buffer);
    return nullptr;
  }
  bool read = sysfile_read(&g_sound.data_file, part1, bytes1) == bytes1;
  // The lock may hand out the memory in two parts; the second read continues where the first
  // stopped.
  if (read && part2) read = sysfile_read(&g_sound.data_file, part2, bytes2) == bytes2;
  // Unlocked before the outcome is judged, so the failure path below never releases a locked
  // buffer.
  plat_sound_unlock(buffer, part1, bytes1, part2, bytes2);
  auto* wrapper = read ? static_cast<SAMPLE_BUFFER*>(mem_alloc(sizeof(SAMPLE_BUFFER), "sndbuf")) : nullptr;
  if (!wrapper) {
    plat_sound_release_buffer(buffer);
    return nullptr;
  }
  wrapper->flags = sample->flags;
  wrapper->buffer = buffer;
  return wrapper;
}

plat_sound_buffer* sound_buffer_create(SOUND_DEVICE* device, uint32_t bytes, int channels, int bits, int rate) {
  if (!device) return nullptr;
  if (!device->sound) {
    device->error_code = SOUND_ERROR_NO_DEVICE;
    return nullptr;
  }
  plat_sound_buffer* buffer = nullptr;
  // The device's secondary buffers are mono: a stereo request cannot be created.
  const int32_t result =
      channels == 1 ? plat_sound_create_buffer(device->sound, rate, bits, bytes, &buffer) : SOUND_BAD_FORMAT;
  // Success without a buffer is treated as a failure too, so callers need to test only the
  // pointer.
  if (result != SOUND_OK || !buffer) {
    device->error_code = SOUND_ERROR_CREATE;
    device->last_result = result;
    return nullptr;
  }
  return buffer;
}

// Accepts null, which lets sound_bank_free pass samples that were never loaded. The device buffer
// goes first because the wrapper holds its pointer.
void sound_buffer_release(SAMPLE_BUFFER* buffer) {
  if (!buffer) return;
  plat_sound_release_buffer(buffer->buffer);
  mem_free(buffer);
}
