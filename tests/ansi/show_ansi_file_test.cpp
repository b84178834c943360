#include "ansi/show_ansi_file.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "file_test_support.h"
#include "platform/machine/console.h"
#include "platform/machine/pump.h"
#include "state/program_settings.h"
#include "support/scripted_console.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr std::uint8_t kEsc = 27;

// The screen as it stood when each key arrived, taken by a keyboard hook
// that then hands the key on, as a chained interrupt handler does.
struct KeySighting {
  std::uint8_t ascii;
  ScreenModel screen;
  milliseconds lastFrameAt;  // when a frame last showed a change
};
std::vector<KeySighting> gKeySightings;
ScriptedHost* gHost = nullptr;
InterruptHandler gBiosKeyboard = nullptr;
void WatchKey() {
  gKeySightings.push_back({CurrentKeyEvent().ascii, Screen(), gHost->lastFrameAt});
  gBiosKeyboard();
}

// The rows that showed a failure message, as the timer hook saw them.
struct MessageSighting {
  milliseconds at;
  std::string row;
  std::uint8_t attribute;  // of the cell where the text begins
};
std::vector<MessageSighting> gMessages;
InterruptHandler gBiosTimer = nullptr;
void WatchTick() {
  for (int row = 1; row <= ScreenRows(); ++row) {
    const std::string text = ScreenRowText(row);
    const std::size_t at = text.find("Cannot ");
    if (at != std::string::npos) {
      gMessages.push_back({gHost->Elapsed(), text, AttributeAt(static_cast<int>(at) + 1, row)});
    }
  }
  gBiosTimer();
}

// Row `row` of a capture file as text, 80 characters a row.
std::string CaptureRow(const std::string& bytes, int row, int width = 80) {
  std::string text;
  for (int column = 0; column < width; ++column) {
    const std::size_t at = 2 * static_cast<std::size_t>((row - 1) * 80 + column);
    text.push_back(at < bytes.size() ? bytes[at] : '?');
  }
  return text;
}

class ShowAnsiFileTest : public ScriptedConsoleTest {
 protected:
  void SetUp() override {
    ScriptedConsoleTest::SetUp();
    ResetProgramSettings();
    std::string pattern = (fs::path(testing::TempDir()) / "ansiscope_display_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::permissions(dir_, fs::perms(0755));  // searchable when a test runs as another user
    previous_ = fs::current_path();
    fs::current_path(dir_);

    gHost = &host;
    gMessages.clear();
    gKeySightings.clear();
    gBiosTimer = GetTimerVector();
    SetTimerVector(WatchTick);
    gBiosKeyboard = GetKeyboardVector();
    SetKeyboardVector(WatchKey);
  }

  void TearDown() override {
    fs::current_path(previous_);
    fs::permissions(dir_, fs::perms(0755));
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
    gHost = nullptr;
    ScriptedConsoleTest::TearDown();
  }

  static void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary);
    out << bytes;
  }

  // Shows `bytes` as the picked file "art.ans".
  static void Display(const std::string& bytes, unsigned delay = 0, int mode = 3) {
    WriteFile("art.ans", bytes);
    Settings.AnsiFile = "art.ans";
    ShowAnsiFile(delay, mode);
  }

  milliseconds Now() const { return host.Elapsed(); }

  // The screen when the last key arrived.
  static const ScreenModel& ScreenAtLastKey() { return gKeySightings.back().screen; }

  fs::path dir_;
  fs::path previous_;
};

struct ScriptKey {
  int at;  // virtual ms after the display starts
  std::uint8_t ascii;
  std::uint8_t scan = 0;
};

