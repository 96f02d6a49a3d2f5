// What the bridges and houses share when they load their record file: the wanted
// records, each with its colour table (the record's first 512 bytes).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

// Reads the wanted records of the file into records, registers each one's colour table
// into colours (marking registered) and hands the record to read_kind. 0 after a report;
// what was loaded stays for the caller to free.
int load_building_records(const char* file_name, int kinds, const uint8_t* want, uint8_t** records,
                          uint16_t (*colours)[256], bool* registered,
                          const std::function<int(int kind, const uint8_t* record, size_t size)>& read_kind);
