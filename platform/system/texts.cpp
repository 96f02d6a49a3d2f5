// The text-resource library: a string table read from "id<TAB>text" lines.
#include "platform/system/texts.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "platform/system/files.h"

// Loading reads a whole table file into memory, splits it into lines and stores each unescaped
// text in a hash map under its id; lookups then need no file access. A malformed line or a
// repeated id is reported on stderr and dropped, and the rest of the table still loads. The caller
// owns the library until plat_free_text_library. Lookups copy text out, so filled buffers outlive
// it.
struct plat_text_library {
  std::unordered_map<uint32_t, std::string> texts;
};

namespace {

constexpr int64_t MAX_TABLE_BYTES = 16 << 20;

bool read_whole(const char* path, std::string& data) {
  const plat_file file = plat_file_open(path, FILE_MODE_READ);
  if (file == PLAT_FILE_INVALID) return false;
  const int64_t size = plat_file_size(file);
  // The limit of 16777216 bytes also keeps the casts to uint32_t below from losing anything.
  bool ok = size >= 0 && size <= MAX_TABLE_BYTES;
  if (ok) {
    data.resize((size_t)size);
    uint32_t done = 0;
    ok = plat_file_read(file, data.data(), (uint32_t)size, &done) && done == (uint32_t)size;
  }
  plat_file_close(file);
  return ok;
}

// \n, \t and \\ become their characters; any other backslash stays as written.
std::string unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (text[i] == '\\' && (next == 'n' || next == 't' || next == '\\')) {
      out += next == 'n' ? '\n' : next == 't' ? '\t' : '\\';
      // Skipping the second character keeps it from starting another escape: two backslashes and
      // an n give one backslash and an n, not a line break.
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool blank(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

// Parses "id<TAB>text"; false with a reason for a line of another shape.
bool parse_line(const std::string& line, uint32_t& id, std::string& text, const char*& reason) {
  // The first tab ends the id; later tabs belong to the text.
  const size_t tab = line.find('\t');
  if (tab == std::string::npos || tab == 0) {
    reason = "expected a number, a tab and the text";
    return false;
  }
  uint64_t value = 0;
  for (size_t i = 0; i < tab; ++i) {
    // Testing the range after each digit keeps value below 2^32 before the next multiplication, so
    // 64 bits cannot overflow. 4294967295 passes and 4294967296 is refused.
    if (line[i] < '0' || line[i] > '9' || (value = value * 10 + (uint64_t)(line[i] - '0')) > UINT32_MAX) {
      reason = "the id is not a number from 0 to 4294967295";
      return false;
    }
  }
  id = (uint32_t)value;
  text = unescape(line.substr(tab + 1));
  text.resize(std::strlen(text.c_str()));   // a NUL byte ends the text
  return true;
}

}  // namespace

plat_texts plat_load_text_library(const char* path) {
  std::string data;
  if (!path || !read_whole(path, data)) return nullptr;
  plat_text_library* library = new plat_text_library;
  size_t start = 0;
  // The count advances for skipped lines too, so reported numbers match the file.
  for (int number = 1; start < data.size(); ++number) {
    size_t end = data.find('\n', start);
    if (end == std::string::npos) end = data.size();
    std::string line = data.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The blank test must come first: it guarantees that the search finds a character to index.
    if (blank(line) || line[line.find_first_not_of(" \t")] == '#') continue;
    uint32_t id = 0;
    std::string text;
    const char* reason = "";
    if (!parse_line(line, id, text, reason)) {
      std::fprintf(stderr, "TEXTS: %s line %d skipped: %s\n", path, number, reason);
      continue;
    }
    // emplace keeps the text already stored, so the first definition of an id wins.
    if (!library->texts.emplace(id, text).second)
      std::fprintf(stderr, "TEXTS: %s line %d skipped: id %u is already defined\n", path, number, id);
  }
  return library;
}

int plat_load_string(plat_texts library, uint32_t id, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = '\0';
  if (!library) return 0;
  const auto found = library->texts.find(id);
  if (found == library->texts.end()) return 0;
  // One byte is kept for the terminator: "hello" with size 4 copies "hel" and returns 3.
  const size_t n = found->second.size() < (size_t)size - 1 ? found->second.size() : (size_t)size - 1;
  std::memcpy(buffer, found->second.data(), n);
  buffer[n] = '\0';
  return (int)n;
}

void plat_free_text_library(plat_texts library) { delete library; }
