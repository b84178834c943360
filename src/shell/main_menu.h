// The main menu: the 13 item texts in a list with a highlight bar, chosen by
// key or mouse click.
#pragma once

#include <array>
#include <string>

#include "state/program_settings.h"

// Shows the main menu with `startItem` highlighted and returns the chosen
// item in `choice` (the item count, 13, on entry). While mouse support is
// off a pair of arrows pulses inside the highlight bar.
void MainMenu(int& choice, const std::array<std::string, kMenuItemCount>& items, int startItem);
