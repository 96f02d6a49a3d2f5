// The results that the game session leaves in the context block, as a short text that
// names what the numbers mean.
#include "frontend/results_report.h"

#include <cstdio>
#include <cstring>

namespace {
// Turns the context block a game leaves behind into printable text. fe_results_text writes a
// headline and then one line per named player row, taking its wording from the lookup helpers; it
// changes nothing in the context. Result code and outcome are printed as numbers beside their
// wording, so an unknown code can still be read.
constexpr int kNoOutcome = 130;       // a leave, or no result for the local player
constexpr int kOutcomeAtStart = 128;  // the mission's scripts set none

const char* code_name(int32_t code) {
  switch (code) {
    case 0: return "the game ended before any result was written";
    case 1: return "victory";
    case 2: return "defeat";
    case 3: return "the mission ended without a victory or a defeat";
    case 4: return "left to load a saved game";
    case 5: return "left through the in-game menu's second quit entry";
    case 6: return "left through the in-game menu's first quit entry (single play)";
    default: return "unknown result";
  }
}

std::string outcome_text(const MODULE_CONTEXT& context) {
  char text[160];
  // This one value covers two cases, and the result code tells them apart: with code 2 the text
  // says the local player has no result, with another code that the mission was left.
  if (context.outcome == kNoOutcome)
    snprintf(text, sizeof text, "outcome %d (none: %s)", context.outcome,
             context.result_code == 2 ? "no result for the local player" : "the mission was left");
  else if (context.outcome == kOutcomeAtStart)
    snprintf(text, sizeof text, "outcome %d (none set by the mission)", context.outcome);
  else
    snprintf(text, sizeof text, "outcome %d (set by the mission)", context.outcome);
  return std::string(text) + ", detail " + std::to_string(context.detail);
}

const char* nation_name(int32_t nation) {
  switch (nation) {
    case 0: return "russian";
    case 1: return "german";
    case 2: return "allied";
    case 10: return "without command";
    default: return "unknown nation";
  }
}

// The position in the array decides the label, so the order must match the kills and losses of the
// player row.
std::string counts(const int32_t (&values)[5]) {
  char text[160];
  snprintf(text, sizeof text, "tanks %d, guns %d, soldiers %d, planes %d, cars %d", values[0], values[1], values[2],
           values[3], values[4]);
  return text;
}
}  // namespace

std::string fe_results_text(const MODULE_CONTEXT& context) {
  char line[768];
  const uint32_t seconds = uint32_t(context.elapsed_seconds);
  // Code 0 means no result was written, so outcome and detail are left out.
  if (context.result_code == 0)
    snprintf(line, sizeof line, "Mission results: %s (code 0)", code_name(0));
  else
    snprintf(line, sizeof line, "Mission results: %s (code %d), %s", code_name(context.result_code),
             context.result_code, outcome_text(context).c_str());
  std::string text = line;
  // For example, 125 seconds print as "2 min 05 s".
  snprintf(line, sizeof line, "; played %u min %02u s\n", seconds / 60, seconds % 60);
  text += line;
  int rows = 0;
  for (int p = 0; p < MODULE_PLAYERS; ++p) {
    const MODULE_PLAYER_ROW& row = context.players[p];
    // start_game clears the rows before each game, so an empty name marks an unused one. The
    // printed number is the row's index and may have gaps: rows 0 and 3 show as players 0 and 3.
    if (row.name[0] == '\0') continue;
    ++rows;
    // The row's word at offset 44 carries the player's nation (the results' own layout).
    snprintf(line, sizeof line, "  player %d \"%.*s\" (%s, colour 0x%04X): kills %s; losses %s; score %d, rank %d\n",
             p, int(strnlen(row.name, sizeof row.name)), row.name, nation_name(row.side),
             uint32_t(row.colour) & 0xFFFF, counts(row.kills).c_str(), counts(row.losses).c_str(), row.score,
             row.rank);
    text += line;
  }
  if (rows == 0) text += "  no player rows\n";
  return text;
}