// Eight characters at a delay of 10 ms: the waits end at 10, 20, 30 and
// 40 ms, before the 2nd, 4th, 6th and 8th. A key that arrives during a wait
// is read in the turn after that character.
TEST_F(ShowAnsiFileTest, DisplayKeysPauseSnapshotAndLeave) {
  struct Case {
    const char* what;
    std::vector<ScriptKey> keys;
    std::vector<std::string> captures;  // the first 8 cells of row 1 of file0.cap, file1.cap, ...
    int returnsAt;
    std::uint8_t lastKey;
  };
  const Case cases[] = {
      {"s takes a snapshot and the drawing goes on", {{15, 's'}, {2000, 'x'}}, {"ABCD    "}, 2000, 'x'},
      {"three s give three numbered files",
       {{5, 's'}, {15, 's'}, {25, 's'}, {2000, 'x'}},
       {"AB      ", "ABCD    ", "ABCDEF  "},
       2000,
       'x'},
      {"p pauses until the next key, s then snapshots", {{15, 'p'}, {1000, 's'}, {2000, 'x'}}, {"ABCD    "}, 2000,
       'x'},
      {"Esc during a pause only resumes", {{15, 'p'}, {1000, kEsc}, {2000, 's'}}, {"ABCDEFGH"}, 2000, 's'},
      {"Ctrl+Left (0, 115) snapshots like s", {{15, 0, 115}, {2000, 'x'}}, {"ABCDE   "}, 2000, 'x'},
      {"a second code of 112 pauses like p", {{15, 0, 112}, {1000, 's'}, {2000, 'x'}}, {"ABCDE   "}, 2000, 'x'},
      {"Esc stops the drawing at once", {{15, kEsc}}, {}, 20, kEsc},
      {"other keys are ignored while drawing", {{15, 'x'}, {16, 'S'}, {2000, 's'}}, {"ABCDEFGH"}, 2000, 's'},
      {"s at the end snapshots the finished picture", {{2000, 's'}}, {"ABCDEFGH"}, 2000, 's'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(fs::current_path())) fs::remove(entry.path());
    Settings.CaptureNumber = 0;
    host.Advance(milliseconds(5000));  // a fresh pacing schedule
    const milliseconds start = Now();
    for (const ScriptKey& key : c.keys) host.KeyAt(start + milliseconds(key.at), key.ascii, key.scan);

    Display("ABCDEFGH", 10, 3);

    EXPECT_EQ(Now() - start, milliseconds(c.returnsAt));
    EXPECT_EQ(Settings.LastKey, c.lastKey);
    EXPECT_EQ(Settings.CaptureNumber, static_cast<int>(c.captures.size()));
    for (std::size_t i = 0; i < c.captures.size(); ++i) {
      const std::string bytes = ReadWholeFile("file" + std::to_string(i) + ".cap");
      ASSERT_EQ(bytes.size(), 4000u) << "file" << i << ".cap";
      EXPECT_EQ(CaptureRow(bytes, 1, 8), c.captures[i]) << "file" << i << ".cap";
    }
    EXPECT_FALSE(fs::exists("file" + std::to_string(c.captures.size()) + ".cap"));
    EXPECT_EQ(CurrentMode(), 3);
    EXPECT_EQ(ScreenRowText(1), std::string(80, ' ')) << "the 80 x 25 mode comes back cleared";
    EXPECT_FALSE(KeyWaiting());
  }
}

TEST_F(ShowAnsiFileTest, FinishedPictureIsHeldUntilAKey) {
  host.KeyAt(milliseconds(3000), 'q');
  Display("one\r\ntwo", 0, 3);
  EXPECT_EQ(Now(), milliseconds(3000));
  ASSERT_FALSE(gKeySightings.empty());
  const ScreenModel& held = ScreenAtLastKey();
  EXPECT_EQ(held.CharAt(1, 2), 't');
  EXPECT_EQ(held.CharAt(3, 2), 'o');
  EXPECT_EQ(held.cursorRow, 3) << "the last line, though it has no CR LF, is followed by a new line";
  EXPECT_EQ(held.cursorColumn, 1);
  EXPECT_EQ(Settings.LastKey, 'q');
  EXPECT_FALSE(fs::exists("file0.cap"));
}

TEST_F(ShowAnsiFileTest, LastLineOnTheBottomRowScrollsThePictureUp) {
  for (const bool lineEndAfterLast : {false, true}) {
    SCOPED_TRACE(lineEndAfterLast ? "last line ends in CR LF" : "last line without CR LF");
    std::string art;
    for (int line = 1; line <= 25; ++line) {
      art += "L" + std::to_string(100 + line).substr(1);
      if (line < 25 || lineEndAfterLast) art += "\r\n";
    }
    fs::remove("file0.cap");
    Settings.CaptureNumber = 0;
    host.KeyAt(Now() + milliseconds(100), 's');
    Display(art, 0, 3);
    const std::string bytes = ReadWholeFile("file0.cap");
    ASSERT_EQ(bytes.size(), 4000u);
    EXPECT_EQ(CaptureRow(bytes, 1, 3), "L02");
    EXPECT_EQ(CaptureRow(bytes, 24, 3), "L25");
    EXPECT_EQ(CaptureRow(bytes, 25), std::string(80, ' '));
  }
}

