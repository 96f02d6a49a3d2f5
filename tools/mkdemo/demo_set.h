// The whole demo data set: the profile and text table, data path set 0 as a
// folder and an FZFS archive, the sound bank, the music and the missions.
#pragma once
#include <string>

// What goes where under the output folder.
constexpr char DEMO_DATA_FOLDER[] = "data";         // data path 0 (a directory source)
constexpr char DEMO_ARCHIVE[] = "demo.fz";          // data path 1 (an FZFS pack)
constexpr char DEMO_SOUND_FOLDER[] = "sound";
constexpr char DEMO_MUSIC_FOLDER[] = "music";
constexpr char DEMO_MISSION_64[] = "missions/demo64";
constexpr char DEMO_MISSION_256[] = "missions/demo256";
constexpr char DEMO_MISSION_SKIRMISH[] = "missions/skirmish";

// Writes the data set into out_folder (created when missing); the profile
// "PolTest.ini" and the text table are taken from source_folder's data/ folder.
// The same version writes the same bytes. False with the reason.
bool demo_write_set(const std::string& out_folder, const std::string& source_folder, std::string& error);
