// The display's fast reading (AnsiRun: runs of glyphs a row at a time,
// sequence bytes from registers, scrolls kept aside) against the plain
// reading (AnsiStep: every byte through the reader, one item a step) on
// random bytes, on art-shaped streams and on the samples, read from memory
// and from disk in reads of many sizes. Both must leave the same machine:
// cells, cursor, window, mode, colours, the interpreter's memory, tunes,
// bells and time; and wherever the fast reading stops (where the display
// looks at the keyboard) the plain reading passes through that same
// machine at the same place in the stream.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ansi/ansi_reader.h"
#include "ansi/ansi_state.h"
#include "ansi/ansi_step.h"
#include "ansi_run.h"
#include "support/scripted_console.h"

namespace {

// Everything a reading can change that anyone could see, as bytes. The
// cells are read through Screen(), so scrolls kept aside are settled first.
// Times count from `start`, the beginning of the reading.
std::string Machine(const AnsiState& state, const ScriptedHost& host, Milliseconds start, bool wholeMemory) {
  const ScreenModel& screen = Screen();
  const std::size_t cells = wholeMemory ? screen.cells.size()
                                        : 2 * static_cast<std::size_t>(screen.mode.columns * screen.mode.rows);
  std::ostringstream out;
  out.write(reinterpret_cast<const char*>(screen.cells.data()), static_cast<std::streamsize>(cells));
  out << "|mode " << screen.mode.number << " window " << screen.windowLeft << ',' << screen.windowTop << ','
      << screen.windowRight << ',' << screen.windowBottom << " cursor " << screen.cursorColumn << ','
      << screen.cursorRow << " shape " << screen.cursorStart << ',' << screen.cursorEnd << " attribute "
      << int{screen.attribute} << " normal " << int{screen.normalAttribute} << "|flag " << state.AttrFlag
      << " fore " << state.ForeCode << " back " << state.BackCode << " saved " << int{state.SavedColumn} << ','
      << int{state.SavedRow} << " printed " << state.PrintCount << " music " << state.MusicText << "|bells "
      << host.bells << " time " << (host.Elapsed() - start).count() << " tones";
  for (const ToneRecord& tone : host.tones) out << ' ' << (tone.at - start).count() << ':' << tone.hz;
  return out.str();
}

// Where the first difference of two machines lies, for a failure message.
std::string FirstDifference(const std::string& a, const std::string& b) {
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  const std::size_t text = a.find('|');
  if (at < text) {
    return "cell " + std::to_string(at / 2) + (at % 2 == 0 ? " character" : " attribute");
  }
  return "after the cells: " + a.substr(std::min(at, a.size()), 80) + " / " + b.substr(std::min(at, b.size()), 80);
}

// How a stream is read: from memory, or from disk through a buffer of a
// given size, so that reads end in every place of the stream.
struct Reading {
  std::size_t buffer;  // 0: from memory
};
const std::vector<Reading> kReadings = {{0}, {1}, {2}, {3}, {7}, {16}, {61}, {4096}};

class AnsiRunTest : public ScriptedConsoleTest {
 protected:
  void SetUp() override {
    ScriptedConsoleTest::SetUp();
    host.idleLimit = std::chrono::hours(24 * 365);
  }

  // The plain reading from memory: the machine at the end, and a digest of
  // the machine at every place of the stream where a step ended.
  std::string Plain(const std::string& bytes, unsigned delay, std::map<std::uint64_t, std::size_t>* stops) {
    StartConsole();
    host.tones.clear();
    host.bells = 0;
    const Milliseconds start = host.Elapsed();
    AnsiReader file;
    file.OpenMemory(bytes);
    AnsiState state;
    state.PrintDelay = static_cast<std::uint16_t>(delay);
    const std::size_t limit = StepLimit(bytes.size());
    for (std::size_t steps = 1;; ++steps) {
      const bool ended = AnsiStep(file, state);
      if (stops != nullptr) (*stops)[file.Offset()] = std::hash<std::string>{}(Machine(state, host, start, false));
      if (ended) break;
      if (steps > limit) {
        ADD_FAILURE() << "the plain reading never ended";
        break;
      }
    }
    return Machine(state, host, start, true);
  }

