// Reading of the front end's profile section.
#include "frontend/frontend_config.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "frontend/frontend_files.h"
#include "platform/system/profile.h"

namespace {
constexpr char kSection[] = "FrontEnd";

// Strips spaces and tabs only; a carriage return stays and is handled in section_keys.
std::string trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Keeps empty parts, so "a,,b" gives three and an empty text gives one. The field count in
// fe_parse_player relies on this.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t cut = text.find(separator, start);
    parts.push_back(trim(text.substr(start, cut == std::string::npos ? std::string::npos : cut - start)));
    if (cut == std::string::npos) return parts;
    start = cut + 1;
  }
}

// A whole-text integer (decimal, or hexadecimal with 0x) within [low, high].
bool parse_int(const std::string& text, long low, long high, long& value) {
  // strtol would stop at the terminator of an empty text, which would then pass as 0.
  if (text.empty()) return false;
  char* end = nullptr;
  // Base 0 also reads a leading 0 as octal, so "010" is 8. Numbers too large for a long are
  // clamped to its limits and then fail the range test. The value is written even when the result
  // is false.
  value = std::strtol(text.c_str(), &end, 0);
  return *end == '\0' && value >= low && value <= high;
}

// The names must match in lower case, and their index is the nation's number. Numbers 0 to 2 and
// 10 pass, while 3 to 9 are refused.
bool parse_nation(const std::string& text, int& nation) {
  static const char* const kNames[] = {"russian", "german", "allied"};
  for (int i = 0; i < 3; ++i) {
    if (text == kNames[i]) {
      nation = i;
      return true;
    }
  }
  long value = 0;
  if (!parse_int(text, 0, 10, value) || (value > 2 && value != 10)) return false;
  nation = int(value);
  return true;
}

// The keys of the section as the file spells them (the profile reader offers no listing).
std::vector<std::string> section_keys(const char* ini_path) {
  std::vector<std::string> keys;
  std::vector<uint8_t> bytes;
  // An unreadable file gives no keys, so check_player_keys finds nothing to object to.
  if (!fe_read_file(ini_path, bytes)) return keys;
  const std::string text(bytes.begin(), bytes.end());
  bool inside = false;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    // The last line may lack a newline; at then moves past the end and stops the loop.
    if (end == std::string::npos) end = text.size();
    std::string line = trim(text.substr(at, end - at));
    at = end + 1;
    // The second trim removes blanks that stood before the carriage return.
    if (!line.empty() && line.back() == '\r') line = trim(line.substr(0, line.size() - 1));
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      const size_t close = line.find(']');
      // Section names match without regard to case. A header without "]" ends the current section.
      inside = close != std::string::npos && strcasecmp(trim(line.substr(1, close - 1)).c_str(), kSection) == 0;
      continue;
    }
    const size_t equals = line.find('=');
    if (inside && equals != std::string::npos) keys.push_back(trim(line.substr(0, equals)));
  }
  return keys;
}

// A "Player<n>" key for n outside 0..11: such a line would be dropped without a word.
bool check_player_keys(const char* ini_path, std::string& error) {
  for (const std::string& key : section_keys(ini_path)) {
    // Case is ignored in the prefix, and a key of just "Player" is not treated as a player line.
    if (key.size() <= 6 || strncasecmp(key.c_str(), "Player", 6) != 0) continue;
    // Only the plain spelling is looked up: "Player7", never "Player07".
    bool known = false;
    for (int slot = 0; slot < FE_SLOTS && !known; ++slot) known = key.substr(6) == std::to_string(slot);
    if (known) continue;
    error = key + ": only Player0 to Player11 exist (at most 12 players)";
    return false;
  }
  return true;
}

// Two lines reaching one endpoint: the local one would wait for itself, two others
// could not be told apart.
bool check_addresses(const FE_CONFIG& config, std::string& error) {
  // Visits each pair of slots once and stops at the first clash. Addresses are compared as text,
  // ignoring case, and no host name is resolved.
  for (int a = 0; a < FE_SLOTS; ++a) {
    for (int b = a + 1; b < FE_SLOTS; ++b) {
      const FE_PLAYER& x = config.players[a];
      const FE_PLAYER& y = config.players[b];
      if (!x.present || !y.present || x.port != y.port || strcasecmp(x.address.c_str(), y.address.c_str()) != 0)
        continue;
      // Gives the slot of the pair that is the local player's, or -1 when neither is; only the
      // wording of the error depends on it.
      const int local = a == config.local_slot ? a : b == config.local_slot ? b : -1;
      const int other = local == a ? b : a;
      if (local >= 0)
        error = "Player" + std::to_string(other) + ": the address is the local player's own (Player" +
                std::to_string(local) + "), so the front end would wait for itself";
      else
        error = "Player" + std::to_string(b) + ": the same address as Player" + std::to_string(a);
      return false;
    }
  }
  return true;
}

std::string read_string(const char* key, const char* ini_path) {
  char buffer[512];
  // With an empty default, a missing key and an empty value look the same to the callers.
  plat_profile_get_string(kSection, key, "", buffer, sizeof buffer, ini_path);
  return trim(buffer);
}
}  // namespace

