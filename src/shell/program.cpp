#include "shell/program.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "platform/console.h"
#include "platform/pump.h"
#include "shell/main_menu.h"
#include "state/program_settings.h"

namespace {

InterruptHandler gOldKeyboardHandler = nullptr;
InterruptHandler gOldTimerHandler = nullptr;
bool gStarted = false;

std::string CurrentWorkingDirectory() {
  std::string path(PATH_MAX, '\0');
  if (!getcwd(path.data(), path.size())) return "/";
  path.resize(path.find('\0'));
  return path;
}

void RestoreMachine() {
  if (!gStarted) return;
  gStarted = false;
  // The start-up directory may be gone by now; there is nothing to do then.
  if (chdir(Settings.StartDirectory.c_str()) != 0) errno = 0;
  if (gOldKeyboardHandler) SetKeyboardVector(gOldKeyboardHandler);
  if (gOldTimerHandler) SetTimerVector(gOldTimerHandler);
}

}  // namespace

void StartUp() {
  // The pictures are compiled into the program: there is no screen module
  // to look for, and so no "not found" case.
  StartConsole();
  ResetProgramSettings();
  Settings.DisplayActive = 0;
  Settings.MouseEnabled = 0;
  Settings.ScreenSaved = 0;
  Settings.ModVolume = 255;
  Settings.CaptureNumber = 0;
  Settings.VideoMode = 3;
  Settings.StartDirectory = CurrentWorkingDirectory();
  Settings.CurrentDirectory = Settings.StartDirectory;
  Settings.MenuSelection = 1;
  SetTextMode(3);
  Settings.SaverActive = 0;
  Settings.SaverTicks = 5460;
  gOldKeyboardHandler = GetKeyboardVector();
  gOldTimerHandler = GetTimerVector();
  gStarted = true;
  Settings.AnsiMask = "*.ans";
  Settings.ModMask = "*.mod";
  SetForeground(15);
  SetBackground(0);
  ClearScreen();
  Settings.CharDelay = 0;
  Settings.MenuItems = StandardMenuItems();
}

void MainLoop() {
  do {
    HideCursor();
    Settings.MenuChoice = kMenuItemCount;
    MainMenu(Settings.MenuChoice, Settings.MenuItems, Settings.MenuSelection);
    Settings.MenuSelection = Settings.MenuChoice;
    switch (Settings.MenuChoice) {
      default:
        // Items whose dialogs are not built yet return to the menu at once.
        break;
    }
    ClearScreen();
  } while (Settings.MenuChoice != kMenuItemCount);
}

void ShutDown(int exitCode) {
  RestoreMachine();
  GotoCell(1, 1);
  ShowCursor();
  PresentNow();
  throw ProgramExit{exitCode};
}

void ShutDownQuietly() { RestoreMachine(); }
