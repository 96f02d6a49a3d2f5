// The whole demo data set.
#include "tools/mkdemo/demo_set.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "engine/files/fzfs_format.h"
#include "tools/mkdemo/interface/demo_audio.h"
#include "tools/mkdemo/pictures/demo_effects.h"
#include "tools/mkdemo/interface/demo_interface.h"
#include "tools/mkdemo/pictures/demo_land.h"
#include "tools/mkdemo/missions/demo_mission.h"
#include "tools/mkdemo/pictures/demo_pictures.h"
#include "tools/mkdemo/units/demo_sight.h"
#include "tools/mkdemo/missions/demo_skirmish.h"
#include "tools/mkdemo/interface/demo_texts.h"
#include "tools/mkdemo/units/demo_units.h"

namespace fs = std::filesystem;

namespace {
// Gathers the demo's generated files in memory and writes them below one output folder. The
// generators fill a map from game path to bytes; write_files turns each path into a host path and
// hands it to write_file. demo_write_set runs four steps in a fixed order: the profile and texts,
// the data folder with its archive, the sound and music, and the missions. Each step returns false
// with the reason in error, which stops the steps after it and leaves the files already written in
// place.
typedef std::map<std::string, std::vector<uint8_t>> FILES;

// Files found only in the archive; the rest of the pictures stay in the folder.
const char* const kArchiveOnly[] = {"mappic.rs2", "rhomb.pl", "intr.pl"};

bool write_file(const fs::path& path, const std::vector<uint8_t>& bytes, std::string& error) {
  std::error_code ignored;
  // A failure here is not reported on its own: the stream then cannot open, and the test after the
  // write reports it.
  fs::create_directories(path.parent_path(), ignored);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) {
    error = "cannot write " + path.string();
    return false;
  }
  return true;
}

// A game path ("misc\misc") below a folder.
fs::path host_path(const fs::path& folder, const std::string& game_path) {
  std::string p = game_path;
  for (char& c : p)
    if (c == '\\') c = '/';
  // The separators are turned first because a host that separates with '/' would take "misc\misc"
  // for one file name instead of a file in a folder.
  return folder / p;
}

bool write_files(const fs::path& folder, const FILES& files, std::string& error) {
  for (const auto& [name, bytes] : files)
    if (!write_file(host_path(folder, name), bytes, error)) return false;
  return true;
}

bool read_text(const fs::path& path, std::string& text, std::string& error) {
  // Binary mode keeps the line ends as they are, so the bytes written later match those read.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path.string();
    return false;
  }
  std::stringstream buffer;
  // An empty file inserts nothing and sets the buffer's fail bit, but str() still gives an empty
  // text and the read succeeds.
  buffer << in.rdbuf();
  text = buffer.str();
  return true;
}

std::vector<uint8_t> bytes_of(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// The in-game menu lists the saves of "<save folder>*.sss" and deletes "<save folder><name>":
// the folder setting (its name is text 72) must end in a separator.
bool save_folder_ends_in_separator(const std::string& profile, const std::string& texts, std::string& error) {
  // The leading line break keeps "172" from matching, and means that text 72 cannot be the first
  // line of the table.
  const size_t at = texts.find("\n72\t");
  if (at == std::string::npos) {
    error = "english.txt names no save folder setting (text 72)";
    return false;
  }
  // Four characters are skipped: the line break, the two digits and the tab. A line "72", tab,
  // "saves" gives the key "saves=".
  const size_t name_start = at + 4;
  const std::string key = texts.substr(name_start, texts.find('\n', name_start) - name_start) + "=";
  std::istringstream lines(profile);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.compare(0, key.size(), key) != 0) continue;
    // The first line with the key decides. An empty value is refused, since the line then ends in
    // '='.
    if (line.size() > key.size() && (line.back() == '\\' || line.back() == '/')) return true;
    error = "the save folder setting " + line + " does not end in a separator";
    return false;
  }
  // A profile that does not mention the setting passes.
  return true;
}

bool profile_and_texts(const fs::path& out, const fs::path& source, std::string& error) {
  std::string profile, texts;
  if (!read_text(source / "data" / "PolTest.ini", profile, error) ||
      !read_text(source / "data" / "texts" / "english.txt", texts, error))
    return false;
  if (!texts.empty() && texts.back() != '\n') texts += '\n';
  // Checked before either file is written, so a refused setting leaves no profile or text table
  // behind.
  if (!save_folder_ends_in_separator(profile, texts, error)) return false;
  return write_file(out / "PolTest.ini", bytes_of(profile), error) &&
         write_file(out / "texts" / "english.txt", bytes_of(texts), error);
}

// Splits the data files between the folder and the archive: some only in the
// archive (one under an upper-case name), one name in both with other bytes, so
// that the folder's copy, mounted first, must win.
bool data_sources(const fs::path& out, std::string& error) {
  FILES data;
  // All generators share one map. demo_interface_files appends to "animat\animat", so a later
  // generator that assigned that entry anew would drop its lines.
  if (!demo_text_files(data, error) || !demo_picture_files(data, error) || !demo_sight_files(data, error) ||
      !demo_effect_files(data, error) || !demo_interface_files(data, error) || !demo_unit_files(data, error) ||
      !demo_land_pictures(data, error))
    return false;
  demo_land_files(data);
  std::vector<FZFS_SOURCE_FILE> packed;
  for (const char* name : kArchiveOnly) {
    std::string stored = name;
    if (stored == "intr.pl") stored = "INTR.PL";
    packed.push_back({stored, data[name], stored != "mappic.rs2"});
    // Erased once packed, so that write_files below does not put it in the folder too.
    data.erase(name);
  }
  // As long as the folder's copy but all zero, so a wrong pick shows in the bytes and not in the
  // size.
  std::vector<uint8_t> shadowed(data["user.pl"].size(), 0);
  packed.push_back({"user.pl", shadowed, false});
  FZFS_ARCHIVE archive;
  if (!fzfs_build(packed, 4096, archive, error)) return false;
  return write_files(out / DEMO_DATA_FOLDER, data, error) && write_file(out / DEMO_ARCHIVE, fzfs_encode(archive), error);
}

bool sound_and_music(const fs::path& out, std::string& error) {
  std::vector<uint8_t> rus, hdr;
  if (!demo_sound_bank(rus, hdr, error)) return false;
  return write_file(out / DEMO_SOUND_FOLDER / "rus", rus, error) &&
         write_file(out / DEMO_SOUND_FOLDER / "hdr", hdr, error) &&
         write_files(out / DEMO_MUSIC_FOLDER, demo_music(), error);
}

bool missions(const fs::path& out, std::string& error) {
  for (const auto& [size, folder] : {std::pair<int, const char*>{64, DEMO_MISSION_64}, {256, DEMO_MISSION_256}}) {
    // A fresh map for each size keeps one mission's files out of the next one's folder.
    FILES files;
    if (!demo_mission(size, files, error) || !write_files(out / folder, files, error)) return false;
  }
  FILES skirmish;
  return demo_skirmish(skirmish, error) && write_files(out / DEMO_MISSION_SKIRMISH, skirmish, error);
}
}  // namespace

bool demo_write_set(const std::string& out_folder, const std::string& source_folder, std::string& error) {
  const fs::path out(out_folder);
  std::error_code failure;
  // Creates the output folder as well, being its parent. A folder that already exists is no
  // failure.
  fs::create_directories(out / "saves", failure);
  if (failure) {
    error = "cannot create " + out.string() + ": " + failure.message();
    return false;
  }
  return profile_and_texts(out, source_folder, error) && data_sources(out, error) && sound_and_music(out, error) &&
         missions(out, error);
}
