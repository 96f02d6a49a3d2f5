// Writer of "misc\mines".
#include "world/map/mines_writer.h"

// Checks a mine description and turns it into text lines of a key and a value, with the keys
// take_mines_line reads; text stays untouched when a check fails.
bool mines_desc_encode(const MINES_DESC_TEXT& desc, std::string& text, std::string& error) {
  if (desc.level < 0 || desc.level > 7) {
    error = "the mine marks' level is 0 to 7";
    return false;
  }
  // The name is written without quotes, so it must stay one word.
  if (desc.shot.empty() || desc.shot.find_first_of(" \t\r\n;\"") != std::string::npos) {
    error = "the mine shot needs a name without blanks";
    return false;
  }
  text = "- the mines\n";
  text += "shot " + desc.shot + "\n";
  text += "vor " + std::to_string(desc.mark_picture) + "\n";
  text += "damage " + std::to_string(desc.damage) + "\n";
  text += "level " + std::to_string(desc.level) + "\n";
  text += "destroyobjs " + std::to_string(desc.destroyobjs) + "\n";
  text += "radius " + std::to_string(desc.radius) + "\n";
  return true;
}
