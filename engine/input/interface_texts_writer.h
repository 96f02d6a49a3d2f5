// Writer of the interface texts "intrtext.dat": a record file whose record i is
// text i with its terminating zero.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// False with the reason when a text holds a zero byte or the file is too large.
bool interface_texts_encode(const std::vector<std::string>& texts, std::vector<uint8_t>& out, std::string& error);
