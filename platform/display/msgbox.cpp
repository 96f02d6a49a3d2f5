// Modal message boxes through SDL, or a line on standard error when there is no display.
#include "platform/display/msgbox.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/display/window_internal.h"

namespace {

constexpr uint32_t BUTTON_MASK = 0x0F;
constexpr uint32_t ICON_MASK = 0xF0;

struct box_buttons {
  int count;
  int results[2];
  const char* labels[2];
};

box_buttons buttons_of(uint32_t flags) {
  switch (flags & BUTTON_MASK) {
    case BOX_OK_CANCEL: return {2, {BOX_RESULT_OK, BOX_RESULT_CANCEL}, {"OK", "Cancel"}};
    case BOX_YES_NO: return {2, {BOX_RESULT_YES, BOX_RESULT_NO}, {"Yes", "No"}};
    default: return {1, {BOX_RESULT_OK, 0}, {"OK", nullptr}};
  }
}

uint32_t sdl_icon(uint32_t flags) {
  switch (flags & ICON_MASK) {
    case BOX_ICON_ERROR: return SDL_MESSAGEBOX_ERROR;
    case BOX_ICON_WARNING: return SDL_MESSAGEBOX_WARNING;
    default: return SDL_MESSAGEBOX_INFORMATION;
  }
}

// "caption: text", one write so that reports of several threads do not interleave.
void print_box(const char* caption, const char* text) {
  std::string line = std::string(caption) + ": " + text;
  if (line.empty() || line.back() != '\n') line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

int plat_message_box(plat_hwnd owner, const char* text, const char* caption, uint32_t flags) {
  if (!text) text = "";
  if (!caption) caption = "Error";
  const box_buttons buttons = buttons_of(flags);
  if (plat_headless()) {
    print_box(caption, text);
    return buttons.results[0];
  }

  SDL_MessageBoxButtonData data[2];
  for (int i = 0; i < buttons.count; ++i) {
    uint32_t button_flags = 0;
    if (i == 0) button_flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (i == buttons.count - 1) button_flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    data[i] = SDL_MessageBoxButtonData{button_flags, buttons.results[i], buttons.labels[i]};
  }
  SDL_MessageBoxData box{};
  box.flags = sdl_icon(flags) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  // On X11 a box with a parent is placed over it, and over the launcher's small window
  // near a corner it starts partly off the screen: there it goes to the screen's centre.
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool x11 = driver && SDL_strcmp(driver, "x11") == 0;
  box.window = x11 ? nullptr : plat_window_sdl(owner);
  box.title = caption;
  box.message = text;
  box.numbuttons = buttons.count;
  box.buttons = data;
  int answer = -1;
  if (SDL_ShowMessageBox(&box, &answer) != 0) {
    // No way to show it: the report must not be lost.
    print_box(caption, text);
    return buttons.results[0];
  }
  // Closed without a button: the escape answer.
  return answer < 0 ? buttons.results[buttons.count - 1] : answer;
}
