/*
 * Holds the settings object that the program's parts share, and builds the menu texts.
 */
#include "state/program_settings.h"

ProgramSettings Settings;

// The main loop's cases go by these positions, so the order must stay.
std::array<std::string, kMenuItemCount> StandardMenuItems() {
  static constexpr const char* kLabels[kMenuItemCount] = {
      "Change Directory",  "Change File Mask",   "Display Ansi",       "Execute VGA",
      "Display Capture",   "Play/Stop MOD",      "Change Delay",       "Change Video Mode",
      "Change MOD Volume", "Screen Saver Timer", "HELP & Information", "Mouse On/Off",
      "Exit to Dos/Shell"};
  std::array<std::string, kMenuItemCount> items;
  for (int i = 0; i < kMenuItemCount; ++i) {
    std::string text = std::string(5, ' ') + kLabels[i];
    // Pads or cuts to one common width.
    text.resize(kMenuTextLength, ' ');
    items[i] = text;
  }
  return items;
}

void ResetProgramSettings() { Settings = ProgramSettings{}; }
