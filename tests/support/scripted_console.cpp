/*
 * Puts the machine back around each scripted test and turns the console's cells into strings that
 * a test can compare or print. The row readers go through the two cell readers at the end, which
 * ask the current screen model. Rows and columns count from 1; the text readers take the row
 * first, the cell readers the column.
 */
#include "support/scripted_console.h"

#include "support/machine_reset.h"

void ScriptedConsoleTest::SetUp() { ResetMachine(&host); }

// What the test left behind goes now, while its host still exists.
void ScriptedConsoleTest::TearDown() { ResetMachine(nullptr); }

std::string ScreenText(int row, int first, int last) {
  std::string text;
  for (int column = first; column <= last; ++column) text.push_back(static_cast<char>(CharacterAt(column, row)));
  return text;
}

std::string ScreenRowText(int row) { return ScreenText(row, 1, ScreenColumns()); }

std::string ForegroundRow(int row) {
  std::string text;
  for (int column = 1; column <= ScreenColumns(); ++column) {
    text.push_back("0123456789ABCDEF"[AttributeAt(column, row) & 0x0F]);
  }
  return text;
}

std::string BackgroundRow(int row) {
  std::string text;
  for (int column = 1; column <= ScreenColumns(); ++column) {
    const std::uint8_t attribute = AttributeAt(column, row);
    const int background = (attribute >> 4) & 7;
    // Attribute 0x1E gives '1'; 0x9E has the same background with the blink bit set and gives 'b'.
    text.push_back(static_cast<char>((attribute & 0x80 ? 'a' : '0') + background));
  }
  return text;
}

std::string ScreenDump() {
  std::string text;
  for (int row = 1; row <= ScreenRows(); ++row) {
    // Bytes from 128 up become dots whether char is signed or not: they fail one bound or the
    // other.
    for (char c : ScreenRowText(row)) text.push_back(c >= 32 && c < 127 ? c : '.');
    text.push_back('\n');
  }
  return text;
}

std::uint8_t AttributeAt(int column, int row) { return Screen().AttrAt(column, row); }
std::uint8_t CharacterAt(int column, int row) { return Screen().CharAt(column, row); }
