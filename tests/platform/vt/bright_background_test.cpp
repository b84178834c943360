// The blink switch: with it off, bit 7 of an attribute is shown as a bright
// background at every colour depth and nothing blinks; with it on, the same
// bytes blink on a dark background.
#include <gtest/gtest.h>

#include <string>

#include "platform/machine/console.h"
#include "platform/vt/renderer.h"
#include "support/scripted_console.h"
#include "vt_replica.h"

namespace {

const TimePoint kStart{std::chrono::seconds(700)};

ScreenModel ScreenWith(std::uint8_t attribute, bool brightBackgrounds) {
  ScreenModel screen;
  for (int i = 0; i < kColourMemoryCells; ++i) {
    screen.cells[2 * i] = ' ';
    screen.cells[2 * i + 1] = 7;
  }
  screen.CharAt(10, 4) = 'X';
  screen.AttrAt(10, 4) = attribute;
  screen.cursorStart = screen.cursorEnd = 32;
  screen.brightBackgrounds = brightBackgrounds;
  return screen;
}

struct DepthCase {
  const char* name;
  ColourDepth depth;
  // The light red (12) and red (4) backgrounds and the light blue (9)
  // glyph as the replica keeps them at this depth.
  std::uint32_t brightRed, red, lightBlue;
};

const DepthCase kDepths[] = {
    {"truecolor", ColourDepth::TrueColour, 0xFF5555, 0xAA0000, 0x5555FF},
    {"256 colours", ColourDepth::Cube256, 203, 124, 63},
    {"16 colours", ColourDepth::Ansi16, 9, 1, 12},
};

TEST(BrightBackgroundTest, BitSevenIsABrightBackgroundAtEveryDepth) {
  for (const DepthCase& c : kDepths) {
    SCOPED_TRACE(c.name);
    Renderer renderer(c.depth, 80, 25);
    VtReplica replica(80, 25);
    auto draw = [&](const ScreenModel& screen, TimePoint at) {
      std::string out;
      renderer.Render(Frame{screen, false, 1, 1}, at, out);
      EXPECT_TRUE(replica.Apply(out)) << replica.error();
      return out;
    };
    // Light blue on red with bit 7: 0xC9.
    const ScreenModel bright = ScreenWith(0xC9, true);
    draw(bright, kStart);
    EXPECT_EQ(replica.At(10, 4).glyph, U'X');
    EXPECT_EQ(replica.At(10, 4).background, c.brightRed);
    EXPECT_EQ(replica.At(10, 4).foreground, c.lightBlue);
    // Nothing blinks: the other half of the blink sends nothing.
    EXPECT_EQ(draw(bright, kStart + kBlinkHalfPeriod), "");
    EXPECT_EQ(replica.At(10, 4).foreground, c.lightBlue);

    // The same bytes with the switch back on blink on the dark background.
    const ScreenModel blinking = ScreenWith(0xC9, false);
    draw(blinking, kStart + 2 * kBlinkHalfPeriod);
    EXPECT_EQ(replica.At(10, 4).background, c.red);
    EXPECT_EQ(replica.At(10, 4).foreground, c.lightBlue);
    draw(blinking, kStart + 3 * kBlinkHalfPeriod);
    EXPECT_EQ(replica.At(10, 4).foreground, c.red) << "blink off: the glyph in its background";

    // Bit 7 clear is the dark background either way.
    draw(ScreenWith(0x49, true), kStart + 4 * kBlinkHalfPeriod);
    EXPECT_EQ(replica.At(10, 4).background, c.red);
  }
}

class BlinkSwitchTest : public ScriptedConsoleTest {};

// The switch changes what is shown, never the cells, and a mode set does
// not end it: the display that turned it on turns it off.
TEST_F(BlinkSwitchTest, TheSwitchLeavesTheCellsAndOutlivesAModeSet) {
  EXPECT_FALSE(Screen().brightBackgrounds) << "the console starts blinking";
  SetForeground(16 + 9);
  SetBackground(4);
  WriteText("X");
  const std::uint8_t attribute = AttributeAt(1, 1);
  EXPECT_EQ(attribute, 0xC9);
  const std::uint64_t before = gScreenGeneration;
  SetBrightBackgrounds(true);
  EXPECT_TRUE(Screen().brightBackgrounds);
  EXPECT_NE(gScreenGeneration, before) << "the host must show the change";
  EXPECT_EQ(AttributeAt(1, 1), attribute);
  SetTextMode(259);
  EXPECT_TRUE(Screen().brightBackgrounds);
  SetBrightBackgrounds(false);
  EXPECT_FALSE(Screen().brightBackgrounds);
}

}  // namespace