TEST_F(ShowAnsiFileTest, ArrowKeyAtTheEndLeavesItsScanCodeForThePicker) {
  Settings.LastKey = 'z';
  host.ExtendedKeyAt(milliseconds(500), 72);
  Display("picture", 0, 3);
  EXPECT_EQ(Now(), milliseconds(500));
  EXPECT_EQ(Settings.LastKey, 0);
  ASSERT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKeyCode(), 72);
  EXPECT_FALSE(fs::exists("file0.cap"));
}

TEST_F(ShowAnsiFileTest, ClickEndsTheWaitOnlyWithMouseSupportOn) {
  // With support on: a snapshot during the drawing, then a click ends the
  // wait and takes none, although the last key read was "s".
  // An "s" typed with the click is left in the buffer for the picker.
  Settings.MouseEnabled = 1;
  host.KeyAt(milliseconds(15), 's');
  host.MouseAt(milliseconds(1000), 10, 10, true);
  host.KeyAt(milliseconds(1000), 's');
  host.MouseAt(milliseconds(1050), 10, 10, false);
  Display("ABCDEFGH", 10, 3);
  EXPECT_EQ(Now(), milliseconds(1000));
  EXPECT_EQ(Settings.CaptureNumber, 1);
  EXPECT_FALSE(fs::exists("file1.cap"));
  ASSERT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKeyCode(), 's');
  host.Advance(milliseconds(100));  // the button is up again

  // With support off, clicks are not seen and button flags left over from
  // an earlier dialog do not end the wait either.
  Settings.MouseEnabled = 0;
  Settings.MouseLeft = 1;
  const milliseconds start = Now();
  host.Click(10, 10);
  host.KeyAt(start + milliseconds(2000), 'x');
  Display("ABCDEFGH", 0, 3);
  EXPECT_EQ(Now() - start, milliseconds(2000));
  EXPECT_EQ(Settings.LastKey, 'x');
}

TEST_F(ShowAnsiFileTest, ButtonStillDownFromThePickCountsOnlyAfterItIsLetGo) {
  // The click that picked the file is still down when the short picture
  // ends; letting it go does not end the wait, the next click does.
  Settings.MouseEnabled = 1;
  host.MouseAt(milliseconds(0), 10, 10, true);
  host.MouseAt(milliseconds(300), 10, 10, false);
  host.MouseAt(milliseconds(2000), 10, 10, true);
  host.MouseAt(milliseconds(2050), 10, 10, false);
  Display("AB", 0, 3);
  EXPECT_EQ(Now(), milliseconds(2000));
}

TEST_F(ShowAnsiFileTest, ModeDecidesScreenAndSnapshotSizeAndEndsIn80x25) {
  struct Case {
    int mode;
    std::string art;
    std::size_t captureBytes;
    int columns, rows;
    int secondRowOffset;  // byte offset of the first character of the second line
  };
  const Case cases[] = {
      {3, "AB\r\nCDEFGH", 4000, 80, 25, 160},
      {259, "AB\r\nCDEFGH", 8000, 80, 50, 160},
      {0, "AB\r\nCDEFGH", 4000, 40, 25, 80},
      {1, "AB\r\nCDEFGH", 4000, 40, 25, 80},
      // An ESC[= in the file changes the screen but not the size of a snapshot.
      {259, "\x1b[=1hAB\r\nCDEFGH", 8000, 40, 25, 80},
      {1, "\x1b[=3hAB\r\nCDEFGH", 4000, 80, 25, 160},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + ", art " + c.art.substr(0, 5));
    fs::remove("file0.cap");
    fs::remove("file1.cap");
    Settings.CaptureNumber = 0;
    gKeySightings.clear();
    host.Advance(milliseconds(1000));
    // One snapshot while drawing, after the fourth character, and one of
    // the finished picture.
    host.KeyAt(Now() + milliseconds(15), 's');
    host.KeyAt(Now() + milliseconds(500), 's');
    Display(c.art, 10, c.mode);

    ASSERT_EQ(gKeySightings.size(), 2u);
    EXPECT_EQ(gKeySightings[1].screen.mode.columns, c.columns);
    EXPECT_EQ(gKeySightings[1].screen.mode.rows, c.rows);
    for (const char* name : {"file0.cap", "file1.cap"}) {
      const std::string bytes = ReadWholeFile(name);
      ASSERT_EQ(bytes.size(), c.captureBytes) << name;
      EXPECT_EQ(bytes.substr(0, 4), std::string("A\x07" "B\x07", 4)) << name;
      EXPECT_EQ(bytes.substr(c.secondRowOffset, 3), std::string("C\x07" "D", 3)) << name;
    }
    EXPECT_EQ(ReadWholeFile("file0.cap")[c.secondRowOffset + 4], ' ') << "taken while drawing";
    EXPECT_EQ(CurrentMode(), 3);
    EXPECT_EQ(ScreenRows(), 25);
    EXPECT_EQ(ScreenColumns(), 80);
  }
}

