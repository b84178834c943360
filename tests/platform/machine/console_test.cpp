/*
 * Drives the text-mode console through a scripted host and checks the resulting screen, cursor,
 * keys and clock. A test queues input on the host, at once or for a set time, then calls the
 * console, whose waits move the host's virtual clock, so durations can be compared exactly. Steps
 * of one test share the host, so an unread key or time already spent carries over to the next
 * step. A break surfaces as a thrown ProgramExit, and a wait that outlasts the script as
 * ScriptExhausted.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/machine/console.h"
#include "platform/machine/pump.h"
#include "support/scripted_console.h"

namespace {

class ConsoleTest : public ScriptedConsoleTest {};

TEST_F(ConsoleTest, ModesGiveTheirColumnsRowsAndFont) {
  struct Case {
    int mode, columns, rows;
    bool font8x8;
  };
  // 256 and 259 are modes 0 and 3 plus 256, which selects the 8x8 font and 50 rows. An unknown
  // mode falls back to 80 by 25 as a whole: 1000 also contains the 256 bit, yet gets neither the
  // small font nor 50 rows.
  const Case cases[] = {{0, 40, 25, false},  {1, 40, 25, false}, {2, 80, 25, false},
                        {3, 80, 25, false},  {7, 80, 25, false}, {256, 40, 50, true},
                        {259, 80, 50, true}, {4, 80, 25, false}, {-1, 80, 25, false},
                        {1000, 80, 25, false}};
  for (const Case& c : cases) {
    SetTextMode(c.mode);
    EXPECT_EQ(ScreenColumns(), c.columns) << "mode " << c.mode;
    EXPECT_EQ(ScreenRows(), c.rows) << "mode " << c.mode;
    EXPECT_EQ(Screen().mode.font8x8, c.font8x8) << "mode " << c.mode;
  }
}

TEST_F(ConsoleTest, SetTextModeClearsAndResetsWindowAttributeAndCursor) {
  SetForeground(20);
  SetBackground(4);
  SetWindow(10, 5, 20, 8);
  WriteText("x");
  HideCursor();
  SetTextMode(3);
  EXPECT_EQ(CurrentAttribute(), 7);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 1);
  EXPECT_FALSE(Screen().CursorHidden());
  EXPECT_EQ(ScreenRowText(5), std::string(80, ' '));
  // The cell lies outside the window set above, and a GotoCell outside the window is ignored, so
  // reaching column 80 proves that the window is the full screen again.
  GotoCell(80, 25);
  EXPECT_EQ(CursorColumn(), 80);
}

TEST_F(ConsoleTest, ForegroundSixteenAndAboveBlinks) {
  struct Case {
    int foreground, background;
    std::uint8_t attribute;
  };
  // Foreground 28 is 16 + 12: blink gives 0x80, background 1 gives 0x10 and colour 12 gives 0x0C,
  // together 0x9C. The background keeps three bits, so 9 becomes 1 and cannot reach the blink bit.
  const Case cases[] = {{15, 0, 0x0F}, {16, 0, 0x80}, {28, 1, 0x9C}, {7, 9, 0x17}, {12, 3, 0x3C}};
  for (const Case& c : cases) {
    SetTextMode(3);
    SetForeground(c.foreground);
    SetBackground(c.background);
    EXPECT_EQ(CurrentAttribute(), c.attribute) << c.foreground << " on " << c.background;
  }
  SetForeground(20);
  SetForeground(3);
  EXPECT_EQ(CurrentAttribute() & 0x80, 0) << "a foreground below 16 clears blink";
}

TEST_F(ConsoleTest, WriteTextControlCharacters) {
  GotoCell(5, 3);
  // The backspace moves from column 7 to 6 without erasing, c then overwrites b, and column 7 is
  // still blank.
  WriteText("ab\bc");
  EXPECT_EQ(ScreenText(3, 5, 7), "ac ");
  WriteText("\r");
  EXPECT_EQ(CursorColumn(), 1);
  WriteText("\b");
  EXPECT_EQ(CursorColumn(), 1) << "backspace stops at the edge";
  GotoCell(10, 3);
  WriteText("\nz");
  EXPECT_EQ(CharacterAt(10, 4), 'z') << "LF keeps the column";
  WriteText("\a");
  EXPECT_EQ(host.bells, 1);
  EXPECT_EQ(CursorColumn(), 11) << "BEL does not move the cursor";
  GotoCell(1, 6);
  WriteText("\t\f\x1b");
  EXPECT_EQ(ScreenText(6, 1, 3), "\t\f\x1b") << "other control bytes are glyphs";
}

TEST_F(ConsoleTest, WrapAfterLastColumnAndScrollAtBottom) {
  GotoCell(1, 1);
  WriteText("top");
  GotoCell(80, 24);
  WriteText("A");
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 25);
  // Set before B is written, because the scroll that B causes fills the new bottom row with this
  // attribute.
  SetBackground(1);
  GotoCell(80, 25);
  WriteText("B");
  EXPECT_EQ(CursorRow(), 25) << "writing the bottom-right cell scrolls at once";
  // A was written in row 24 and B in row 25; the one scroll moved both up by a row and pushed
  // "top" off the screen.
  EXPECT_EQ(CharacterAt(80, 23), 'A');
  EXPECT_EQ(CharacterAt(80, 24), 'B');
  EXPECT_NE(ScreenText(1, 1, 3), "top");
  EXPECT_EQ(BackgroundRow(25), std::string(80, '1')) << "the new row takes the current attribute";
}

TEST_F(ConsoleTest, WindowBoundsGotoClearAndScroll) {
  // Ten columns (11 to 20) by three rows (6 to 8). GotoCell counts from the window's corner, while
  // Screen() uses screen positions, so cell (10, 3) below is screen cell (20, 8).
  SetWindow(11, 6, 20, 8);
  EXPECT_EQ(Screen().cursorColumn, 11);
  GotoCell(11, 1);
  EXPECT_EQ(CursorColumn(), 1) << "a cell outside the window is ignored";
  GotoCell(10, 3);
  WriteText("xy");
  EXPECT_EQ(Screen().CharAt(20, 7), 'x') << "the wrap after x scrolled the window up";
  EXPECT_EQ(Screen().CharAt(11, 8), 'y');
  EXPECT_EQ(CharacterAt(21, 8), ' ') << "nothing outside the window changes";
  SetBackground(2);
  ClearScreen();
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 1);
  // substr counts from 0, so offset 10 is screen column 11, the window's first, and offset 20 is
  // the first column to its right.
  EXPECT_EQ(BackgroundRow(7).substr(10, 10), std::string(10, '2'));
  EXPECT_EQ(BackgroundRow(7).substr(20, 5), std::string(5, '0'));
}

TEST_F(ConsoleTest, ClearToLineEndKeepsTheCursor) {
  GotoCell(1, 2);
  WriteText("hello world");
  GotoCell(6, 2);
  ClearToLineEnd();
  EXPECT_EQ(ScreenText(2, 1, 11), "hello      ");
  EXPECT_EQ(CursorColumn(), 6);
}

TEST_F(ConsoleTest, ExtendedKeysGiveZeroThenScanCode) {
  host.ExtendedKey(72);
  host.Key('a');
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKeyCode(), 0);
  // The scan code is still pending after the zero was read, so the second half of an extended key
  // counts as a waiting key.
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKeyCode(), 72);
  EXPECT_EQ(ReadKeyCode(), 'a');
  EXPECT_FALSE(KeyWaiting());
}

TEST_F(ConsoleTest, ReadKeyCodeWaitsOnTheVirtualClock) {
  host.KeyAt(Milliseconds(750), 'q');
  EXPECT_EQ(ReadKeyCode(), 'q');
  EXPECT_EQ(host.Elapsed(), Milliseconds(750));
}

TEST_F(ConsoleTest, ReadLineEditing) {
  struct Case {
    const char* typed;
    const char* line;
  };
  // The literal with Esc is split because a hex escape takes as many hex digits as follow, and
  // "de" would become part of it.
  const Case cases[] = {
      {"abc\r", "abc"},
      {"abc\bd\r", "abd"},
      {"abc\x13\x13x\r", "ax"},        // Ctrl-S erases one
      {"abc\x1b" "de\r", "de"},        // Esc erases all
      {"xyz\x01q\r", "q"},             // Ctrl-A erases all
      {"\x09tab\x02\r", "tab"},        // other control keys are ignored
  };
  for (const Case& c : cases) {
    host.Type(c.typed);
    EXPECT_EQ(ReadLine(), c.line) << c.typed;
  }
}

TEST_F(ConsoleTest, ReadLineEchoesAndRetypesThePreviousLine) {
  GotoCell(5, 10);
  host.Type("hello\r");
  EXPECT_EQ(ReadLine(), "hello");
  EXPECT_EQ(ScreenText(10, 5, 9), "hello");
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 11);
  host.Type("\x04\x04\r");  // Ctrl-D twice: "he"
  EXPECT_EQ(ReadLine(), "he");
  // "he" is now the previous line, so "hello" has to be entered again before Ctrl-F can copy from
  // it. Ctrl-F continues at the current length: after "h" it adds "ello".
  host.Type("hello\r");
  ReadLine();
  host.Type("h\x06!\r");  // Ctrl-F: the rest of "hello"
  EXPECT_EQ(ReadLine(), "hello!");
}

TEST_F(ConsoleTest, ReadLineKeepsAtMost126CharactersAndIgnoresExtendedKeys) {
  host.Type(std::string(200, 'x'));
  host.ExtendedKey(75);  // Left arrow: its scan code is not a "K"
  // Enter is still accepted when the line is full.
  host.Type("\r");
  EXPECT_EQ(ReadLine(), std::string(126, 'x'));
}

TEST_F(ConsoleTest, DelayMsAdvancesTheClockAndDeliversTicks) {
  const std::uint32_t ticks = TimerTicks();
  DelayMs(1000);
  EXPECT_EQ(host.Elapsed(), Milliseconds(1000));
  // The PC timer ticks about 18.2 times a second, so one second delivers 18 whole ticks.
  EXPECT_EQ(TimerTicks() - ticks, 18u);
  DelayMs(0);
  EXPECT_EQ(host.Elapsed(), Milliseconds(1000));
}

TEST_F(ConsoleTest, PacedDelaysDoNotAddTheTimeBetweenThem) {
  // Work between two waits (here 3 ms of it) is taken out of the next wait.
  for (int i = 0; i < 100; ++i) {
    DelayMs(10);
    host.Advance(Milliseconds(3));
  }
  // Each wait ends on a multiple of 10 ms, the last at 1000; only the final 3 ms has no later wait
  // to absorb it. Waits that ignored the work would give 1300.
  EXPECT_EQ(host.Elapsed(), Milliseconds(1003));
}

TEST_F(ConsoleTest, SpeakerIgnoresLowFrequencies) {
  SpeakerTone(18);
  SpeakerTone(440);
  DelayMs(100);
  SpeakerOff();
  // The 18 Hz call leaves no entry, and SpeakerOff is recorded as a tone of 0 Hz.
  ASSERT_EQ(host.tones.size(), 2u);
  EXPECT_EQ(host.tones[0].hz, 440u);
  EXPECT_EQ(host.tones[1].hz, 0u);
  EXPECT_EQ(host.tones[1].at - host.tones[0].at, Milliseconds(100));
}

TEST_F(ConsoleTest, BreakWritesCaretCAndEndsWith255) {
  host.BreakAt(Milliseconds(20));
  GotoCell(1, 5);
  try {
    DelayMs(100);
    FAIL() << "the break did not end the program";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.code, 255);
  }
  EXPECT_EQ(ScreenText(5, 1, 2), "^C");
  EXPECT_EQ(CursorRow(), 6);
}

// Ctrl-C ends the program from inside any wait of the console, however
// long it would last, within a tenth of a second.
TEST_F(ConsoleTest, BreakEndsEveryWaitWithinATenthOfASecond) {
  struct Case {
    const char* what;
    void (*wait)();
  };
  const Case cases[] = {
      {"a ten-hour DelayMs", [] { DelayMs(10u * 60 * 60 * 1000); }},
      {"paced DelayMs of five seconds", [] {
         for (;;) DelayMs(5000);
       }},
      {"ReadKeyCode", [] { ReadKeyCode(); }},
      {"ReadLine", [] { ReadLine(); }},
      {"a KeyWaiting loop", [] {
         // The body is empty, so KeyWaiting itself has to move the clock on and notice the break,
         // or this loop would never end.
         while (!KeyWaiting()) {
         }
       }},
      {"a PollPause loop", [] {
         for (;;) PollPause();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedHost fresh;  // each case on its own machine
    // The host must be installed before StartConsole, and the fixture's host is put back at the
    // end of the pass, before fresh is destroyed.
    InstallHost(&fresh);
    StartConsole();
    const Milliseconds breakAt(1234);
    fresh.BreakAt(breakAt);
    try {
      c.wait();
      // ADD_FAILURE does not return as FAIL would, so the fixture's host is restored after a
      // failed case too.
      ADD_FAILURE() << "the wait ended without the break";
    } catch (const ProgramExit& exit) {
      EXPECT_EQ(exit.code, 255);
    } catch (const ScriptExhausted&) {
      ADD_FAILURE() << "the wait went on long after the break";
    }
    EXPECT_GE(fresh.Elapsed(), breakAt);
    EXPECT_LE(fresh.Elapsed(), breakAt + Milliseconds(100));
    InstallHost(&host);
  }
}

// A wait that a key cuts short: only that key code, wherever it stands in
// the buffer, and it stays there.
TEST_F(ConsoleTest, DelayMsUnlessKeyEndsWhenItsKeyCodeWaits) {
  struct Key {
    int at;  // ms after the wait begins; -1: in the buffer before it
    std::uint8_t ascii, scan;
  };
  struct Case {
    const char* what;
    std::vector<Key> keys;
    bool whole;
    int endsAt;
    std::vector<std::uint8_t> codesLeft;
  };
  const Case cases[] = {
      {"no key: the whole wait", {}, true, 1000, {}},
      {"Esc cuts it short", {{300, 27, 1}}, false, 300, {27}},
      {"another key does not", {{300, 'x', 45}}, true, 1000, {'x'}},
      {"Esc behind another key", {{200, 'x', 45}, {400, 27, 1}}, false, 400, {'x', 27}},
      {"Esc already waiting", {{-1, 27, 1}}, false, 0, {27}},
      {"an extended key's scan code of 27", {{500, 0, 27}}, false, 500, {0, 27}},
      {"an extended key with another scan code", {{500, 0, 72}}, true, 1000, {0, 72}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Unlike the 3 ms of work between paced waits, this gap is not taken out of the next wait: the
    // first case still lasts 1000 ms from start.
    host.Advance(Milliseconds(100));
    for (const Key& key : c.keys) {
      if (key.at < 0) host.Key(key.ascii, key.scan);
    }
    if (!c.keys.empty() && c.keys.front().at < 0) {
      ASSERT_TRUE(KeyWaiting());
    }
    // Read after the KeyWaiting check, so that time spent there does not count. KeyAt takes times
    // on the host's clock, hence the offsets are added to start.
    const Milliseconds start = host.Elapsed();
    for (const Key& key : c.keys) {
      if (key.at >= 0) host.KeyAt(start + Milliseconds(key.at), key.ascii, key.scan);
    }
    EXPECT_EQ(DelayMsUnlessKey(1000, 27), c.whole);
    EXPECT_EQ(host.Elapsed() - start, Milliseconds(c.endsAt));
    std::vector<std::uint8_t> left;
    while (KeyWaiting()) left.push_back(ReadKeyCode());
    // Reading the codes checks that the wait consumed none and kept their order, and it empties
    // the buffer for the next case.
    EXPECT_EQ(left, c.codesLeft);
  }
  // No time: only whether the key waits.
  EXPECT_TRUE(DelayMsUnlessKey(0, 27));
  host.Key('q');
  ASSERT_TRUE(KeyWaiting());
  EXPECT_FALSE(DelayMsUnlessKey(0, 'q'));
  EXPECT_EQ(ReadKeyCode(), 'q');
}

TEST_F(ConsoleTest, CursorShape) {
  HideCursor();
  EXPECT_TRUE(Screen().CursorHidden());
  ShowCursor();
  EXPECT_EQ(Screen().cursorStart, 6);
  EXPECT_EQ(Screen().cursorEnd, 7);
}

TEST_F(ConsoleTest, VideoCellsIsTheColourMemory) {
  std::uint8_t* cells = VideoCells();
  cells[0] = 'Q';
  cells[1] = 0x1E;
  // Each cell is a character byte and an attribute byte, 80 cells to a row, so cell 81 counted
  // from 0 is row 2, column 2.
  cells[2 * 81] = 'R';
  EXPECT_EQ(CharacterAt(1, 1), 'Q');
  EXPECT_EQ(AttributeAt(1, 1), 0x1E);
  EXPECT_EQ(CharacterAt(2, 2), 'R');
}

TEST_F(ConsoleTest, WaitingForAKeyWithoutInputEndsTheScriptedTest) {
  // No key is scripted, so the wait runs up to this limit of virtual time and then throws instead
  // of hanging.
  host.idleLimit = Milliseconds(5000);
  EXPECT_THROW(ReadKeyCode(), ScriptExhausted);
}

}  // namespace
