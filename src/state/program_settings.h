// ProgramSettings: the one record of settings and run-time state that every
// part of the program shares. It lives for the whole run; nothing of it is
// kept between runs.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct FileNameTable;  // state/file_table.h

inline constexpr int kMenuItemCount = 13;
inline constexpr std::size_t kMenuTextLength = 28;
inline constexpr std::size_t kMaskLength = 12;
inline constexpr std::size_t kPathLength = 255;

struct ProgramSettings {
  // Mouse support and the pointer as the last MousePoll saw it.
  std::uint8_t MouseEnabled = 0;
  unsigned MouseColumn = 0;
  unsigned MouseRow = 0;
  std::uint8_t MouseLeft = 0, MouseRight = 0, MouseMiddle = 0;

  // The main menu.
  std::array<std::string, kMenuItemCount> MenuItems;  // 28 characters each
  int MenuSelection = 1;
  int MenuChoice = kMenuItemCount;

  // The file list of the shell and the Execute dialog.
  FileNameTable* FileTable = nullptr;
  int FileCount = 0;
  int FileIndex = 0;
  std::uint8_t PickerDone = 0;

  // Flags shared with the screen saver's hooks.
  std::uint8_t DisplayActive = 0;
  std::uint8_t SaverActive = 0;
  std::uint8_t ScreenSaved = 0;

  int CaptureNumber = 0;
  unsigned ModVolume = 255;
  int VideoMode = 3;
  int SaverTicks = 5460;       // 18.2 ticks a second: 5 minutes
  std::uint16_t CharDelay = 0; // only the low 8 bits carry the value

  std::string StartDirectory;    // at most 255 characters
  std::string CurrentDirectory;  // at most 255 characters
  std::string AnsiMask;          // at most 12 characters
  std::string ModMask;           // at most 12 characters
  std::string WorkMask;          // at most 12 characters

  std::uint8_t LastKey = 0;
  std::string AnsiFile;           // the path the shell bound to the picked ANSI file
  std::string ViewedCaptureFile;  // the path the shell bound to the picked capture file
};

extern ProgramSettings Settings;

// The 13 menu texts, each five spaces, the label and spaces up to 28.
std::array<std::string, kMenuItemCount> StandardMenuItems();

// Puts every field back to the value it has before start-up (for tests).
void ResetProgramSettings();
