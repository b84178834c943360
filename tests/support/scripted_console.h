// Test support: a scripted host with a started console, and the screen as
// text rows so that a failing test shows the picture.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/machine/console.h"
#include "platform/machine/scripted_host.h"

// Resets the whole machine (support/machine_reset.h), installs a fresh
// scripted host and starts the console on it (80 x 25 colour, attribute 7,
// cursor at the top left). Every scripted-host fixture derives from it.
class ScriptedConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  ScriptedHost host;
};

// Row `row` of the screen, `ScreenColumns()` characters, as CP437 bytes.
std::string ScreenRowText(int row);
// Columns `first` to `last` of a row.
std::string ScreenText(int row, int first, int last);
// One character a cell: the foreground colour as a hex digit.
std::string ForegroundRow(int row);
// One character a cell: the background colour as a digit, or the digit's
// letter ('a' for 0 ... 'h' for 7) where the blink bit is set.
std::string BackgroundRow(int row);
// The whole screen, one line a row, for failure messages.
std::string ScreenDump();
std::uint8_t AttributeAt(int column, int row);
std::uint8_t CharacterAt(int column, int row);