  // The fast reading, looking at the machine at every stop when `stops` is
  // given (which settles kept scrolls each time) or only at the end.
  std::string Fast(const std::string& bytes, const Reading& reading, unsigned delay,
                   const std::map<std::uint64_t, std::size_t>* stops, std::size_t* runs = nullptr) {
    StartConsole();
    host.tones.clear();
    host.bells = 0;
    const Milliseconds start = host.Elapsed();
    AnsiReader file(reading.buffer == 0 ? AnsiReader::kBufferSize : reading.buffer);
    std::unique_ptr<TempFile> disk;
    if (reading.buffer == 0) {
      file.OpenMemory(bytes);
    } else if (disk = std::make_unique<TempFile>(bytes); !file.Open(disk->Path())) {
      ADD_FAILURE() << "cannot open the stream on disk";
      return {};
    }
    AnsiState state;
    state.PrintDelay = static_cast<std::uint16_t>(delay);
    const std::size_t limit = StepLimit(bytes.size());
    std::size_t calls = 0;
    for (;;) {
      ++calls;
      const bool ended = AnsiRun(file, state);
      if (stops != nullptr) {
        const auto plain = stops->find(file.Offset());
        if (plain == stops->end()) {
          ADD_FAILURE() << "the fast reading stopped at byte " << file.Offset()
                        << ", where no step of the plain reading ends";
        } else if (plain->second != std::hash<std::string>{}(Machine(state, host, start, false))) {
          ADD_FAILURE() << "at byte " << file.Offset() << " the machines differ";
        }
      }
      if (ended) break;
      if (calls > limit) {
        ADD_FAILURE() << "the fast reading never ended";
        break;
      }
    }
    if (runs != nullptr) *runs = calls;
    return Machine(state, host, start, true);
  }

