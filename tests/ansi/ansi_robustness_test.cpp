// Outside input of any shape: random bytes, huge lines, empty files, and
// files read from disk across buffer boundaries.
#include <random>
#include <string>
#include <vector>

#include "ansi_run.h"
#include "support/scripted_console.h"

namespace {

// Random input holds tunes that play for hours of virtual time.
class AnsiRobustnessTest : public ScriptedConsoleTest {
 protected:
  void SetUp() override {
    ScriptedConsoleTest::SetUp();
    host.idleLimit = std::chrono::hours(24 * 365);
  }
};

bool CursorOnScreen() {
  return CursorColumn() >= 1 && CursorColumn() <= ScreenColumns() && CursorRow() >= 1 && CursorRow() <= ScreenRows();
}

// Steps through the whole stream, checking the cursor after every step;
// the number of steps, or 0 when a check failed or the end never came.
std::size_t RunChecked(AnsiReader& file, AnsiState& state, std::size_t bytes) {
  const std::size_t limit = StepLimit(bytes);
  for (std::size_t steps = 1; steps <= limit; ++steps) {
    const bool ended = AnsiStep(file, state);
    if (!CursorOnScreen()) {
      ADD_FAILURE() << "cursor at " << CursorColumn() << "," << CursorRow() << " after step " << steps;
      return 0;
    }
    if (ended) return steps;
  }
  ADD_FAILURE() << "no end after " << limit << " steps";
  return 0;
}

// Mostly the characters the sequence reader tests, so that the random
// input reaches deep into its shapes; Ctrl-Z is left out, or the streams
// would end after a few hundred bytes.
std::string RandomBytes(std::uint32_t seed, std::size_t size) {
  static const std::string kAlphabet = "\x1b\x1b\x1b[[[;;;0123456789012345HfhFABCDJKmsuM=\r\n\x0e\x07\x08\t x";
  std::mt19937 random(seed);
  std::string bytes;
  bytes.reserve(size);
  while (bytes.size() < size) {
    std::uint8_t c;
    if (random() % 5 == 0) {
      c = static_cast<std::uint8_t>(random());
      if (c == 26) continue;
    } else {
      c = static_cast<std::uint8_t>(kAlphabet[random() % kAlphabet.size()]);
    }
    bytes.push_back(static_cast<char>(c));
  }
  return bytes;
}

TEST_F(AnsiRobustnessTest, RandomBytesKeepTheCursorOnTheScreen) {
  for (std::uint32_t seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    StartConsole();
    const std::string bytes = RandomBytes(seed, 256 * 1024);
    AnsiReader file;
    file.OpenMemory(bytes);
    AnsiState state;
    EXPECT_GT(RunChecked(file, state, bytes.size()), 0u);
    EXPECT_LE(state.MusicText.size(), 255u);
  }
}

TEST_F(AnsiRobustnessTest, EmptyFileIsOneEmptyLine) {
  TempFile disk("");
  AnsiReader file;
  ASSERT_TRUE(file.Open(disk.Path()));
  AnsiState state;
  EXPECT_EQ(RunChecked(file, state, 0), 1u);
  EXPECT_EQ(state.PrintCount, 1u);
  EXPECT_EQ(CursorRow(), 2);
  EXPECT_FALSE(file.ReadFailed());
}

// Ten megabytes without a single line end, read from disk through the
// ordinary buffer: every byte is one step and the cursor stays in bounds.
TEST_F(AnsiRobustnessTest, TenMegabyteLine) {
  std::string bytes(10 * 1024 * 1024 + 7, '\xdb');
  for (std::size_t i = 0; i < bytes.size(); i += 97) bytes[i] = static_cast<char>('a' + i % 26);
  TempFile disk(bytes);
  AnsiReader file;
  ASSERT_TRUE(file.Open(disk.Path()));
  AnsiState state;
  EXPECT_EQ(RunChecked(file, state, bytes.size()), bytes.size());
  EXPECT_EQ(state.PrintCount, bytes.size());
  // The last 7 bytes began a row of their own, which the final line end
  // scrolled up by one.
  EXPECT_EQ(ScreenText(ScreenRows() - 1, 1, 8), bytes.substr(bytes.size() - 7) + " ");
  EXPECT_EQ(ScreenRowText(ScreenRows() - 2), bytes.substr(bytes.size() - 87, 80));
}

// Art of the usual kinds, with sequences, CR LF pairs and ordinary LFs
// wherever the random choice puts them.
std::string RandomArt(std::uint32_t seed, std::size_t size) {
  std::mt19937 random(seed);
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::string art;
  while (art.size() < size) {
    switch (pick(9)) {
      case 0: art += "\x1b[" + std::to_string(pick(2)) + ";" + std::to_string(30 + pick(8)) + ";" +
                     std::to_string(40 + pick(8)) + "m"; break;
      case 1: art += "\x1b[" + std::to_string(1 + pick(30)) + ";" + std::to_string(1 + pick(85)) + "H"; break;
      case 2: art += "\x1b[" + std::to_string(pick(12)) + "ABCD"[pick(4)]; break;
      case 3: art += "\r\n"; break;
      case 4: art += "\x1b[s\x1b[K\x1b[u"; break;
      case 5: art += "\n"; break;
      default: art.append(static_cast<std::size_t>(1 + pick(40)), "\xdb\xdc\xdf\xb0\xb1\xb2 ab"[pick(9)]); break;
    }
  }
  return art;
}

void RunFromMemory(const std::string& bytes, ScreenModel& screen) {
  StartConsole();
  AnsiState state;
  EXPECT_GT(RunAnsi(bytes, state), 0u);
  screen = Screen();
}

void RunFromDisk(const std::string& path, std::size_t bufferSize, std::size_t bytes, ScreenModel& screen) {
  StartConsole();
  AnsiReader file(bufferSize);
  ASSERT_TRUE(file.Open(path));
  AnsiState state;
  EXPECT_GT(RunChecked(file, state, bytes), 0u);
  EXPECT_FALSE(file.ReadFailed());
  screen = Screen();
}

void ExpectSameScreen(const ScreenModel& a, const ScreenModel& b) {
  EXPECT_TRUE(a.cells == b.cells);
  EXPECT_EQ(a.cursorColumn, b.cursorColumn);
  EXPECT_EQ(a.cursorRow, b.cursorRow);
  EXPECT_EQ(a.attribute, b.attribute);
  EXPECT_EQ(a.mode.number, b.mode.number);
}

// A file on disk shows what the same bytes in memory show, whatever falls
// on a buffer boundary: a CR LF pair, a sequence, or the line-end decision.
TEST_F(AnsiRobustnessTest, DiskReadsLikeMemoryAcrossBufferBoundaries) {
  const std::size_t edge = AnsiReader::kBufferSize;
  const std::string art = RandomArt(7, 3 * edge);
  struct Case {
    const char* what;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"art", art},
      {"CR LF split", std::string(edge - 1, 'a') + "\r\nX" + art},
      {"sequence split", std::string(edge - 3, 'a') + "\x1b[1;33;44mX" + art},
      {"music split", std::string(edge - 2, 'a') + "\x1b[MFabc\x0eX" + art},
      {"Ctrl-Z on the edge", std::string(edge, 'a') + "\x1a" + art},
      {"Unix lines", std::string(edge + 5, 'a') + "\nb\nc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFile disk(c.bytes);
    ScreenModel fromMemory, fromDisk;
    RunFromMemory(c.bytes, fromMemory);
    for (std::size_t size : {AnsiReader::kBufferSize, std::size_t{4093}, std::size_t{7}}) {
      SCOPED_TRACE("buffer " + std::to_string(size));
      RunFromDisk(disk.Path(), size, c.bytes.size(), fromDisk);
      ExpectSameScreen(fromMemory, fromDisk);
    }
  }
}

}  // namespace
