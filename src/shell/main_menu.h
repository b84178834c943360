#pragma once

#include <array>
#include <string>

#include "state/program_settings.h"

// Shows the main menu and returns the chosen item in `choice` (the item
// count, 13, on entry).
void MainMenu(int& choice, const std::array<std::string, kMenuItemCount>& items, int startItem);
