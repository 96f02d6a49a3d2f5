// Writer of description list files.
#include "world/descriptions/desc_list_writer.h"

namespace {
// Accepts text that reads back as the same single token. Capitals are refused because the loader
// works with lower-case tokens, and a leading '-' would turn the line into a comment.
bool one_token(const std::string& text, size_t max_length) {
  if (text.empty() || text.size() > max_length || text[0] == '-' || text[0] == '#') return false;
  for (char c : text)
    if ((c >= 'A' && c <= 'Z') || c == ' ' || c == '\t' || c == ',' || c == '=' || c == '"' || c == '\r' ||
        c == '\n' || c == '\0')
      return false;
  return true;
}
}  // namespace

bool desc_list_encode(const std::string& collection, const std::vector<std::pair<std::string, std::string>>& entries,
                      std::string& out, std::string& error) {
  // Built apart from out, which therefore stays untouched when an entry is refused. The leading
  // '-' makes the loader skip this heading.
  std::string text = "- the " + collection + " collection: type keyword, description name\r\n";
  for (const auto& [keyword, name] : entries) {
    if (!one_token(keyword, 255) || !one_token(name, 15)) {
      error = "bad list line \"" + keyword + " " + name + "\"";
      return false;
    }
    text += keyword + " " + name + "\r\n";
  }
  out = text;
  return true;
}
