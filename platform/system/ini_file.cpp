// Ini-style text files: line classification, lookups and edits that keep every other line as it was.
#include "platform/system/ini_file.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace plat_ini {
namespace {

// Treats an ini file as a list of raw lines and classifies them afresh on each lookup or edit,
// with no parsed model beside them. That is why comments, blank lines and odd lines survive an
// edit untouched. A caller reads the file into an ini_text, looks up or changes lines in memory,
// and writes the whole text back. The edits do not check their input, so names and values should
// first pass the writable checks, or the result may read back differently.
std::string trim(const std::string& s) {
  size_t begin = 0, end = s.size();
  while (begin < end && (s[begin] == ' ' || s[begin] == '\t')) ++begin;
  while (end > begin && (s[end - 1] == ' ' || s[end - 1] == '\t')) --end;
  return s.substr(begin, end - begin);
}

bool same(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

char first_char(const std::string& line) {
  for (char c : line)
    if (c != ' ' && c != '\t') return c;
  return '\0';
}

bool is_section(const std::string& line) { return first_char(line) == '['; }
bool is_comment(const std::string& line) { return first_char(line) == ';'; }

// The name of a section header: what stands between '[' and ']' (or the line end).
std::string section_name(const std::string& line) {
  // Callers must have checked is_section, so a '[' is present. "[ Main ] x" gives "Main", and a
  // header with no ']' takes the rest of the line.
  const size_t open = line.find('[');
  const size_t close = line.find(']', open + 1);
  return trim(line.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1));
}

// Splits a key line; false for lines that hold no key.
bool split_key(const std::string& line, std::string& key, std::string& value) {
  if (is_section(line) || is_comment(line)) return false;
  // Only the first '=' splits, so "a = b=c" gives key "a" and value "b=c".
  const size_t equals = line.find('=');
  if (equals == std::string::npos) return false;
  key = trim(line.substr(0, equals));
  value = trim(line.substr(equals + 1));
  return true;
}

// One past the last line of the section whose header is at `header`.
size_t section_end(const ini_text& text, size_t header) {
  // Returns the index of the next header, or the line count for the last section, so blank lines
  // and comments before the next header belong to this one.
  size_t i = header + 1;
  while (i < text.lines.size() && !is_section(text.lines[i])) ++i;
  return i;
}

bool has_line_break(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// The file a path finally names, so that replacing it keeps a symbolic link in place.
std::string final_target(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return path;
  std::string target(real);
  std::free(real);
  return target;
}

}  // namespace

bool read_file(const std::string& host_path, ini_text& text) {
  // Cleared first, so a failed read leaves an empty text that a caller can fill to create a new
  // file.
  text = ini_text{};
  std::FILE* file = std::fopen(host_path.c_str(), "rb");
  if (!file) return false;
  std::string data;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) data.append(buffer, n);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return false;
  // Drops a UTF-8 byte-order mark, which would otherwise stick to the first line and keep a header
  // there from being recognised.
  if (data.compare(0, 3, "\xEF\xBB\xBF") == 0) data.erase(0, 3);

  size_t start = 0;
  // A final line end adds no extra empty line: "a\nb\n" and "a\nb" both give two lines, while
  // "a\n\nb" gives three.
  while (start < data.size()) {
    size_t end = data.find('\n', start);
    if (end == std::string::npos) end = data.size();
    std::string line = data.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
      // One line ending in CR LF is enough to set this for the whole text, and write_file then
      // uses that ending on each line.
      text.crlf = true;
    }
    text.lines.push_back(line);
    start = end + 1;
  }
  return true;
}

bool write_file(const std::string& host_path, const ini_text& text) {
  const std::string target = final_target(host_path);
  std::string data;
  for (const std::string& line : text.lines) data += line + (text.crlf ? "\r\n" : "\n");

  // The temporary file sits beside the target so that both are on one file system, which rename
  // needs.
  std::string temp = target + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  struct stat st;
  // mkstemp creates a file only its owner can use, so the old file's permissions are copied over,
  // or 0644 is set for a new file.
  fchmod(fd, stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n <= 0) break;
    done += (size_t)n;
  }
  // The data is flushed to disk before the rename, so that the new name does not come to stand for
  // contents still unwritten. On failure the temporary file is removed and the old file stays as
  // it was.
  const bool written = done == data.size() && fsync(fd) == 0;
  if (close(fd) != 0 || !written || rename(temp.c_str(), target.c_str()) != 0) {
    unlink(temp.c_str());
    return false;
  }
  return true;
}

