// The bundled gallery, played through the real interpreter: each picture
// must come out as its generator designed it, with no sequence left over
// as text, in the mode it was made for.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ansi/ansi_reader.h"
#include "ansi/ansi_state.h"
#include "ansi/ansi_step.h"
#include "platform/sauce/sauce.h"
#include "support/scripted_console.h"

namespace {

std::string SamplePath(const std::string& name) { return std::string(ANSISCOPE_SOURCE_DIR) + "/samples/" + name; }

std::string ExpectedPath(const std::string& name) {
  return std::string(ANSISCOPE_SOURCE_DIR) + "/samples/tools/expected/" + name + ".screen";
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Plays a sample the way the display loop does: the display's mode first,
// then one step after another until the stream reports its end.
::testing::AssertionResult Play(const std::string& name, int mode) {
  SetTextMode(mode);
  AnsiReader file;
  if (!file.Open(SamplePath(name))) return ::testing::AssertionFailure() << "cannot open " << name;
  AnsiState state;
  state.PrintDelay = 0;
  const std::size_t limit = ReadBytes(SamplePath(name)).size() + 1;
  for (std::size_t steps = 1; !AnsiStep(file, state); ++steps) {
    if (steps > limit) return ::testing::AssertionFailure() << name << " never reported its end";
  }
  return ::testing::AssertionSuccess();
}

// Where an escape sequence came out as text: an ESC glyph, or a bracket
// followed by what only a sequence holds.  The pictures contain neither.
std::string Debris() {
  std::ostringstream found;
  for (int row = 1; row <= ScreenRows(); ++row) {
    for (int column = 1; column <= ScreenColumns(); ++column) {
      const std::uint8_t c = CharacterAt(column, row);
      const std::uint8_t next = column < ScreenColumns() ? CharacterAt(column + 1, row) : ' ';
      const bool sequence_text = c == '[' && ((next >= '0' && next <= '9') || next == ';' || next == '=');
      if (c == 27 || sequence_text) found << "column " << column << " row " << row << "; ";
    }
  }
  return found.str();
}

// The first cell where the screen differs from the stored final screen.
std::string FirstDifference(const std::string& expected) {
  const int cells = ScreenColumns() * ScreenRows();
  if (expected.size() != static_cast<std::size_t>(cells) * 2) {
    return "expected " + std::to_string(expected.size() / 2) + " cells, the screen has " + std::to_string(cells);
  }
  for (int k = 0; k < cells; ++k) {
    const int column = k % ScreenColumns() + 1, row = k / ScreenColumns() + 1;
    const auto want_char = static_cast<std::uint8_t>(expected[2 * k]);
    const auto want_attr = static_cast<std::uint8_t>(expected[2 * k + 1]);
    if (CharacterAt(column, row) != want_char || AttributeAt(column, row) != want_attr) {
      std::ostringstream out;
      out << "column " << column << " row " << row << ": char " << int(CharacterAt(column, row)) << " attr "
          << int(AttributeAt(column, row)) << ", designed char " << int(want_char) << " attr " << int(want_attr);
      return out.str();
    }
  }
  return "";
}

bool RowHolds(int row, const std::string& text) { return ScreenRowText(row).find(text) != std::string::npos; }

bool ScreenHolds(const std::string& text) {
  for (int row = 1; row <= ScreenRows(); ++row) {
    if (RowHolds(row, text)) return true;
  }
  return false;
}

class SamplesTest : public ScriptedConsoleTest {};

struct SampleCase {
  const char* file;
  int mode;            // the display's mode when the file starts
  const char* golden;  // the stored final screen
  int columns, rows;   // the screen when the file has ended
  int row;             // a row and a text the finished picture shows there
  const char* text;
};

const SampleCase kSamples[] = {
    {"welcome.ans", 3, "welcome.ans", 80, 25, 25, "Esc leaves    p pauses    s takes a snapshot"},
    {"skyline.ans", 3, "skyline.ans", 80, 25, 25, "SKYLINE"},
    {"scroller.ans", 3, "scroller.ans", 80, 25, 24, "scroller.ans   made by ansiscope"},
    {"tall50.ans", 259, "tall50.ans", 80, 50, 2, "TALL FIFTY"},
    {"tall50.ans", 3, "tall50.ans.25", 80, 25, 25, "made for 80 x 50"},
    {"tune.ans", 3, "tune.ans", 80, 25, 2, "a little tune"},
    {"small40.ans", 3, "small40.ans", 40, 25, 2, "small forty"},
    {"sunrise.ans", 3, "sunrise.ans", 80, 25, 22, "iCE colours: sixteen backgrounds, and nothing blinks"},
};

TEST_F(SamplesTest, EveryPicturePlaysAsDesigned) {
  for (const SampleCase& sample : kSamples) {
    SCOPED_TRACE(std::string(sample.file) + " in mode " + std::to_string(sample.mode));
    ASSERT_TRUE(Play(sample.file, sample.mode));
    EXPECT_EQ(ScreenColumns(), sample.columns);
    EXPECT_EQ(ScreenRows(), sample.rows);
    EXPECT_EQ(Debris(), "") << ScreenDump();
    EXPECT_TRUE(RowHolds(sample.row, sample.text)) << ScreenDump();
    EXPECT_EQ(FirstDifference(ReadBytes(ExpectedPath(sample.golden))), "") << ScreenDump();
  }
}

TEST_F(SamplesTest, EveryFileHasDosLineEndsAndEndsWithCtrlZ) {
  for (const char* name :
       {"welcome.ans", "skyline.ans", "scroller.ans", "tall50.ans", "tune.ans", "small40.ans", "sunrise.ans"}) {
    SCOPED_TRACE(name);
    const std::string bytes = ReadBytes(SamplePath(name));
    const std::size_t end = bytes.find('\x1a');
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(bytes.substr(end - 2, 2), "\r\n");
    const std::string body = bytes.substr(0, end);
    for (std::size_t i = 0; i < body.size(); ++i) {
      if (body[i] == '\n') {
        EXPECT_EQ(body[i - 1], '\r') << "a bare LF at byte " << i;
      }
    }
  }
}

// The iCE piece: its record asks for bright backgrounds and follows its
// Ctrl-Z; every one of the sixteen backgrounds shows in its palette row.
TEST_F(SamplesTest, SunriseAsksForBrightBackgroundsAndUsesAllSixteen) {
  const std::string bytes = ReadBytes(SamplePath("sunrise.ans"));
  const std::optional<SauceRecord> sauce = ReadSauce(bytes);
  ASSERT_TRUE(sauce.has_value());
  EXPECT_TRUE(sauce->IceColours());
  EXPECT_EQ(sauce->title, "Sunrise in iCE colours");
  EXPECT_EQ(sauce->dataEnd, bytes.find('\x1a') + 1);
  ASSERT_TRUE(Play("sunrise.ans", 3));
  std::set<int> shownBackgrounds;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) shownBackgrounds.insert(AttributeAt(column, row) >> 4);
  }
  EXPECT_EQ(shownBackgrounds.size(), 16u) << "bit 7 and the three background bits";
  for (int n = 0; n < 16; ++n) {
    EXPECT_EQ(AttributeAt(3 + 5 * n, 24) >> 4, n) << "swatch " << n;
    EXPECT_EQ(ScreenText(24, 3 + 5 * n, 4 + 5 * n).substr(0, n < 10 ? 1 : 2), std::to_string(n));
  }
  // A bright background takes a dark glyph: bright and blink never combine.
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const std::uint8_t a = AttributeAt(column, row);
      if (a & 0x80) {
        EXPECT_LT(a & 0x0F, 8) << "column " << column << " row " << row;
      }
    }
  }
}

