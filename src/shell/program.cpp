#include "shell/program.h"

#include <unistd.h>

#include <string>

#include "files/change_directory.h"
#include "files/change_file_mask.h"
#include "help/help_browser.h"
#include "launch/execute_program.h"
#include "launch/exit_or_shell.h"
#include "mouse/mouse.h"
#include "mouse/mouse_on_off.h"
#include "music/change_mod_volume.h"
#include "music/play_stop_mod.h"
#include "music/program_end.h"
#include "platform/audio/mod_player.h"
#include "platform/machine/console.h"
#include "platform/machine/folder.h"
#include "platform/machine/pump.h"
#include "saver/screen_saver.h"
#include "settings/change_delay.h"
#include "settings/change_video_mode.h"
#include "settings/screen_saver_timer.h"
#include "shell/display_flows.h"
#include "shell/main_menu.h"
#include "state/program_settings.h"

namespace {

InterruptHandler gOldKeyboardHandler = nullptr;
InterruptHandler gOldTimerHandler = nullptr;
bool gStarted = false;

void RestoreMachine() {
  // The music first, on every way out: nothing plays once the program ends.
  StopModule();
  if (!gStarted) return;
  gStarted = false;
  // The start-up directory may be gone by now; there is nothing to do then.
  // A start inside an archive is no directory to go back to: the working
  // directory then stays the one that holds the archive.
  [[maybe_unused]] const int gone = chdir(Settings.StartDirectory.c_str());
  if (gOldKeyboardHandler) SetKeyboardVector(gOldKeyboardHandler);
  if (gOldTimerHandler) SetTimerVector(gOldTimerHandler);
}

}  // namespace

void StartUp() {
  // The pictures are compiled into the program: there is no screen module
  // to look for, and so no "not found" case.
  StartConsole();
  StartMouseInterface();
  ResetProgramSettings();
  Settings.DisplayActive = 0;
  SetMouseEnabled(false);
  Settings.ScreenSaved = 0;
  Settings.ModVolume = 255;
  Settings.CaptureNumber = 0;
  Settings.VideoMode = 3;
  Settings.StartDirectory = CurrentFolder();
  Settings.CurrentDirectory = Settings.StartDirectory;
  Settings.MenuSelection = 1;
  SetTextMode(3);
  Settings.SaverActive = 0;
  Settings.SaverTicks = 5460;
  gOldKeyboardHandler = GetKeyboardVector();
  gOldTimerHandler = GetTimerVector();
  gStarted = true;
  InstallHooks();
  InstallProgramEnd(ShutDown);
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
      case 1:
        ChangeDirectory(Settings.StartDirectory, Settings.CurrentDirectory);
        break;
      case 2:
        Settings.AnsiMask = ChangeFileMask(Settings.AnsiMask).substr(0, kMaskLength);
        break;
      case 3:
        DisplayAnsiFlow();
        break;
      case 4:
        ExecuteProgram();
        break;
      case 5:
        DisplayCaptureFlow();
        break;
      case 6:
        PlayStopMod(static_cast<std::uint16_t>(Settings.ModVolume), Settings.ModMask);
        break;
      case 7:
        Settings.CharDelay = ChangeDelay(static_cast<std::uint8_t>(Settings.CharDelay & 0xFF));
        break;
      case 8:
        ChangeVideoMode(Settings.VideoMode);
        break;
      case 9:
        ChangeModVolume(Settings.ModVolume);
        break;
      case 10:
        ScreenSaverTimer(Settings.SaverTicks);
        break;
      case 11:
        Settings.MenuChoice = kMenuItemCount;
        HelpBrowser(kMenuItemCount, Settings.MenuItems);
        // Anything but 13 goes on; the next menu opens on MenuSelection, 11.
        Settings.MenuChoice = 11;
        break;
      case 12:
        MouseOnOff();
        break;
      case 13:
        // Only its Yes leaves the choice at 13 and so ends the loop.
        ExitOrShell(Settings.MenuChoice);
        break;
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
