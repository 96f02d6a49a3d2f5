// Writers of the two container formats of the data paths: ".rs2" record files
// (count, count + 1 absolute offsets, records) and ".pck" offset-table files
// (n absolute offsets, the end offset, data; n is not stored).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A record file of the records in order (an empty record has equal offsets).
// With an alignment above 1 every record is padded with zeros to a multiple of
// it, so records that readers take as tables of words start on word boundaries
// of the loaded block. False with the reason when the file would pass the
// format's 32-bit offsets.
bool rs2_encode(const std::vector<std::vector<uint8_t>>& records, std::vector<uint8_t>& out, std::string& error,
                uint32_t alignment = 1);
// An offset-table file of the items in order; the data begin at 4n + 4.
bool pck_encode(const std::vector<std::vector<uint8_t>>& items, std::vector<uint8_t>& out, std::string& error);