TEST_F(ShowAnsiFileTest, ManyDisplaysLeaveNoFileOpen) {
  const int before = OpenDescriptors();
  for (int i = 0; i < 60; ++i) {
    if (i % 3 == 0) {
      host.Key(kEsc);  // leaves at the first turn
    } else if (i % 3 == 1) {
      host.KeyAt(Now() + milliseconds(10), 'x');
    } else {
      host.KeyAt(Now() + milliseconds(10), kEsc);  // Esc at the end
    }
    Display("line one\r\nline two\r\n", 0, 3);
    host.Advance(milliseconds(1));
  }
  Settings.AnsiFile = "not-there.ans";
  ShowAnsiFile(0, 3);
  EXPECT_EQ(OpenDescriptors(), before);
}

// The pacing wait comes before every second printed character and keeps
// its schedule: with drawing that takes time (a slow terminal), 1000
// characters at 5 ms still take 2500 ms and not 2500 ms plus the drawing.
class PacingHost : public ScriptedHost {
 public:
  milliseconds presentCost{0};
  std::optional<milliseconds> lastCharacterSeen;

  void Present(const Frame& frame) override {
    ScriptedHost::Present(frame);
    if (!lastCharacterSeen && frame.screen.CharAt(40, 13) == 'E') lastCharacterSeen = Elapsed();
    Advance(presentCost);
  }
};

TEST(ShowAnsiFilePacing, ThousandCharactersAtFiveMillisecondsTakeTwoAndAHalfSeconds) {
  const fs::path file = fs::path(testing::TempDir()) / ("ansiscope_pacing_" + std::to_string(::getpid()) + ".ans");
  {
    std::ofstream out(file, std::ios::binary);
    out << std::string(999, 'x') << 'E';  // the E lands on column 40 of row 13
  }
  for (const int cost : {0, 3}) {
    SCOPED_TRACE("each frame takes " + std::to_string(cost) + " ms to draw");
    PacingHost pacing;
    pacing.presentCost = milliseconds(cost);
    InstallHost(&pacing);
    StartConsole();
    ResetProgramSettings();
    Settings.AnsiFile = file.string();
    pacing.KeyAt(milliseconds(4000), 'x');
    ShowAnsiFile(5, 3);
    InstallHost(nullptr);

    ASSERT_TRUE(pacing.lastCharacterSeen.has_value());
    // The last character is written right after the 500th wait; it shows at
    // the next frame, at most one frame period (and one drawing) later.
    EXPECT_GE(*pacing.lastCharacterSeen, milliseconds(2500));
    EXPECT_LE(*pacing.lastCharacterSeen, milliseconds(2500) + kFramePeriod + milliseconds(cost));
  }
  fs::remove(file);
}

// The speaker's record as "hz@ms" from `start`, 0 for the speaker off.
std::string TonesSince(const ScriptedHost& host, milliseconds start) {
  std::string heard;
  for (const ToneRecord& tone : host.tones) {
    if (tone.at < start) continue;
    if (!heard.empty()) heard += ' ';
    heard += std::to_string(tone.hz) + "@" + std::to_string((tone.at - start).count());
  }
  return heard;
}

