// Reading the mission's phrases from "mis_phrases" and showing them.
#include "world/players/phrases.h"

#include <cstring>

#include "engine/module/error_report.h"
#include "engine/files/loaders.h"
#include "engine/module/memory.h"
#include "engine/sound/sound_bank.h"
#include "engine/sound/sound_channels.h"
#include "engine/files/sysfile.h"
#include "interface/text/message_log.h"

PHRASE g_phrases[PHRASE_COUNT];

const char* const MIS_PHRASES_PATH = "XCHNG\\TOGAME\\mis_phrases";

namespace {

constexpr const char* kTag = "MIS_PHRASE";
constexpr int kStrings = PHRASE_LINES + 1;   // the four lines, then the sound scheme's name
constexpr float kPhraseVolume = 2.0f;

// One length-prefixed string of a record, terminated.
struct PHRASE_STRING {
  uint8_t length;
  char text[256];
};

// Reads the strings of one record; 0 when the file ends inside it.
int read_strings(SYSFILE* file, PHRASE_STRING* strings) {
  for (int s = 0; s < kStrings; ++s) {
    PHRASE_STRING& out = strings[s];
    if (sysfile_read(file, &out.length, 1) != 1) return 0;
    if (sysfile_read(file, out.text, out.length) != out.length) return 0;
    out.text[out.length] = 0;
  }
  return 1;
}

void free_phrase_text(PHRASE& phrase) {
  mem_free(phrase.lines[0]);
  for (char*& line : phrase.lines) line = nullptr;
}

// Lays the four lines one after another in one block and points the phrase at them.
int store_lines(PHRASE& phrase, const PHRASE_STRING* strings) {
  uint32_t total = 0;
  for (int l = 0; l < PHRASE_LINES; ++l) total += strings[l].length + 1u;
  char* block = (char*)mem_alloc(total, "phrasetext");
  if (!block) return 0;
  free_phrase_text(phrase);
  char* at = block;
  for (int l = 0; l < PHRASE_LINES; ++l) {
    phrase.lines[l] = at;
    memcpy(at, strings[l].text, strings[l].length + 1u);
    at += strings[l].length + 1u;
  }
  return 1;
}

}  // namespace

void init_phrase_table() {
  for (PHRASE& phrase : g_phrases) sound_ref_init(&phrase.sound);
}

int phrases_load() {
  SYSFILE file = SYSFILE_CLOSED;
  if (!sysfile_open(&file, MIS_PHRASES_PATH, 0)) {
    report_error(kTag, "no togame.misphrases");
    return 0;
  }
  int result = 1;
  uint8_t number;
  PHRASE_STRING strings[kStrings];
  while (sysfile_read(&file, &number, 1) == 1) {
    if (number >= PHRASE_COUNT) {
      report_error(kTag, "togame.misphrases: phrase number %u, at most %d\n", number, PHRASE_COUNT - 1);
      result = 0;
      break;
    }
    if (!read_strings(&file, strings)) {
      report_error(kTag, "togame.misphrases is cut off in phrase %u\n", number);
      result = 0;
      break;
    }
    PHRASE& phrase = g_phrases[number];
    if (!store_lines(phrase, strings)) {
      report_error_id(kTag, TEXT_PCK_NO_MEMORY);
      result = 0;
      break;
    }
    SOUND_SCHEME* scheme = nullptr;
    if (!sound_find_scheme(strings[PHRASE_LINES].text, &scheme, 0, 1)) scheme = nullptr;
    phrase.sound.scheme = scheme;
    phrase.sound.volume = kPhraseVolume;
    phrase.sound.repeat_ms = 0;
  }
  sysfile_close(&file);
  return result;
}

void phrases_free() {
  for (PHRASE& phrase : g_phrases) free_phrase_text(phrase);
}

void show_phrase(int number, int x, int y) {
  if (number < 0 || number >= PHRASE_COUNT) return;
  const PHRASE& phrase = g_phrases[number];
  if (!phrase.lines[0]) return;
  if (phrase.sound.scheme) sound_play(phrase.sound.scheme, phrase.sound.volume, phrase.sound.repeat_ms);
  for (int l = 0; l < PHRASE_LINES; ++l) {
    if (!phrase.lines[l][0]) continue;
    // Only the first line pings the minimap; a line is text, never a format.
    if (l == 0) show_game_message(&g_message_log, x, y, "%s", phrase.lines[l]);
    else show_game_message(&g_message_log, -1, -1, "%s", phrase.lines[l]);
  }
}
