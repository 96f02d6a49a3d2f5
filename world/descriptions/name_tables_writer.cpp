// Writers of the name lists and of misc\misc.
#include "world/descriptions/name_tables_writer.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {
// Turns name lists, hit types and the global constants into text with CRLF line ends. Each encoder
// checks its input while it builds a local string and assigns the output at the very end, so after
// a failure the caller's output is untouched and the error holds the reason. The text opens with a
// line starting with '-', which the list readers skip as a comment. Mode words are picked by
// position, so this array must keep the order of the HIT_MODE_ values.
const char* const kHitModes[] = {"all", "one", "one2x", "air"};

// Capitals are refused because the list reader lower-cases names, so they would not come back as
// written. Line breaks and embedded zero bytes, which a std::string can hold, would split or end
// the name early. One message covers all these causes.
bool check_name(const std::string& name, bool one_token, std::string& error) {
  bool ok = !name.empty() && name.size() < NAME_FIELD_SIZE && name[0] != '-';
  for (char c : name) {
    if ((c >= 'A' && c <= 'Z') || c == '\r' || c == '\n' || c == '\0') ok = false;
    // In hitsnames the name is the first of several tokens on its line, so separators and quotes
    // are refused there; plain lists may contain them.
    if (one_token && (c == ' ' || c == '\t' || c == ',' || c == '=' || c == '"')) ok = false;
  }
  if (!ok) error = "bad name \"" + name + "\": 1 to 15 lower-case characters, not starting with '-'";
  return ok;
}

// Declared apart from its body because GCC does not accept the attribute in this place on a
// definition. It lets the compiler check arguments against the format.
void line(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void line(std::string& out, const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  // Output is cut at 255 characters and always terminated. The longest hit line, a 15-character
  // name with three full-width numbers and a mode word, stays far below that.
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  out += text;
  out += "\r\n";
}

void wait_line(std::string& out, const char* key, const AI_WAIT& wait) {
  // The record holds a spread but the file holds a maximum, so the two are added: minimum 50 with
  // spread 25 is written as "50 75".
  line(out, "%s %d %d", key, wait.minimum, wait.minimum + wait.spread);
}
}  // namespace

bool hitsnames_encode(const std::vector<HIT_TYPE>& hits, std::string& out, std::string& error) {
  if (hits.size() > size_t(HIT_TYPES_MAX)) {
    error = "hitsnames holds at most 16 entries";
    return false;
  }
  std::string text = "- hit types: name, range, falloff step, mode (all, one, one2x, air), value\r\n";
  for (const HIT_TYPE& hit : hits) {
    // The length is bounded by the field, so a name without a terminator is not read past its 16
    // bytes. It becomes a 16-character name, which check_name then refuses.
    const std::string name(hit.name, strnlen(hit.name, sizeof hit.name));
    if (!check_name(name, true, error)) return false;
    // Must come before the line is written, since the mode indexes the four words of kHitModes.
    if (hit.mode < 0 || hit.mode > 3) {
      error = "hit type " + name + ": mode must be 0..3";
      return false;
    }
    line(text, "%s %d %d %s %d", name.c_str(), hit.range, hit.falloff_step, kHitModes[hit.mode], hit.value);
  }
  out = text;
  return true;
}

// The limit comes from the caller because the lists differ, for example 16 target types but 64
// selection unit types.
bool name_list_encode(const std::vector<std::string>& names, size_t max_names, std::string& out,
                      std::string& error) {
  if (names.size() > max_names) {
    error = "the list holds at most " + std::to_string(max_names) + " names";
    return false;
  }
  std::string text = "- one name per line\r\n";
  for (const std::string& name : names) {
    // Spaces are allowed here because the reader takes the whole line as the name.
    if (!check_name(name, false, error)) return false;
    text += name + "\r\n";
  }
  out = text;
  return true;
}

bool misc_desc_encode(const MISC_DESC& misc, std::string& out, std::string& error) {
  static const char* const kNations[] = {"russian", "german", "allied"};
  std::string text = "- global constants: AI waits in ticks (minimum maximum), scores, ranks, soldier tints\r\n";
  line(text, "reinforcement_flagbusy_wait %d", misc.reinforcement_flagbusy_wait);
  wait_line(text, "ai_soldwaitstartattack", misc.ai_soldwaitstartattack);
  wait_line(text, "ai_soldwaitgoin", misc.ai_soldwaitgoin);
  wait_line(text, "ai_soldwaitagoin", misc.ai_soldwaitagoin);
  wait_line(text, "ai_soldwaitnzgoin", misc.ai_soldwaitnzgoin);
  wait_line(text, "ai_soldwaitrndmove", misc.ai_soldwaitrndmove);
  wait_line(text, "ai_soldwaittozonemove", misc.ai_soldwaittozonemove);
  wait_line(text, "ai_tankwaitstartattack", misc.ai_tankwaitstartattack);
  wait_line(text, "ai_tankwaitrndmove", misc.ai_tankwaitrndmove);
  wait_line(text, "ai_tankwaittozonemove", misc.ai_tankwaittozonemove);
  wait_line(text, "ai_katyawaitfire", misc.ai_katyawaitfire);
  wait_line(text, "ai_katyawaitrndmove", misc.ai_katyawaitrndmove);
  wait_line(text, "ai_katyawaittozonemove", misc.ai_katyawaittozonemove);
  line(text, "ai_katyaminfireunits %d", misc.ai_katyaminfireunits);
  line(text, "ai_domwaitunload %d", misc.ai_domwaitunload);
  line(text, "winscore %d", misc.winscore);
  line(text, "loosescore %d", misc.loosescore);
  // Ranks count from 1 in the file and from 0 in the array: starscore[0] = 100 becomes "starscore
  // 1 100".
  for (int n = 0; n < RANKS; ++n) line(text, "starscore %d %d", n + 1, misc.starscore[n]);
  for (int camouflage = 0; camouflage < SOLDIER_TINTS; ++camouflage) {
    const SOLDIER_TINT& tint = misc.soldclr[camouflage];
    // Only -1 in all three channels means an unset tint, which gets no line. A mix such as -1, 0,
    // 0 goes on to the next test and fails the whole encoding.
    if (tint.r == -1 && tint.g == -1 && tint.b == -1) continue;
    if (tint.r < 0 || tint.g < 0 || tint.b < 0) {
      error = "soldier tint " + std::to_string(camouflage) + " has a negative channel";
      return false;
    }
    // Tables 0 to 2 are named by their nation; 3 to 15 by their number.
    if (camouflage < 3)
      line(text, "soldclr %s %d %d %d", kNations[camouflage], tint.r, tint.g, tint.b);
    else
      line(text, "soldclr %d %d %d %d", camouflage, tint.r, tint.g, tint.b);
  }
  out = text;
  return true;
}
