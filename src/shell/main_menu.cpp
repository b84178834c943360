// A plain temporary list of the 13 items until the real menu lands.
#include "shell/main_menu.h"

#include "platform/console.h"

void MainMenu(int& choice, const std::array<std::string, kMenuItemCount>& items, int startItem) {
  const int count = choice;
  int current = startItem;
  SetBackground(0);
  ClearScreen();
  for (;;) {
    for (int i = 1; i <= count; ++i) {
      GotoCell(28, i + 6);
      SetForeground(i == current ? 11 : 0);
      SetBackground(i == current ? 1 : 3);
      WriteText(items[i - 1]);
    }
    std::uint8_t c = ReadKeyCode();
    if (c == 27) { current = 13; break; }
    if (c == 0) c = ReadKeyCode();
    if (c >= 59 && c <= 68) { current = c - 58; break; }
    if (c == 72) current = current > 1 ? current - 1 : count;
    if (c == 80) current = current < count ? current + 1 : 1;
    if (c == 13) break;
  }
  SetForeground(0);
  SetBackground(0);
  choice = current;
}