// Works on a copy that is assigned only at the end, so a refused line leaves player unchanged. A
// name cannot contain a comma, because that would make a sixth field.
bool fe_parse_player(const std::string& line, FE_PLAYER& player, std::string& error) {
  const std::vector<std::string> fields = split(line, ',');
  if (fields.size() != 5) {
    error = "expected name,nation,side,colour,address:port";
    return false;
  }
  FE_PLAYER p;
  p.present = true;
  p.name = fields[0];
  // The length is counted in bytes, so characters encoded in several bytes use up more of the 31.
  if (p.name.empty() || p.name.size() > 31) {
    error = "the name must have 1 to 31 characters";
    return false;
  }
  long value = 0;
  if (!parse_nation(fields[1], p.nation)) {
    error = "the nation must be russian, german, allied, 0..2 or 10";
    return false;
  }
  if (!parse_int(fields[2], 0, 3, value)) {
    error = "the side must be 0..3";
    return false;
  }
  p.side = int(value);
  if (!parse_int(fields[3], 0, 0xFFFF, value)) {
    error = "the colour must be a 16-bit value";
    return false;
  }
  p.colour = uint16_t(value);
  const std::string& endpoint = fields[4];
  // The last colon separates the port, which leaves the colons of a bracketed numeric address in
  // the address part.
  const size_t colon = endpoint.rfind(':');
  if (colon == std::string::npos || !parse_int(endpoint.substr(colon + 1), 1, 65535, value)) {
    error = "the address must end in :port (1..65535)";
    return false;
  }
  p.port = int(value);
  p.address = endpoint.substr(0, colon);
  if (p.address.size() >= 2 && p.address.front() == '[' && p.address.back() == ']')
    p.address = p.address.substr(1, p.address.size() - 2);
  // Tested after the brackets are removed, so that "[]" is refused as well.
  if (p.address.empty()) {
    error = "the address is empty";
    return false;
  }
  player = p;
  return true;
}

bool fe_read_config(const char* ini_path, FE_CONFIG& config, std::string& error) {
  // Starts from the defaults, so nothing of an earlier read survives. After a failure the config
  // may be partly filled.
  config = FE_CONFIG();
  config.base = fe_folder_of(ini_path);
  const std::string mission = read_string("Mission", ini_path);
  const std::string load_game = read_string("LoadGame", ini_path);
  if (!mission.empty()) config.mission = fe_join(config.base, mission);
  // A bare name (no dot, no folder) names a save of the save folder; it stays as it is.
  const bool bare_name = load_game.find_first_of("./\\") == std::string::npos;
  // "save1" stays as it is, while "save1.dat" is joined to the profile's folder.
  if (!load_game.empty()) config.load_game = bare_name ? load_game : fe_join(config.base, load_game);
  const std::string multiplayer = read_string("Multiplayer", ini_path);
  // Stays 0 when the key is missing or empty, which means no network play.
  long multiplayer_value = 0;
  if (!multiplayer.empty() && !parse_int(multiplayer, 0, 1, multiplayer_value)) {
    error = "Multiplayer must be 0 or 1, not \"" + multiplayer + "\"";
    return false;
  }
  config.multiplayer = int(multiplayer_value);
  config.local_slot = plat_profile_get_int(kSection, "LocalSlot", 0, ini_path);
  config.tick_length = plat_profile_get_int(kSection, "TickLength", 40, ini_path);
  config.ticks_per_turn = plat_profile_get_int(kSection, "TicksPerTurn", 4, ini_path);
  config.wait_seconds = plat_profile_get_int(kSection, "WaitSeconds", 30, ini_path);
  // These three ranges are checked even without network play, so a bad value stops a single-player
  // start as well.
  if (config.tick_length < 1 || config.tick_length > 1000) {
    error = "TickLength must be 1..1000 ms";
    return false;
  }
  if (config.ticks_per_turn < 1 || config.ticks_per_turn > 64) {
    error = "TicksPerTurn must be 1..64";
    return false;
  }
  if (config.wait_seconds < 1 || config.wait_seconds > 3600) {
    error = "WaitSeconds must be 1..3600";
    return false;
  }
  // Without network play the player lines and LocalSlot go unchecked, and no slot is marked
  // present.
  if (!config.multiplayer) return true;
  if (!check_player_keys(ini_path, error)) return false;
  for (int slot = 0; slot < FE_SLOTS; ++slot) {
    const std::string key = "Player" + std::to_string(slot);
    const std::string line = read_string(key.c_str(), ini_path);
    // Gaps between slots are allowed; a slot without a line keeps present at false.
    if (line.empty()) continue;
    if (!fe_parse_player(line, config.players[slot], error)) {
      // Puts the key before the reason, as in "Player3: the side must be 0..3".
      error = key + ": " + error;
      return false;
    }
  }
  // The bounds are tested first because the slot then indexes players.
  if (config.local_slot < 0 || config.local_slot >= FE_SLOTS || !config.players[config.local_slot].present) {
    error = "LocalSlot " + std::to_string(config.local_slot) + " names no Player line";
    return false;
  }
  return check_addresses(config, error);
}