// Two tunes with text between them, drawn at a delay of 0: the first
// sounds C, D and E (0 to 1497 ms), the second a G (1497 to 1996 ms).
TEST_F(ShowAnsiFileTest, EscDuringATuneStopsItAndLeavesOtherKeysWaitForItsEnd) {
  const std::string art = "AB\x1b[MF T120 L4 CDE\x0e" "CD\x1b[MF G\x0e" "EF";
  const std::string whole = "256@0 0@437 287@499 0@936 323@998 0@1435 384@1497 0@1934";
  struct Case {
    const char* what;
    std::vector<ScriptKey> keys;
    std::string heard;
    int returnsAt;
    std::uint8_t lastKey;
    const char* capture;  // the first 8 cells of row 1 of file0.cap, if one is written
  };
  const Case cases[] = {
      {"Esc stops the tune and the display", {{600, kEsc}}, "256@0 0@437 287@499 0@600", 600, kEsc, nullptr},
      {"Esc in a silence", {{450, kEsc}}, "256@0 0@437", 450, kEsc, nullptr},
      {"Esc in the second tune", {{1600, kEsc}}, "256@0 0@437 287@499 0@936 323@998 0@1435 384@1497 0@1600", 1600,
       kEsc, nullptr},
      {"another key waits and is ignored after it", {{100, 'x'}, {3000, 'q'}}, whole, 3000, 'q', nullptr},
      {"s waits and snapshots after the tune", {{100, 's'}, {3000, 'q'}}, whole, 3000, 'q', "AB      "},
      {"p waits and pauses after the tune", {{100, 'p'}, {2500, 'x'}, {4000, 'q'}},
       "256@0 0@437 287@499 0@936 323@998 0@1435 384@2500 0@2937", 4000, 'q', nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(fs::current_path())) fs::remove(entry.path());
    Settings.CaptureNumber = 0;
    host.Advance(milliseconds(5000));
    const milliseconds start = Now();
    for (const ScriptKey& key : c.keys) host.KeyAt(start + milliseconds(key.at), key.ascii, key.scan);

    Display(art, 0, 3);

    EXPECT_EQ(Now() - start, milliseconds(c.returnsAt));
    EXPECT_EQ(TonesSince(host, start), c.heard);
    EXPECT_EQ(Settings.LastKey, c.lastKey);
    if (c.capture != nullptr) {
      EXPECT_EQ(CaptureRow(ReadWholeFile("file0.cap"), 1, 8), c.capture);
    } else {
      EXPECT_FALSE(fs::exists("file0.cap"));
    }
    EXPECT_EQ(CurrentMode(), 3);
    EXPECT_FALSE(KeyWaiting());
  }
}

// Steps that leave the console as it was (a saved cursor, an unknown or
// empty sequence, an empty tune) take no time: the display sleeps only in
// its own pacing delay, and at a delay of 0 never before the picture is done.
class SleepWatchingHost : public ScriptedHost {
 public:
  int sleepsWhileDrawing = 0;
  std::optional<milliseconds> drawnBy;

  void WaitUntil(TimePoint deadline) override {
    if (deadline > Now()) {
      const bool drawn = Screen().CharAt(1, 1) == 'E' && Screen().CharAt(2, 1) == 'N' && Screen().CharAt(3, 1) == 'D';
      if (!drawn) {
        ++sleepsWhileDrawing;
      } else if (!drawnBy) {
        drawnBy = Elapsed();
      }
    }
    ScriptedHost::WaitUntil(deadline);
  }
};

TEST(ShowAnsiFileSteps, StepsThatChangeNothingTakeNoTime) {
  auto repeated = [](const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
  };
  const std::string mixed = "\x1b[s\x1b[=9h\x1b[MF\x0e\x1b[z\x1b[5x\x1b[123q";
  const struct {
    const char* what;
    std::string art;
  } cases[] = {
      {"1000 saved cursors", repeated("\x1b[s", 1000)},
      {"6000 mixed sequences that change nothing", repeated(mixed, 1000)},
      {"1000 cursor moves", repeated("\x1b[1;1H", 1000)},
  };
  const fs::path file = fs::path(testing::TempDir()) / ("ansiscope_no_change_" + std::to_string(::getpid()) + ".ans");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      std::ofstream out(file, std::ios::binary);
      out << c.art << "END";
    }
    SleepWatchingHost watching;
    InstallHost(&watching);
    StartConsole();
    ResetProgramSettings();
    Settings.AnsiFile = file.string();
    watching.KeyAt(milliseconds(1000), 'x');
    try {
      ShowAnsiFile(0, 3);
    } catch (const ScriptExhausted&) {
      ADD_FAILURE() << "the key came while the picture was still being drawn";
    }
    InstallHost(nullptr);

    EXPECT_EQ(watching.sleepsWhileDrawing, 0);
    ASSERT_TRUE(watching.drawnBy.has_value()) << "the picture was never held";
    EXPECT_LE(*watching.drawnBy, milliseconds(1));
    EXPECT_EQ(watching.Elapsed(), milliseconds(1000));
  }
  fs::remove(file);
}

