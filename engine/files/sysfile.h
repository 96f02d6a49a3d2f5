// Thin wrapper over the platform's files: one word per open file, -1 when closed.
#pragma once
#include <cstdint>
#include "platform/system/files.h"

typedef plat_file SYSFILE;
constexpr SYSFILE SYSFILE_CLOSED = PLAT_FILE_INVALID;

// Open flags: bit 0 read and write (else read only), bit 1 create always (an
// existing file is emptied; else the file must exist).
enum : uint32_t { SYSFILE_READ_WRITE = 1, SYSFILE_CREATE = 2 };

// Opens name into *file; 1 when it opened (*file is -1 otherwise).
int sysfile_open(SYSFILE* file, const char* name, uint32_t flags);
// Closes an open file and sets the word to -1; a closed word is left alone.
void sysfile_close(SYSFILE* file);
// Transfer up to n bytes; return the count transferred (0 on error or when closed).
uint32_t sysfile_read(SYSFILE* file, void* buffer, uint32_t n);
uint32_t sysfile_write(SYSFILE* file, const void* buffer, uint32_t n);
// Moves the position (origin 0 start, 1 current, 2 end); the new position or -1.
int64_t sysfile_seek(SYSFILE* file, int64_t distance, int origin);
int64_t sysfile_tell(SYSFILE* file);
// Size in bytes, or -1 when closed.
int64_t sysfile_size(SYSFILE* file);
// Reads one line into buffer (n bytes, line rule below); its length or -1 at the end.
int32_t sysfile_read_line(SYSFILE* file, char* buffer, uint32_t n);
// Opens name for reading, seeks to offset when it is not 0, reads n bytes and
// closes; the count read or -1 when the file does not open.
int32_t sysfile_read_at(const char* name, uint32_t offset, void* buffer, uint32_t n);

// A file read line by line: what the line rule needs of it.
struct LINE_SOURCE {
  virtual uint32_t read(void* buffer, uint32_t n) = 0;
  virtual int64_t tell() = 0;
  virtual void seek_to(int64_t position) = 0;
};

// The line rule of every text reader: reads up to n - 1 bytes; none: -1. The text
// up to the first CR or LF is the line (CR LF and LF CR count as one line end),
// terminated in buffer, and the position moves past its end; with no line end
// the whole text read is the line. Never writes past buffer[n - 1]; n < 2 gives -1.
int32_t read_line_from(LINE_SOURCE& source, char* buffer, uint32_t n);