TEST_F(SamplesTest, WelcomeShowsEveryColourBlinkAndTheBlockGlyphs) {
  ASSERT_TRUE(Play("welcome.ans", 3));
  std::set<int> foregrounds, backgrounds, glyphs;
  int blinking = 0;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const std::uint8_t a = AttributeAt(column, row);
      const std::uint8_t c = CharacterAt(column, row);
      if (c != ' ') foregrounds.insert(a & 0x0F);
      backgrounds.insert((a >> 4) & 7);
      glyphs.insert(c);
      if ((a & 0x80) && c != ' ') ++blinking;
    }
  }
  EXPECT_EQ(foregrounds.size(), 16u);
  EXPECT_EQ(backgrounds.size(), 8u);
  for (int glyph : {176, 177, 178, 219, 220, 221, 222, 223}) EXPECT_TRUE(glyphs.count(glyph)) << glyph;

  // the palette row: each colour as a full block, in order
  for (int n = 0; n < 16; ++n) {
    EXPECT_EQ(CharacterAt(18 + 3 * n, 20), 219);
    EXPECT_EQ(AttributeAt(18 + 3 * n, 20) & 0x8F, n) << "swatch " << n;
  }
  // the prompt blinks in light grey, and only the prompt blinks
  const int prompt = static_cast<int>(ScreenRowText(23).find("press any key")) + 1;
  ASSERT_GT(prompt, 0);
  EXPECT_EQ(AttributeAt(prompt, 23), 0x87);
  EXPECT_EQ(blinking, 11);  // "press any key" without its two spaces
  // the status bar reaches the bottom-right cell without scrolling
  EXPECT_EQ(AttributeAt(80, 25) & 0x70, 0x10);
  EXPECT_EQ(AttributeAt(2, 25), 0x1E);  // yellow on blue
  EXPECT_EQ(CursorRow(), 25);
  EXPECT_EQ(CursorColumn(), 1);
}