// A file that cannot be used shows a message in a box and returns: the
// program goes on and the screen is left in the 80 x 25 mode.
TEST_F(ShowAnsiFileTest, FileThatCannotBeReadGivesAMessageAndReturns) {
  WriteFile("secret.ans", "hidden");
  fs::permissions("secret.ans", fs::perms::none);
  fs::create_directory("folder.ans");
  fs::create_symlink("/dev/null", "null.ans");
  // A pipe that holds a picture, its writer gone: it would read to its end.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ASSERT_EQ(::write(ends[1], "PIPED\r\n", 7), 7);
  ::close(ends[1]);
  const std::string pipePath = "/dev/fd/" + std::to_string(ends[0]);
  struct Case {
    const char* what;
    std::string path;
    std::string message;
    bool asOtherUser = false;
  };
  const Case cases[] = {
      {"gone since the scan", "gone.ans", "Cannot open gone.ans: No such file or directory"},
      {"control bytes in the name are shown as glyphs", "b\x07\x0a\x0d\x08.ans",
       "Cannot open b\x07\x0a\x0d\x08.ans: No such file or directory"},
      {"a UTF-8 name shows its CP437 glyphs, other bytes a replacement", "caf\xc3\xa9\xff\xe2\x82.ans",
       "Cannot open caf\x82\xa8\xa8\xa8.ans: No such file or directory"},
      {"no permission", "secret.ans", "Cannot open secret.ans: Permission denied", true},
      // The process's own memory opens, and reading its first page fails.
      {"a read error", "/proc/self/mem", "Cannot read mem: Input/output error"},
      {"a directory", "folder.ans", "Cannot open folder.ans: Is a directory"},
      {"a link to a device since the scan", "null.ans", "Cannot open null.ans: not a regular file"},
      {"a pipe with a picture in it", pipePath, "Cannot open " + std::to_string(ends[0]) + ": not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gMessages.clear();
    host.Advance(milliseconds(100));
    const milliseconds start = Now();
    const int bellsBefore = host.bells;
    Settings.AnsiFile = c.path;
    if (c.asOtherUser) {
      Unprivileged user;
      ShowAnsiFile(0, 259);
    } else {
      ShowAnsiFile(0, 259);
    }
    EXPECT_EQ(host.bells, bellsBefore);
    EXPECT_EQ(CurrentMode(), 3);
    ASSERT_FALSE(gMessages.empty());
    const MessageSighting& seen = gMessages.front();
    EXPECT_NE(seen.row.find(" " + c.message + " "), std::string::npos) << seen.row;
    EXPECT_EQ(seen.attribute, 0x4F) << "white on red";
    EXPECT_GE(gMessages.back().at - seen.at, milliseconds(1400)) << "shown for about 1.5 s";
    EXPECT_EQ(Now() - start, milliseconds(1500));
    for (int row = 1; row <= ScreenRows(); ++row) {
      EXPECT_EQ(ScreenRowText(row), std::string(80, ' ')) << "the box is gone afterwards, row " << row;
    }
  }
  ::close(ends[0]);
}

TEST_F(ShowAnsiFileTest, FailedSnapshotShowsAMessageAndTheDisplayGoesOn) {
  WriteFile("art.ans", "ABCDEFGH");
  Settings.AnsiFile = "art.ans";
  fs::permissions(dir_, fs::perms(0555));
  host.KeyAt(milliseconds(15), 's');
  host.KeyAt(milliseconds(5000), 'x');
  {
    Unprivileged user;
    ShowAnsiFile(10, 3);
  }
  fs::permissions(dir_, fs::perms(0755));

  ASSERT_FALSE(gMessages.empty());
  EXPECT_NE(gMessages.front().row.find("Cannot write file0.cap: Permission denied"), std::string::npos);
  EXPECT_EQ(Now(), milliseconds(5000));
  ASSERT_FALSE(gKeySightings.empty());
  const ScreenModel& held = gKeySightings.back().screen;
  std::string firstRow;
  for (int column = 1; column <= 8; ++column) firstRow.push_back(static_cast<char>(held.CharAt(column, 1)));
  EXPECT_EQ(firstRow, "ABCDEFGH") << "the drawing went on after the message";
  for (int row = 2; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(held.CharAt(column, row), ' ') << "the message box was taken away, row " << row;
      ASSERT_EQ(held.AttrAt(column, row), 7) << "row " << row;
    }
  }
  EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"art.ans"}) << "no partial or temporary file";
  EXPECT_EQ(Settings.CaptureNumber, 1);
}

