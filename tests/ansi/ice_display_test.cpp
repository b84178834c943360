// A display of art whose description record asks for bright backgrounds:
// the same cells show bright and steady under such a record and blink
// without it, the snapshots hold the same bytes either way, the blink comes
// back with the end of the display, and the record is never drawn.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ansi/capture.h"
#include "ansi/show_ansi_file.h"
#include "file_test_support.h"
#include "platform/machine/console.h"
#include "platform/machine/pump.h"
#include "platform/vt/renderer.h"
#include "support/sauce_bytes.h"
#include "state/program_settings.h"
#include "support/scripted_console.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// The screen as it stood when each key arrived.
std::vector<ScreenModel> gAtKey;
InterruptHandler gBiosKeyboard = nullptr;
void WatchKey() {
  gAtKey.push_back(Screen());
  gBiosKeyboard();
}

// Blue on red with bit 7 (blink, or the bright red background): 0xC1.
const std::string kArt = "\x1b[0;5;34;41mICE\x1b[0m\r\nplain\r\n";
constexpr std::uint8_t kBitSevenAttribute = 0xC1;

std::string Record(std::uint8_t flags, std::vector<std::string> comments = {}) {
  SauceFields fields;
  fields.flags = flags;
  fields.comments = std::move(comments);
  return SauceBytes(fields);
}

// What the renderer sends for the screen at two moments half a blink apart.
struct Shown {
  std::string first, second;
};
Shown Render(const ScreenModel& screen) {
  Renderer renderer(ColourDepth::TrueColour, 80, 25);
  const TimePoint start{std::chrono::seconds(100)};
  Shown shown;
  renderer.Render(Frame{screen, false, 1, 1}, start, shown.first);
  renderer.Render(Frame{screen, false, 1, 1}, start + kBlinkHalfPeriod, shown.second);
  return shown;
}

class IceDisplayTest : public ScriptedConsoleTest {
 protected:
  void SetUp() override {
    ScriptedConsoleTest::SetUp();
    ResetProgramSettings();
    std::string pattern = (fs::path(testing::TempDir()) / "ansiscope_ice_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    previous_ = fs::current_path();
    fs::current_path(dir_);
    gAtKey.clear();
    gBiosKeyboard = GetKeyboardVector();
    SetKeyboardVector(WatchKey);
  }
  void TearDown() override {
    fs::current_path(previous_);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
    ScriptedConsoleTest::TearDown();
  }

  // Shows the bytes as "art.ans"; "s" at the end takes a snapshot and ends
  // the display. The screen as the key found it.
  ScreenModel DisplayAndSnapshot(const std::string& bytes) {
    { std::ofstream(dir_ / "art.ans", std::ios::binary) << bytes; }
    Settings.AnsiFile = "art.ans";
    host.KeyAt(host.Elapsed() + milliseconds(2000), 's');
    ShowAnsiFile(0, 3);
    EXPECT_FALSE(gAtKey.empty());
    return gAtKey.empty() ? ScreenModel{} : gAtKey.back();
  }

  fs::path dir_;
  fs::path previous_;
};

TEST_F(IceDisplayTest, BitSevenIsBrightUnderANonBlinkRecordAndBlinksWithoutIt) {
  struct Case {
    const char* name;
    std::string bytes;
    bool bright;
  };
  const Case cases[] = {
      {"non-blink record after a Ctrl-Z", kArt + "\x1a" + Record(1), true},
      {"non-blink record with comments, no Ctrl-Z", kArt + Record(1, {"bright backgrounds"}), true},
      {"record with the flag clear", kArt + "\x1a" + Record(0), false},
      {"no record", kArt, false},
      {"a record that does not validate", kArt + "\x1a" + Record(1 | 0x20), false},
  };
  std::vector<std::string> captures;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int number = Settings.CaptureNumber;
    const ScreenModel held = DisplayAndSnapshot(c.bytes);
    ASSERT_EQ(held.CharAt(1, 1), 'I');
    EXPECT_EQ(held.AttrAt(1, 1), kBitSevenAttribute) << "the cells keep the file's attribute";
    EXPECT_EQ(held.brightBackgrounds, c.bright);
    const Shown shown = Render(held);
    const std::string brightRed = "48;2;255;85;85", red = "48;2;170;0;0";
    EXPECT_EQ(shown.first.find(c.bright ? brightRed : red) != std::string::npos, true) << shown.first;
    EXPECT_EQ(shown.first.find(c.bright ? red : brightRed), std::string::npos);
    // Half a blink later a blinking cell is drawn again; a steady one not.
    EXPECT_EQ(shown.second.empty(), c.bright) << shown.second;

    EXPECT_FALSE(Screen().brightBackgrounds) << "the blink comes back with the end of the display";
    EXPECT_EQ(CurrentMode(), 3);
    const std::string capture = ReadWholeFile(dir_ / ("file" + std::to_string(number) + ".cap"));
    ASSERT_EQ(capture.size(), 4000u);
    EXPECT_EQ(static_cast<std::uint8_t>(capture[1]), kBitSevenAttribute);
    captures.push_back(capture);
  }
  for (std::size_t i = 1; i < captures.size(); ++i) {
    EXPECT_EQ(captures[i], captures[0]) << "capture " << i << " differs from the first";
  }
}

// Esc in the middle of the drawing ends the bright backgrounds too.
TEST_F(IceDisplayTest, EscEndsTheBrightBackgrounds) {
  std::string art = "\x1b[5;41mX";
  for (int i = 0; i < 4000; ++i) art += "y";
  { std::ofstream(dir_ / "art.ans", std::ios::binary) << art << "\x1a" << Record(1); }
  Settings.AnsiFile = "art.ans";
  host.KeyAt(milliseconds(50), 27);
  ShowAnsiFile(5, 3);
  ASSERT_FALSE(gAtKey.empty());
  EXPECT_TRUE(gAtKey.back().brightBackgrounds) << "on while the picture was drawn";
  EXPECT_FALSE(Screen().brightBackgrounds);
  EXPECT_EQ(Settings.LastKey, 27);
}

// A capture has no record: the capture viewer shows bit 7 as blink, also
// right after a display that showed bright backgrounds.
TEST_F(IceDisplayTest, TheCaptureViewerBlinks) {
  DisplayAndSnapshot(kArt + "\x1a" + Record(1));
  Settings.ViewedCaptureFile = "file0.cap";
  host.Type("\r");
  ShowCapture(3);
  ASSERT_FALSE(gAtKey.empty());
  const ScreenModel& viewed = gAtKey.back();
  EXPECT_EQ(viewed.AttrAt(1, 1), kBitSevenAttribute);
  EXPECT_FALSE(viewed.brightBackgrounds);
}

TEST_F(IceDisplayTest, TheRecordIsNotDrawn) {
  for (const std::string& tail : {Record(0), Record(1, {"COMMENT TEXT"})}) {
    const ScreenModel held = DisplayAndSnapshot("top\r\nbottom" + tail);
    std::string all;
    for (int i = 0; i < 80 * 25; ++i) all.push_back(static_cast<char>(held.cells[2 * i]));
    EXPECT_EQ(all.substr(80, 6), "bottom");
    EXPECT_EQ(all.find("SAUCE"), std::string::npos);
    EXPECT_EQ(all.find("COMNT"), std::string::npos);
    EXPECT_EQ(all.find("Harbour"), std::string::npos);
    EXPECT_EQ(held.cursorRow, 3) << "the picture ends with its own last line";
    EXPECT_EQ(held.cursorColumn, 1);
  }
}

}  // namespace
