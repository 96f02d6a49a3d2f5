// Thin wrapper over the platform's files, and the line rule of the text readers.
#include "engine/files/sysfile.h"

// Wraps the platform's file calls behind a one-word handle and cuts text into lines. Calls on a
// closed word stop before reaching the platform: transfers give 0, positions and sizes -1. For
// lines, sysfile_read_line puts the handle behind a LINE_SOURCE adapter, and read_line_from reads
// a stretch, cuts it at the first line end and seeks back to just after it. The file position is
// thus the only state carried from one line to the next.
int sysfile_open(SYSFILE* file, const char* name, uint32_t flags) {
  plat_file_mode mode = FILE_MODE_READ;
  if (flags & SYSFILE_CREATE) mode = FILE_MODE_CREATE_ALWAYS;
  else if (flags & SYSFILE_READ_WRITE) mode = FILE_MODE_READ_WRITE;
  *file = plat_file_open(name, mode);
  return *file != SYSFILE_CLOSED;
}

void sysfile_close(SYSFILE* file) {
  if (*file == SYSFILE_CLOSED) return;
  plat_file_close(*file);
  *file = SYSFILE_CLOSED;
}

uint32_t sysfile_read(SYSFILE* file, void* buffer, uint32_t n) {
  uint32_t done = 0;
  if (*file == SYSFILE_CLOSED || n == 0) return 0;
  if (!plat_file_read(*file, buffer, n, &done)) return 0;
  return done;
}

uint32_t sysfile_write(SYSFILE* file, const void* buffer, uint32_t n) {
  uint32_t done = 0;
  if (*file == SYSFILE_CLOSED || n == 0) return 0;
  if (!plat_file_write(*file, buffer, n, &done)) return 0;
  return done;
}

int64_t sysfile_seek(SYSFILE* file, int64_t distance, int origin) {
  // The origin is range-checked here because the cast below would accept any integer.
  if (*file == SYSFILE_CLOSED || origin < 0 || origin > 2) return -1;
  return plat_file_seek(*file, distance, (plat_seek_origin)origin);
}

int64_t sysfile_tell(SYSFILE* file) {
  return sysfile_seek(file, 0, SEEK_FROM_CURRENT);
}

int64_t sysfile_size(SYSFILE* file) {
  if (*file == SYSFILE_CLOSED) return -1;
  return plat_file_size(*file);
}

namespace {

struct SYSFILE_LINES : LINE_SOURCE {
  SYSFILE* file;
  explicit SYSFILE_LINES(SYSFILE* f) : file(f) {}
  uint32_t read(void* buffer, uint32_t n) override { return sysfile_read(file, buffer, n); }
  int64_t tell() override { return sysfile_tell(file); }
  void seek_to(int64_t position) override { sysfile_seek(file, position, SEEK_FROM_START); }
};

bool is_line_end(int c) { return c == '\r' || c == '\n'; }

}  // namespace

int32_t sysfile_read_line(SYSFILE* file, char* buffer, uint32_t n) {
  if (*file == SYSFILE_CLOSED) return -1;
  SYSFILE_LINES lines(file);
  return read_line_from(lines, buffer, n);
}

int32_t sysfile_read_at(const char* name, uint32_t offset, void* buffer, uint32_t n) {
  SYSFILE file;
  if (!sysfile_open(&file, name, 0)) return -1;
  if (offset != 0 && sysfile_seek(&file, offset, SEEK_FROM_START) < 0) {
    sysfile_close(&file);
    return 0;
  }
  uint32_t got = sysfile_read(&file, buffer, n);
  sysfile_close(&file);
  return (int32_t)got;
}

int32_t read_line_from(LINE_SOURCE& source, char* buffer, uint32_t n) {
  if (n < 2) {
    if (n == 1) buffer[0] = 0;
    return -1;
  }
  int64_t start = source.tell();
  // One byte is held back so that the terminator fits even when the whole stretch is text.
  uint32_t got = source.read(buffer, n - 1);
  if (got == 0) {
    buffer[0] = 0;
    return -1;
  }
  uint32_t end = 0;
  while (end < got && !is_line_end(buffer[end])) ++end;
  // The position stays after the text read, so the next call continues an overlong line.
  if (end == got) {
    buffer[got] = 0;
    return (int32_t)got;
  }
  // The partner of a line end read as the last byte lies beyond what was read:
  // fetch it into the terminator's place (got <= n - 1) before cutting.
  if (end + 1 == got && source.read(buffer + got, 1) == 1) ++got;
  // For "ab", CR, LF, end is 2 and used becomes 4. Two equal line ends, such as LF LF, count
  // separately, so used grows by 1 only and the empty line between them survives.
  uint32_t used = end + 1;
  if (end + 1 < got && is_line_end(buffer[end + 1]) && buffer[end + 1] != buffer[end]) ++used;
  buffer[end] = 0;
  if (start >= 0) source.seek_to(start + used);
  return (int32_t)end;
}
