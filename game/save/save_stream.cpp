// The gzip writer of a save and the checked reader of a body.
#include "game/save/save_stream.h"

#include <zlib.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/module/error_report.h"
#include "platform/system/files.h"

namespace {
// This is both the reserved capacity and the fill limit, so the buffer does not reallocate while
// it fills.
constexpr size_t kBufferBytes = 256 * 1024;

// Hands the gathered bytes on and empties the buffer even on failure; a failed stream drops its
// bytes instead of trying them again. A stream with neither memory nor file fails as soon as it
// has bytes to flush.
int flush(SAVE_STREAM* s) {
  if (s->buffer.empty() || s->failed) {
    s->buffer.clear();
    return !s->failed;
  }
  if (s->memory) {
    s->memory->insert(s->memory->end(), s->buffer.begin(), s->buffer.end());
  } else if (!s->file || gzwrite(static_cast<gzFile>(s->file), s->buffer.data(), unsigned(s->buffer.size())) !=
                             int(s->buffer.size())) {
    s->failed = 1;
  }
  s->buffer.clear();
  return !s->failed;
}
}  // namespace

// The stream is reset before any check, so a refused open leaves it without a file. A handle still
// held would be overwritten, so close the stream before using it again.
int save_stream_open(SAVE_STREAM* stream, const char* path, int mode) {
  *stream = SAVE_STREAM{};
  if (mode != SAVE_MODE_WRITE && mode != SAVE_MODE_WRITE_UPDATE) return 0;
  // Saves take game paths ("saves\\X.sss") like every other file of the module.
  char host[1024];
  if (!plat_resolve_path(path, host, sizeof host)) return 0;
  gzFile file = gzopen(host, "wb");
  if (!file) return 0;
  stream->file = file;
  stream->buffer.reserve(kBufferBytes);
  return 1;
}

void save_stream_open_memory(SAVE_STREAM* stream, std::vector<uint8_t>* out) {
  *stream = SAVE_STREAM{};
  stream->memory = out;
  stream->buffer.reserve(kBufferBytes);
}

int save_stream_set_level(SAVE_STREAM* stream, int level) {
  // A memory stream has no compression to set, which counts as success.
  if (!stream->file) return 1;
  return gzsetparams(static_cast<gzFile>(stream->file), level, Z_DEFAULT_STRATEGY) == Z_OK;
}

int save_stream_write(SAVE_STREAM* s, const void* bytes, size_t n) {
  if (s->failed) return 0;
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  while (n > 0) {
    // A full buffer is flushed only when more bytes arrive: 300000 bytes into an empty buffer go
    // in as 262144, a flush, then 37856, which wait for a later write or the close.
    if (s->buffer.size() == kBufferBytes && !flush(s)) return 0;
    const size_t room = kBufferBytes - s->buffer.size();
    const size_t take = n < room ? n : room;
    s->buffer.insert(s->buffer.end(), p, p + take);
    p += take, n -= take;
    // Counts bytes when they are buffered, before zlib takes them; write_body derives the section
    // ends from it.
    s->written += uint32_t(take);
  }
  return 1;
}

int save_stream_close(SAVE_STREAM* s) {
  int ok = flush(s);
  // gzclose runs even after a failed flush, so the handle is released. It also writes what zlib
  // still holds, so its result decides success as well.
  if (s->file && gzclose(static_cast<gzFile>(s->file)) != Z_OK) ok = 0;
  s->file = nullptr;
  // Assigning a new vector gives the memory back, which clear() would not.
  s->buffer = std::vector<uint8_t>();
  return ok;
}

