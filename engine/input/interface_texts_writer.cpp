// Writer of the interface texts "intrtext.dat".
#include "engine/input/interface_texts_writer.h"

#include "engine/files/rs2_writer.h"

// Turns each text into a record of its bytes plus one zero for rs2_encode, refusing a text with a
// zero inside because C string readers would stop there.
bool interface_texts_encode(const std::vector<std::string>& texts, std::vector<uint8_t>& out, std::string& error) {
  std::vector<std::vector<uint8_t>> records;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (texts[i].find('\0') != std::string::npos) {
      error = "text " + std::to_string(i) + " holds a zero byte";
      return false;
    }
    records.emplace_back(texts[i].begin(), texts[i].end());
    records.back().push_back(0);
  }
  return rs2_encode(records, out, error);
}