TEST_F(SamplesTest, SkylineIsDrawnWithPositionsMovesAndSavedPlaces) {
  const std::string bytes = ReadBytes(SamplePath("skyline.ans"));
  for (const char* shape : {"\x1b[s", "\x1b[u", "\x1b[K", "\x1b[B", "\x1b[D", "\x1b[2B", "\x1b[3;66H"}) {
    EXPECT_NE(bytes.find(shape), std::string::npos) << "no " << shape + 1;
  }
  ASSERT_TRUE(Play("skyline.ans", 3));
  // the moon: three rows drawn from one saved place
  EXPECT_EQ(CharacterAt(66, 3), 220);
  EXPECT_EQ(CharacterAt(65, 4), 219);
  EXPECT_EQ(AttributeAt(65, 4), 0x6E);  // yellow on brown
  EXPECT_EQ(CharacterAt(66, 5), 223);
  // the water is cleared to blue up to the last column
  EXPECT_EQ(AttributeAt(80, 23) & 0x70, 0x10);
  int windows = 0;
  for (int row = 1; row <= 20; ++row) {
    for (int column = 1; column <= 80; ++column) windows += CharacterAt(column, row) == 254;
  }
  EXPECT_GT(windows, 30);
  EXPECT_EQ(AttributeAt(3, 25), 0x0E);  // the caption, written first, is still there
}

TEST_F(SamplesTest, ScrollerScrollsItsTopOffTheScreen) {
  const std::string bytes = ReadBytes(SamplePath("scroller.ans"));
  std::size_t lines = 0;
  for (std::size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at + 2)) ++lines;
  EXPECT_GE(lines, 60u);
  EXPECT_NE(bytes.find("a long piece that scrolls"), std::string::npos);
  ASSERT_TRUE(Play("scroller.ans", 3));
  EXPECT_FALSE(ScreenHolds("a long piece that scrolls")) << ScreenDump();
  EXPECT_TRUE(RowHolds(22, "the end")) << ScreenDump();
  EXPECT_EQ(CursorRow(), 25);
}