void save_u8(SAVE_STREAM* s, uint8_t v) {
  // The short path for single bytes; a full buffer or a failed stream goes through
  // save_stream_write, which flushes or refuses.
  if (s->buffer.size() < kBufferBytes && !s->failed) {
    s->buffer.push_back(v);
    ++s->written;
    return;
  }
  save_stream_write(s, &v, 1);
}
void save_u16(SAVE_STREAM* s, uint16_t v) {
  const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
  save_stream_write(s, b, 2);
}
void save_u32(SAVE_STREAM* s, uint32_t v) {
  const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  save_stream_write(s, b, 4);
}
void save_f32(SAVE_STREAM* s, float v) {
  uint32_t bits;
  // Copies the bit pattern, so load_f32 gets back exactly the same value.
  std::memcpy(&bits, &v, 4);
  save_u32(s, bits);
}
void save_bytes(SAVE_STREAM* s, const void* p, size_t n) { save_stream_write(s, p, n); }
void save_zeros(SAVE_STREAM* s, size_t n) {
  static const uint8_t zeros[256] = {};
  while (n > 0) {
    // 600 zeros go out as 256, 256 and 88.
    const size_t take = n < sizeof zeros ? n : sizeof zeros;
    save_stream_write(s, zeros, take);
    n -= take;
  }
}

void save_reader_init(SAVE_READER* r, const uint8_t* data, size_t size) {
  *r = SAVE_READER{};
  r->data = data;
  // Null data counts as an empty body, so the first read fails in the check and never touches the
  // pointer.
  r->size = data ? size : 0;
}

int save_reader_fail(SAVE_READER* r, const char* format, ...) {
  // Later failures mostly follow from the first, so only that one is reported.
  if (r->failed) return 0;
  r->failed = 1;
  char text[400];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  report_error("SAVER", "Damaged savegame: %s (section %s, byte %zu)\n", text, r->section, r->at);
  return 0;
}

int save_reader_has(SAVE_READER* r, size_t n) {
  if (r->failed) return 0;
  // Comparing with the remainder avoids at + n, which could wrap for a huge n; the reads keep at
  // from passing size.
  if (n <= r->size - r->at) return 1;
  return save_reader_fail(r, "the body ends inside the section");
}

int save_reader_count(SAVE_READER* r, uint32_t count, uint32_t limit, size_t min_bytes) {
  if (r->failed) return 0;
  if (count > limit) return save_reader_fail(r, "a count of %u, at most %u", count, limit);
  // Dividing avoids an overflowing product: with 10 bytes left and records of 4, a count of 2
  // passes and 3 is refused. A min_bytes of 0 skips the test.
  if (min_bytes && size_t(count) > save_reader_left(r) / min_bytes)
    return save_reader_fail(r, "a count of %u beyond the body", count);
  return 1;
}

uint8_t load_u8(SAVE_READER* r) {
  if (!save_reader_has(r, 1)) return 0;
  return r->data[r->at++];
}
uint16_t load_u16(SAVE_READER* r) {
  if (!save_reader_has(r, 2)) return 0;
  const uint8_t* p = r->data + r->at;
  r->at += 2;
  return uint16_t(p[0] | p[1] << 8);
}
uint32_t load_u32(SAVE_READER* r) {
  if (!save_reader_has(r, 4)) return 0;
  const uint8_t* p = r->data + r->at;
  r->at += 4;
  // Each byte is widened first, as shifting a promoted int by 24 could reach its sign bit.
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
float load_f32(SAVE_READER* r) {
  const uint32_t bits = load_u32(r);
  float v;
  std::memcpy(&v, &bits, 4);
  return v;
}
void load_bytes(SAVE_READER* r, void* p, size_t n) {
  if (!save_reader_has(r, n)) {
    // A short read copies nothing, not even the bytes that are left, and the caller still gets
    // defined contents.
    std::memset(p, 0, n);
    return;
  }
  std::memcpy(p, r->data + r->at, n);
  r->at += n;
}
const uint8_t* load_span(SAVE_READER* r, size_t n) {
  if (!save_reader_has(r, n)) return nullptr;
  // The pointer leads into the body itself, so it is valid only as long as the body's memory.
  const uint8_t* p = r->data + r->at;
  r->at += n;
  return p;
}
