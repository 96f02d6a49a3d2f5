// The save file's byte streams: SAVE_STREAM writes a gzip save (or, for tests and the
// benchmark, the same bytes into memory); SAVE_READER reads a prepared, uncompressed body
// with every read checked against what is left.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Mode numbers of save_stream_open; only "wb" is opened (gzip refuses '+').
enum : int { SAVE_MODE_READ = 0, SAVE_MODE_UPDATE = 1, SAVE_MODE_WRITE = 2, SAVE_MODE_WRITE_UPDATE = 3 };

// The writer of one save. Writes are gathered in a buffer and handed to zlib in large
// pieces; written counts the uncompressed bytes so far. A failed write sticks: the
// further writes do nothing and the close answers 0.
struct SAVE_STREAM {
  void* file = nullptr;                  // the gzip handle, null for a memory stream
  std::vector<uint8_t>* memory = nullptr;   // the bytes of a memory stream
  std::vector<uint8_t> buffer;
  uint32_t written = 0;
  int failed = 0;
};

// Opens path for writing (modes 2 and 3 both open "wb"); 0 when the file cannot be created.
int save_stream_open(SAVE_STREAM* stream, const char* path, int mode);
// A stream that appends to out instead of a file.
void save_stream_open_memory(SAVE_STREAM* stream, std::vector<uint8_t>* out);
int save_stream_set_level(SAVE_STREAM* stream, int level);
// 1 when the bytes were taken.
int save_stream_write(SAVE_STREAM* stream, const void* bytes, size_t n);
// Flushes and closes; 1 when every byte was written.
int save_stream_close(SAVE_STREAM* stream);

// Field writers, little-endian whatever the host.
void save_u8(SAVE_STREAM* s, uint8_t v);
void save_u16(SAVE_STREAM* s, uint16_t v);
void save_u32(SAVE_STREAM* s, uint32_t v);
inline void save_i8(SAVE_STREAM* s, int8_t v) { save_u8(s, uint8_t(v)); }
inline void save_i16(SAVE_STREAM* s, int16_t v) { save_u16(s, uint16_t(v)); }
inline void save_i32(SAVE_STREAM* s, int32_t v) { save_u32(s, uint32_t(v)); }
void save_f32(SAVE_STREAM* s, float v);
void save_bytes(SAVE_STREAM* s, const void* p, size_t n);
// n zero bytes.
void save_zeros(SAVE_STREAM* s, size_t n);

// The reader of a body. Every read checks the bytes left: a short body marks the reader
// failed (reported once under SAVER with the section being read) and reads zeros from
// then on, so a reader never runs past the body and stops at its next check.
struct SAVE_READER {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t at = 0;
  const char* section = "head";   // named in the failure report
  int failed = 0;
  int write_files = 1;            // 0: the exchange files the body carries are checked, not written
};

void save_reader_init(SAVE_READER* r, const uint8_t* data, size_t size);
// Names the section the next reads belong to.
inline void save_reader_section(SAVE_READER* r, const char* section) { r->section = section; }
// Marks the reader failed with a report under SAVER naming the section; only the first
// failure is reported. Always 0.
int save_reader_fail(SAVE_READER* r, const char* format, ...) __attribute__((format(printf, 2, 3)));
inline size_t save_reader_left(const SAVE_READER* r) { return r->size - r->at; }
// Whether n more bytes are there; fails the reader when not.
int save_reader_has(SAVE_READER* r, size_t n);
// A count read from the body, refused (the reader failed) above limit or when count
// records of at least min_bytes each cannot fit into what is left.
int save_reader_count(SAVE_READER* r, uint32_t count, uint32_t limit, size_t min_bytes);

uint8_t load_u8(SAVE_READER* r);
uint16_t load_u16(SAVE_READER* r);
uint32_t load_u32(SAVE_READER* r);
inline int8_t load_i8(SAVE_READER* r) { return int8_t(load_u8(r)); }
inline int16_t load_i16(SAVE_READER* r) { return int16_t(load_u16(r)); }
inline int32_t load_i32(SAVE_READER* r) { return int32_t(load_u32(r)); }
float load_f32(SAVE_READER* r);
// Copies n bytes (zeros once failed).
void load_bytes(SAVE_READER* r, void* p, size_t n);
// The next n bytes in place, null (and failed) when they are not there.
const uint8_t* load_span(SAVE_READER* r, size_t n);
