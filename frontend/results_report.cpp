// The results that the game session leaves in the context block, as a short text.
#include "frontend/results_report.h"

#include <cstdio>
#include <cstring>

namespace {
std::string counts(const int32_t (&values)[5]) {
  char text[80];
  snprintf(text, sizeof text, "%d/%d/%d/%d/%d", values[0], values[1], values[2], values[3], values[4]);
  return text;
}
}  // namespace

std::string fe_results_text(const MODULE_CONTEXT& context) {
  char line[512];
  snprintf(line, sizeof line, "Mission results: code %d, outcome %d, detail %d, %u seconds played\n",
           context.result_code, context.outcome, context.detail, uint32_t(context.elapsed_seconds));
  std::string text = line;
  int rows = 0;
  for (int p = 0; p < MODULE_PLAYERS; ++p) {
    const MODULE_PLAYER_ROW& row = context.players[p];
    if (row.name[0] == '\0') continue;
    ++rows;
    // The row's word at offset 44 carries the player's nation (the results' own layout).
    snprintf(line, sizeof line,
             "  player %d \"%.*s\": colour 0x%04X, nation %d, kills %s, losses %s (tank/gun/sold/avia/car), "
             "score %d, rank %d\n",
             p, int(strnlen(row.name, sizeof row.name)), row.name, uint32_t(row.colour) & 0xFFFF, row.side,
             counts(row.kills).c_str(), counts(row.losses).c_str(), row.score, row.rank);
    text += line;
  }
  if (rows == 0) text += "  no player rows\n";
  return text;
}