// Lines "R00001" to "R<count>", each with its line end: the picture is one
// row higher than its lines, the last row blank.
std::string NumberedLines(int count) {
  std::string art;
  for (int line = 1; line <= count; ++line) art += "R" + std::to_string(100000 + line).substr(1) + "\r\n";
  return art;
}

// The view as "first row|last row", six characters of each.
std::string ViewOf(const ScreenModel& screen) {
  auto label = [&screen](int row) {
    std::string text;
    for (int column = 1; column <= 6; ++column) text.push_back(static_cast<char>(screen.CharAt(column, row)));
    return text;
  };
  return label(1) + "|" + label(screen.mode.rows);
}

// One input of the end's script: a key, or a turn of the wheel, or a click.
struct EndInput {
  std::uint8_t ascii = 0;
  std::uint8_t scan = 0;
  int notches = 0;
  bool click = false;
};
EndInput Extended(std::uint8_t scan) { return {0, scan}; }
EndInput Plain(std::uint8_t ascii) { return {ascii, 0}; }
EndInput Wheel(int notches) { return {0, 0, notches}; }
EndInput Click() { return {0, 0, 0, true}; }
const EndInput kUp = Extended(72), kDown = Extended(80), kPageUp = Extended(73), kPageDown = Extended(81),
               kHome = Extended(71), kEnd = Extended(79), kF1 = Extended(59);

// The end of a picture: the inputs come 100 ms apart from 1000 ms on, the
// last of them ends the wait, and the screen as each key arrives shows
// what the keys before it did.
TEST_F(ShowAnsiFileTest, EndOfAPictureScrollsBackOnlyWhenItsRowsLeftTheTop) {
  struct Case {
    std::string what;
    int mode;
    int lines;
    bool mouse;
    std::vector<EndInput> inputs;
    std::vector<std::string> seen;  // ViewOf the screen as each key arrived
    std::uint8_t lastKey;
    std::uint8_t scanLeft = 0;  // the code left in the buffer, 0 for none
    const char* capturedView = nullptr;  // ViewOf file0.cap, when one is written
  };
  const std::string final100 = "R00077|      ";
  std::vector<Case> cases = {
      {"Home shows rows 1-25, PgDn 26-50, End the final screen, Up and Down one row", 3, 100, false,
       {kHome, kPageDown, kPageDown, kEnd, kUp, kDown, Plain('x')},
       {final100, "R00001|R00025", "R00026|R00050", "R00051|R00075", final100, "R00076|R00100", final100},
       'x'},
      {"the view stops at the top and at the final screen", 3, 100, false,
       {kHome, kUp, kPageUp, kEnd, kDown, kPageDown, Plain('x')},
       {final100, "R00001|R00025", "R00001|R00025", "R00001|R00025", final100, final100, final100},
       'x'},
      {"s saves the view that is shown", 3, 100, false, {kHome, kDown, Plain('s')},
       {final100, "R00001|R00025", "R00002|R00026"}, 's', 0, "R00002|R00026"},
      {"another extended key ends the wait on its 0 and leaves its scan code", 3, 100, false, {kHome, kF1},
       {final100, "R00001|R00025"}, 0, 59},
      {"Esc ends the wait", 3, 100, false, {kPageUp, Plain(kEsc)}, {final100, "R00052|R00076"}, kEsc},
      {"the wheel moves three rows a notch", 3, 100, true, {Wheel(-1), kUp, Wheel(1), Plain('x')},
       {"R00074|R00098", "R00076|R00100"}, 'x'},
      {"a click ends the wait and takes no snapshot", 3, 100, true, {kHome, Click()},
       {final100}, 71},
      {"80 x 50: a page is 50 rows", 259, 100, false, {kHome, kPageDown, kEnd, Plain('x')},
       {"R00052|      ", "R00001|R00050", "R00051|R00100", "R00052|      "}, 'x'},
      {"40 columns scroll as 80 do", 1, 100, false, {kHome, kPageDown, kEnd, Plain('x')},
       {final100, "R00001|R00025", "R00026|R00050", final100}, 'x'},
      {"a 25-row picture whose last line end scrolled its top row away", 3, 25, false, {kHome, kEnd, Plain('x')},
       {"R00002|      ", "R00001|R00025", "R00002|      "}, 'x'},
      {"only the last 10 000 rows that left are kept", 3, 10100, false, {kHome, kPageDown, kEnd, Plain('x')},
       {"R10077|      ", "R00077|R00101", "R00102|R00126", "R10077|      "}, 'x'},
  };
  // A picture that never scrolled ends as it always did: every one of the
  // keys ends the wait, its scan code left for the list.
  for (const EndInput& key : {kUp, kDown, kPageUp, kPageDown, kHome, kEnd}) {
    cases.push_back({"a picture that never scrolled: the extended key " + std::to_string(key.scan) + " ends the wait",
                     3, 20, false, {key}, {"R00001|      "}, 0, key.scan});
  }
  cases.push_back({"a picture that never scrolled: a wheel notch does nothing", 3, 20, true, {Wheel(-1), Plain('x')},
                   {"R00001|      "}, 'x'});
  // Only the real extended keys move the view: the letters whose codes are
  // their scan codes end the wait.
  for (const char letter : std::string("HPIQGO")) {
    cases.push_back({std::string("a scrolled picture: the letter ") + letter + " ends the wait", 3, 100, false,
                     {Plain(static_cast<std::uint8_t>(letter))}, {final100},
                     static_cast<std::uint8_t>(letter)});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(fs::current_path())) fs::remove(entry.path());
    Settings.CaptureNumber = 0;
    Settings.MouseEnabled = c.mouse ? 1 : 0;
    gKeySightings.clear();
    host.Advance(milliseconds(5000));
    const milliseconds start = Now();
    milliseconds at = start + milliseconds(1000);
    for (const EndInput& input : c.inputs) {
      if (input.notches != 0) {
        host.WheelAt(at, input.notches);
      } else if (input.click) {
        host.MouseAt(at, 10, 10, true);
        host.MouseAt(at + milliseconds(50), 10, 10, false);
      } else {
        host.KeyAt(at, input.ascii, input.scan);
      }
      at += milliseconds(100);
    }

    Display(NumberedLines(c.lines), 0, c.mode);

    EXPECT_EQ(Now() - start, milliseconds(1000 + 100 * (static_cast<int>(c.inputs.size()) - 1)));
    std::vector<std::string> seen;
    for (const KeySighting& sighting : gKeySightings) seen.push_back(ViewOf(sighting.screen));
    EXPECT_EQ(seen, c.seen);
    if (!gKeySightings.empty()) {
      EXPECT_EQ(gKeySightings.back().screen.mode.columns, TextModeFor(c.mode).columns);
    }
    EXPECT_EQ(Settings.LastKey, c.lastKey);
    if (c.scanLeft != 0) {
      ASSERT_TRUE(KeyWaiting());
      EXPECT_EQ(ReadKeyCode(), c.scanLeft);
    }
    if (c.capturedView != nullptr) {
      const std::string bytes = ReadWholeFile("file0.cap");
      ASSERT_EQ(bytes.size(), 4000u);
      EXPECT_EQ(CaptureRow(bytes, 1, 6) + "|" + CaptureRow(bytes, 25, 6), c.capturedView);
    } else {
      EXPECT_FALSE(fs::exists("file0.cap"));
    }
    EXPECT_FALSE(KeyWaiting());
    EXPECT_EQ(CurrentMode(), 3);
    host.Advance(milliseconds(100));  // a click's button is up again
  }
}

