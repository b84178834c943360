// The help browser: one topic per main-menu item, in the menu's own texts,
// and for the chosen topic its help page.
#pragma once

#include <array>
#include <string>

#include "state/program_settings.h"

// Lists the topics (`count` of them, 13 from the shell) on picture 2 with a
// highlight, shows the page of the topic chosen by Enter or a click
// (pictures 45-57), and goes back to the list from a page on any key or
// click. Esc in the list or on a page, or a click on "<ESC>", ends it. It
// always opens on the first topic and keeps nothing between calls.
void HelpBrowser(int count, std::array<std::string, kMenuItemCount> topics);