TEST_F(SamplesTest, Tall50FillsFiftyRowsAndShowsItsLowerHalfInTwentyFive) {
  ASSERT_TRUE(Play("tall50.ans", 259));
  EXPECT_TRUE(RowHolds(50, "tall50.ans"));
  EXPECT_EQ(CursorRow(), 50);  // the last row did not scroll the top away
  ASSERT_TRUE(Play("tall50.ans", 3));
  EXPECT_FALSE(ScreenHolds("TALL FIFTY"));
  EXPECT_TRUE(RowHolds(25, "tall50.ans"));
}

TEST_F(SamplesTest, Small40SwitchesTo40ColumnsFirst) {
  EXPECT_EQ(ReadBytes(SamplePath("small40.ans")).rfind("\x1b[=1h", 0), 0u);
  ASSERT_TRUE(Play("small40.ans", 3));
  EXPECT_EQ(CurrentMode(), 1);
  EXPECT_TRUE(RowHolds(25, "small40.ans"));
}

// The music text of tune.ans: what follows ESC [ M and one more character,
// up to the Ctrl-N.
std::string TuneText() {
  const std::string bytes = ReadBytes(SamplePath("tune.ans"));
  const std::size_t start = bytes.find("\x1b[M");
  const std::size_t end = bytes.find('\x0e', start);
  if (start == std::string::npos || end == std::string::npos) return "";
  return bytes.substr(start + 4, end - start - 4);
}

std::size_t NotesIn(const std::string& tune) {
  std::size_t notes = 0;
  for (std::size_t i = 0; i < tune.size(); ++i) {
    const bool note = std::string("CDEFGAB").find(tune[i]) != std::string::npos;
    if (note && (i == 0 || tune[i - 1] != 'M')) ++notes;
  }
  return notes;
}

TEST_F(SamplesTest, TuneCarriesAMelodyThatIsNeverPrinted) {
  const std::string tune = TuneText();
  EXPECT_LT(tune.size(), 255u);
  EXPECT_GE(NotesIn(tune), 20u);
  EXPECT_EQ(tune.find_first_of("\r\n\x1a"), std::string::npos);  // one line, so it is collected whole
  ASSERT_TRUE(Play("tune.ans", 3));
  EXPECT_FALSE(ScreenHolds("T150")) << ScreenDump();
  EXPECT_FALSE(ScreenHolds("F+")) << ScreenDump();
}

TEST_F(SamplesTest, TuneSoundsEveryNoteOfItsMelody) {
  const std::size_t notes = NotesIn(TuneText());
  ASSERT_TRUE(Play("tune.ans", 3));
  std::vector<unsigned> sounded;
  for (const ToneRecord& tone : host.tones) {
    if (tone.hz != 0) sounded.push_back(tone.hz);
  }
  ASSERT_EQ(sounded.size(), notes);
  EXPECT_EQ(sounded.front(), 192u);  // G of octave 3
  EXPECT_GT(host.Elapsed(), std::chrono::seconds(5));
}

TEST_F(SamplesTest, GalleryCaptureHoldsOne80By25Screen) {
  const std::string cells = ReadBytes(SamplePath("gallery.cap"));
  ASSERT_EQ(cells.size(), 4000u);
  std::string title;
  for (int column = 1; column <= 80; ++column) title.push_back(cells[2 * (80 + column - 1)]);
  EXPECT_NE(title.find("ansiscope gallery"), std::string::npos) << title;
  std::set<int> backgrounds;
  for (std::size_t k = 0; k < 2000; ++k) {
    const auto c = static_cast<std::uint8_t>(cells[2 * k]);
    EXPECT_TRUE(c >= 32 || c == 14) << "cell " << k << " holds control code " << int(c);
    backgrounds.insert((static_cast<std::uint8_t>(cells[2 * k + 1]) >> 4) & 7);
  }
  EXPECT_GE(backgrounds.size(), 5u);
}

}  // namespace