// Notches turned before the end (while the picture was drawn, or left
// over from the list) do not move the view it starts on.
TEST_F(ShowAnsiFileTest, WheelTurnedBeforeTheEndDoesNotMoveTheView) {
  Settings.MouseEnabled = 1;
  host.WheelAt(milliseconds(0), -2);
  host.KeyAt(milliseconds(1000), 'x');
  Display(NumberedLines(100), 0, 3);
  ASSERT_EQ(gKeySightings.size(), 1u);
  EXPECT_EQ(ViewOf(gKeySightings[0].screen), "R00077|      ");
}

// A scrolled picture held at its end costs nothing while no key comes:
// the move to the top is shown once, and nothing is drawn for the minute
// after it.
TEST_F(ShowAnsiFileTest, HeldScrolledPictureDrawsNothingWhileNoKeyComes) {
  Settings.MouseEnabled = 1;
  host.ExtendedKeyAt(milliseconds(1000), 71);
  host.KeyAt(milliseconds(61000), 'x');
  Display(NumberedLines(1000), 0, 3);
  ASSERT_EQ(gKeySightings.size(), 2u);
  EXPECT_EQ(ViewOf(gKeySightings[1].screen), "R00001|R00025");
  EXPECT_GE(gKeySightings[1].lastFrameAt, milliseconds(1000));
  EXPECT_LE(gKeySightings[1].lastFrameAt, milliseconds(1000) + 2 * kFramePeriod);
}

}  // namespace