  // Both readings, every way of reading the stream, with and without looks
  // at every stop.
  void ExpectSameReadings(const std::string& bytes, unsigned delay = 0) {
    std::map<std::uint64_t, std::size_t> stops;
    const std::string plain = Plain(bytes, delay, &stops);
    for (const Reading& reading : kReadings) {
      SCOPED_TRACE("reads of " + (reading.buffer == 0 ? std::string("memory") : std::to_string(reading.buffer)));
      const std::string looked = Fast(bytes, reading, delay, &stops);
      EXPECT_TRUE(looked == plain) << "looking at every stop: " << FirstDifference(looked, plain);
      const std::string unlooked = Fast(bytes, reading, delay, nullptr);
      EXPECT_TRUE(unlooked == plain) << "looking at the end only: " << FirstDifference(unlooked, plain);
      if (HasFailure()) return;
    }
  }
};

// Bytes from the interpreter's own alphabet in bursts: runs of glyphs of
// any length (longer than a row too), pieces of every sequence shape,
// private-mode sequences whole and cut short, tunes, the acting controls
// and line ends of both kinds.
std::string RandomStream(std::uint32_t seed, std::size_t size, bool withReturns) {
  static const std::string kSequenceBytes = "\x1b[;;0123456789HfhFABCDJKmsuM=";
  std::mt19937 random(seed);
  auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  std::string bytes;
  while (bytes.size() < size) {
    switch (pick(10)) {
      case 0:
      case 1: {
        const std::size_t run = 1 + pick(pick(4) == 0 ? 200 : 12);
        for (std::size_t i = 0; i < run; ++i) {
          std::uint8_t c = static_cast<std::uint8_t>(32 + pick(224));
          if (pick(30) == 0) c = static_cast<std::uint8_t>(pick(32));  // TAB, form feed and the rest as glyphs
          if (c == 26 || (!withReturns && c == 13)) c = 'z';
          bytes.push_back(static_cast<char>(c));
        }
        break;
      }
      case 2:
      case 3: {
        bytes += "\x1b[";
        const std::size_t length = pick(8);
        for (std::size_t i = 0; i < length; ++i) bytes += kSequenceBytes[2 + pick(kSequenceBytes.size() - 2)];
        break;
      }
      case 4: bytes += std::string("\x1b") + kSequenceBytes[pick(kSequenceBytes.size())]; break;
      case 5: bytes += withReturns ? (pick(2) == 0 ? "\r\n" : "\r") : "\n"; break;
      case 6: bytes += static_cast<char>("\x07\x08\n\t\x0e"[pick(5)]); break;
      case 7: bytes += "\x1b[MF" + std::string(pick(3) == 0 ? "O5" : "T250L64") + "C\x0e"; break;
      case 8: {
        // A private-mode sequence, ended by its final byte or cut short by
        // a control, a high byte, a line end or the next sequence.
        static const std::string kPrivateBytes = "0123456789;;:<=>? !$";
        bytes += "\x1b[";
        bytes += "?><"[pick(3)];
        const std::size_t length = pick(6);
        for (std::size_t i = 0; i < length; ++i) bytes += kPrivateBytes[pick(kPrivateBytes.size())];
        switch (pick(6)) {
          case 0: bytes += static_cast<char>("\x07\x08\n\x7f\xdb\x1b"[pick(6)]); break;
          case 1: bytes += withReturns ? "\r\n" : "\n"; break;
          default: bytes += "hlcmpq@~"[pick(8)]; break;
        }
        break;
      }
      default:
        bytes += "\x1b[" + std::to_string(pick(3)) + ";" + std::to_string(30 + pick(10)) + ";" +
                 std::to_string(40 + pick(8)) + "m";
        break;
    }
  }
  return bytes;
}

// Art as drawing programs save it, in every mode the stream can switch to
// (or in one): colour changes, gaps by cursor moves, rows of exactly the
// screen's width that wrap, clears, saved places, hundreds of rows so the
// screen scrolls far between two looks.
std::string ArtShapedStream(std::uint32_t seed, int rows, bool switchesModes = true) {
  std::mt19937 random(seed);
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  static const char kShades[] = "\xb0\xb1\xb2\xdb\xdc\xdf\xdd\xde";
  std::string art = "\x1b[0m\x1b[2J";
  int width = 80;
  for (int row = 0; row < rows; ++row) {
    switch (switchesModes ? pick(40) : 3 + pick(37)) {
      case 0: art += "\x1b[=1h"; width = 40; break;
      case 1: art += "\x1b[=3h"; width = 80; break;
      case 2: art += "\x1b[=4h"; width = 40; break;
      case 3: art += "\x1b[s\x1b[" + std::to_string(1 + pick(25)) + ";" + std::to_string(1 + pick(80)) + "H*\x1b[u"; break;
      case 4: art += "\x1b[" + std::to_string(1 + pick(5)) + "A"; break;
      case 5: art += "\x1b[K"; break;
      default: break;
    }
    const bool wraps = pick(3) == 0;
    const int end = wraps ? width : pick(width);
    int column = 0;
    while (column < end) {
      switch (pick(8)) {
        case 0: art += "\x1b[0;" + std::to_string(pick(6)) + ";" + std::to_string(30 + pick(8)) + ";" + std::to_string(40 + pick(8)) + "m"; break;
        case 1: art += "\x1b[" + std::to_string(pick(2)) + ";" + std::to_string(30 + pick(8)) + "m"; break;
        case 2: {
          const int by = std::min(end - column, 1 + pick(15));
          art += "\x1b[" + std::to_string(by) + "C";
          column += by;
          break;
        }
        default: {
          const int run = std::min(end - column, 1 + pick(pick(5) == 0 ? 60 : 6));
          art.append(static_cast<std::size_t>(run), kShades[pick(sizeof kShades - 1)]);
          column += run;
          break;
        }
      }
    }
    if (!wraps || pick(4) == 0) art += "\r\n";
  }
  return art;
}

std::string SampleBytes(const std::string& name) {
  std::ifstream in(std::filesystem::path(ANSISCOPE_SOURCE_DIR) / "samples" / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(AnsiRunTest, RandomStreamsReadTheSameBothWays) {
  for (std::uint32_t seed = 1; seed <= 10; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    ExpectSameReadings(RandomStream(seed, 1500, seed % 3 != 0));
    if (HasFailure()) return;
  }
}

TEST_F(AnsiRunTest, ArtShapedStreamsReadTheSameBothWays) {
  for (std::uint32_t seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    ExpectSameReadings(ArtShapedStream(seed, seed == 1 ? 1200 : 120, seed != 1));
    if (HasFailure()) return;
  }
}

TEST_F(AnsiRunTest, SamplesReadTheSameBothWays) {
  for (const char* name : {"welcome.ans", "skyline.ans", "scroller.ans", "tall50.ans", "tune.ans", "small40.ans"}) {
    SCOPED_TRACE(name);
    const std::string bytes = SampleBytes(name);
    ASSERT_FALSE(bytes.empty());
    ExpectSameReadings(bytes);
    if (HasFailure()) return;
  }
}

// With pacing a wait comes before every second character, so the display
// must look at the keyboard after every item, as the plain reading steps.
TEST_F(AnsiRunTest, WithPacingEveryItemIsAStop) {
  const std::string bytes = ArtShapedStream(7, 30) + RandomStream(7, 400, true);
  std::map<std::uint64_t, std::size_t> stops;
  const std::string plain = Plain(bytes, 3, &stops);
  std::size_t runs = 0;
  const std::string fast = Fast(bytes, Reading{0}, 3, &stops, &runs);
  EXPECT_TRUE(fast == plain) << FirstDifference(fast, plain);
  EXPECT_EQ(runs, stops.size());
}

// A tune waits while it plays, and keys typed meanwhile must be seen
// before anything after it is drawn.
TEST_F(AnsiRunTest, ARunEndsAfterATune) {
  AnsiReader file;
  const std::string bytes = "ab\x1b[MFT120L8C\x0e" "cd\x1b[MFT120L8D\x0e" "ef\r\n";
  file.OpenMemory(bytes);
  AnsiState state;
  EXPECT_FALSE(AnsiRun(file, state));
  EXPECT_EQ(ScreenText(1, 1, 4), "ab  ");
  EXPECT_FALSE(host.tones.empty());
  EXPECT_FALSE(AnsiRun(file, state));
  EXPECT_EQ(ScreenText(1, 1, 6), "abcd  ");
  EXPECT_TRUE(AnsiRun(file, state));
  EXPECT_EQ(ScreenText(1, 1, 7), "abcdef ");
  EXPECT_EQ(CursorRow(), 2);
}

// Without pacing runs of glyphs are counted as the plain reading counts
// them, one printed item a character, however they are split.
TEST_F(AnsiRunTest, GlyphRunsCountEveryCharacter) {
  const std::string bytes = std::string(3000, '\xdb') + "\r\n" + std::string(79, 'x') + "\r\n\r\n";
  AnsiReader file(13);
  TempFile disk(bytes);
  ASSERT_TRUE(file.Open(disk.Path()));
  AnsiState state;
  std::size_t calls = 0;
  while (!AnsiRun(file, state)) ASSERT_LE(++calls, bytes.size());
  EXPECT_EQ(state.PrintCount, 3000u + 79u + 1u);
  EXPECT_EQ(ScreenText(ScreenRows() - 2, 1, 80), std::string(79, 'x') + " ");
}

}  // namespace
