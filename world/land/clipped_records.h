// The clipped-records file "xchng\tmpgame\clipedland": the map-file records that no kind
// placed, kept so that the write-back returns them unchanged.
#pragma once
#include <cstdint>

extern const char* const CLIPPED_RECORDS_PATH;

// Creates (or empties) the file and keeps it open for writing; 0 when it cannot be created.
int open_clipped_records();
// Closes it when open.
void close_clipped_records();
// Module load: the file counts as closed.
void reset_clipedland_handle();
// Appends the 8-byte record unchanged; 0 when the file is not open or the write fell short.
int write_clipped_record(const uint8_t file_record[8]);
// The session's end, after the write-back: closes and deletes the file.
void remove_clipped_records();
// Records that could not be written since the file was opened.
uint32_t clipped_records_lost();
