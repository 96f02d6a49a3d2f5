// The mission's phrases: numbered texts of up to four lines with a sound, read from
// "mis_phrases" and shown by scripts and the game mode in the message log.
#pragma once
#include <cstdint>

#include "engine/sound/sound_ref.h"

constexpr int PHRASE_COUNT = 64;   // phrase numbers 0..63
constexpr int PHRASE_LINES = 4;
extern const char* const MIS_PHRASES_PATH;

struct PHRASE {
  char* lines[PHRASE_LINES];   // lines[0] owns the block "phrasetext" that holds all four; null when unused
  SOUND_REF sound;             // volume 2.0, interval 0; no scheme when the name is unknown
};
extern PHRASE g_phrases[PHRASE_COUNT];

// Module load: clears the sound references of the 64 phrases.
void init_phrase_table();
// Reads "mis_phrases"; a later record of the same number replaces the earlier one. 0 after
// a report under MIS_PHRASE when the file is missing or damaged (a phrase number of 64 or
// more, a record cut off); the map load then fails.
int phrases_load();
// Frees every phrase's text.
void phrases_free();
// Plays the phrase's sound and puts its non-empty lines into the message log, the first
// with the map point (x, y) for the minimap, the others without. Nothing for a phrase
// without text or a number outside 0..63.
void show_phrase(int phrase, int x, int y);