int find_section(const ini_text& text, const std::string& section) {
  const std::string wanted = trim(section);
  for (size_t i = 0; i < text.lines.size(); ++i)
    if (is_section(text.lines[i]) && same(section_name(text.lines[i]), wanted)) return (int)i;
  return -1;
}

bool get_value(const ini_text& text, const std::string& section, const std::string& key, std::string& value) {
  const int header = find_section(text, section);
  if (header < 0) return false;
  const std::string wanted = trim(key);
  const size_t end = section_end(text, header);
  std::string k, v;
  // The search stops at the section's end. A second section of the same name further down is not
  // consulted, even when the key is missing from the first.
  for (size_t i = header + 1; i < end; ++i) {
    if (split_key(text.lines[i], k, v) && same(k, wanted)) {
      value = v;
      return true;
    }
  }
  return false;
}

void set_value(ini_text& text, const std::string& section, const std::string& key, const std::string& value) {
  const std::string line = trim(key) + "=" + value;
  const int header = find_section(text, section);
  if (header < 0) {
    add_section(text, section);
    text.lines.push_back(line);
    return;
  }
  const std::string wanted = trim(key);
  const size_t end = section_end(text, header);
  // Starts at the header so that a key for an empty section lands right below it. With "[a]",
  // "x=1", "" and "[b]" at 0 to 3, it ends at 1 and the new line goes in at 2.
  size_t last_filled = header;
  std::string k, v;
  for (size_t i = header + 1; i < end; ++i) {
    if (split_key(text.lines[i], k, v) && same(k, wanted)) {
      // Only the first matching line changes, which is the one get_value reads.
      text.lines[i] = line;
      return;
    }
    if (first_char(text.lines[i]) != '\0') last_filled = i;
  }
  // After the section's last line, before the blank lines that part it from the next.
  text.lines.insert(text.lines.begin() + (long)last_filled + 1, line);
}

void remove_key(ini_text& text, const std::string& section, const std::string& key) {
  const int header = find_section(text, section);
  if (header < 0) return;
  const std::string wanted = trim(key);
  std::string k, v;
  // The end is worked out again on each pass because an erase moves it up by one. The index stays
  // put after an erase, as the next line has slid into its place.
  for (size_t i = header + 1; i < section_end(text, header);) {
    if (split_key(text.lines[i], k, v) && same(k, wanted)) text.lines.erase(text.lines.begin() + (long)i);
    else ++i;
  }
}

void add_section(ini_text& text, const std::string& section) {
  if (find_section(text, section) >= 0) return;
  // Puts one blank line before the new header unless the text is empty or already ends in a blank
  // line.
  if (!text.lines.empty() && first_char(text.lines.back()) != '\0') text.lines.push_back("");
  std::string header = "[";
  header += trim(section);
  header += ']';
  text.lines.push_back(header);
}

void remove_section(ini_text& text, const std::string& section) {
  const int header = find_section(text, section);
  if (header < 0) return;
  // The range runs up to the next header, so the blank lines and comments in between go too.
  text.lines.erase(text.lines.begin() + header, text.lines.begin() + (long)section_end(text, header));
}

bool writable_section(const std::string& section) {
  // A ']' would end the name early: "a]b" would be written as "[a]b]" and read back as "a".
  return !has_line_break(section) && section.find(']') == std::string::npos;
}

bool writable_key(const std::string& key) {
  const char first = first_char(key);
  // The key "a=b" with value 1 would read back as key "a" with value "b=1". A leading '[' or ';'
  // would turn the line into a header or a comment.
  return !has_line_break(key) && key.find('=') == std::string::npos && first != '[' && first != ';';
}

bool writable_value(const std::string& value) { return !has_line_break(value); }

}  // namespace plat_ini
