// The program: joins the arguments into the command line and runs the launcher.
#include <string>

#include "launcher/app.h"
#include "platform/display/window.h"

int main(int argc, char** argv) {
  std::string command_line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) command_line += ' ';
    command_line += argv[i];
  }
  const int started = launcher_winmain(nullptr, nullptr, command_line.c_str(), SHOW_DEFAULT);
  // Scripts tell a refused start from a played game by the status: 0 only when the
  // last module ended normally.
  return started && !launcher_run_failed() ? 0 : 1;
}
