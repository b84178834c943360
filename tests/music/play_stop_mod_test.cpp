/*
 * Drives the play/stop music dialog from scripted keys and mouse events and checks what it leaves
 * behind: whether a module is loaded, with which device, rate and loop, and what the screen
 * showed. A test puts modules into the scratch directory, queues input on the scripted host, hooks
 * the timer with WatchScreen and then runs the dialog. Windows and messages may be gone when the
 * dialog returns, so the hook stores the screen's rows at each timer tick in a shared list that
 * Seen searches afterwards. Tests that loop over a table call Fresh first, so that a case starts
 * with a new host and no module.
 */
#include "music/play_stop_mod.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "ansi/file_test_support.h"
#include "mouse/mouse.h"
#include "music/music_dialog_support.h"
#include "platform/audio/audio.h"
#include "platform/audio/sound_capture.h"
#include "platform/machine/mouse_driver.h"
#include "platform/machine/pump.h"
#include "screens/draw_screen.h"
#include "state/program_settings.h"
#include "support/library_refused.h"

namespace {

namespace fs = std::filesystem;
constexpr std::uint8_t kEsc = 27;

class PlayStopModTest : public MusicDialogTest {
 protected:
  // Runs the dialog with the mask "*.mod".
  void Run(std::uint16_t volume = 255) { PlayStopMod(volume, "*.mod"); }
  // Gives the next table row a new host and console. It calls the console's SetUp and not the
  // music fixture's, so the scratch directory and the files written by earlier rows stay.
  void Fresh() {
    StopModule();
    host = ScriptedHost();
    ScriptedConsoleTest::SetUp();
  }
};

// The rows that a timer tick saw, to catch what a dialog showed for a while.
std::vector<std::string> gSeenRows;
// The handler that was installed before WatchTick, which passes each tick on to it.
InterruptHandler gBiosTimer = nullptr;
// Name of a file to delete as soon as row 2 shows it; empty for none. Later ticks may still see
// the name, which does no harm, since fs::remove on a missing file is no error.
std::string gVanishing;
void WatchTick() {
  // Each tick appends one block of rows, top row first. The device menu test counts on this order
  // to turn an index back into a screen row.
  for (int row = 1; row <= ScreenRows(); ++row) gSeenRows.push_back(ScreenRowText(row));
  // A listed file goes away while the list shows.
  if (!gVanishing.empty() && ScreenRowText(2).find(gVanishing) != std::string::npos) fs::remove(gVanishing);
  gBiosTimer();
}
// Types `text` a key every 100 ms from `at`, so that the timer sees each
// step; gives the time after the last key.
int TypeSlowly(ScriptedHost& host, int at, const std::string& text) {
  // With `at` 150 and "xq" the keys come at 150 and 250 and the result is 350. An empty text gives
  // `at` back unchanged.
  for (char c : text) {
    host.TypeAt(Milliseconds(at), std::string(1, c));
    at += 100;
  }
  return at;
}

// Looks within single rows, over the ticks stored since WatchScreen, so a text broken across two
// rows is not found.
bool Seen(const std::string& text) {
  for (const std::string& row : gSeenRows) {
    if (row.find(text) != std::string::npos) return true;
  }
  return false;
}
// Call it once the host is set up and just before the dialog. The timer vector must not hold
// WatchTick already: gBiosTimer would then point at WatchTick, which would call itself without
// end. It also empties gVanishing, so a test sets that name afterwards.
void WatchScreen() {
  gSeenRows.clear();
  gVanishing.clear();
  gBiosTimer = GetTimerVector();
  SetTimerVector(WatchTick);
}

TEST_F(PlayStopModTest, TheButtonsKeysAndZonesChooseTheAction) {
  struct Case {
    const char* name;
    bool mouse;
    std::string keys;
    int clickColumn, clickRow;  // 0: no click
    bool stops;
    bool lists;  // the module list was opened (it is left with Esc)
  };
  const Case cases[] = {
      {"s stops the music", false, "s", 0, 0, true, false},
      {"S stops the music", false, "S", 0, 0, true, false},
      {"Esc leaves it playing", false, "\x1b", 0, 0, false, false},
      {"other keys wait, then Esc", false, "xq\r1 \x1b", 0, 0, false, false},
      {"other keys wait, then s", false, "xq\rs", 0, 0, true, false},
      {"p plays: the list opens first", false, "p\x1b", 0, 0, true, true},
      {"a click on Stop", true, "", 42, 10, true, false},
      {"a click on the top left corner of Stop", true, "", 37, 9, true, false},
      {"a click on Esc at column 58", true, "", 58, 11, false, false},
      {"a click on Play", true, "\x1b", 21, 10, true, true},
      {"a click beside the buttons waits, then Esc", true, "\x1b", 34, 10, false, false},
      {"a click below the buttons waits, then s", true, "s", 42, 12, true, false},
      {"a click on Stop with mouse support off does nothing", false, "\x1b", 42, 10, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    WriteModule("song.mod");
    std::uint16_t result = 99;
    // Music plays before the dialog opens, so that a module no longer loaded afterwards shows that
    // the dialog stopped it.
    LoadAndPlayModule("song.mod", kSoundBlasterDevice, 8000, 0, kLoopForever, result);
    ASSERT_EQ(result, kModulePlaying);
    SetMouseEnabled(c.mouse);
    int at = 150;
    // A click is pressed at 150 ms and released at 200, and the keys follow from 350. Without a
    // click they start at 150.
    if (c.clickColumn != 0) {
      host.MouseAt(Milliseconds(at), c.clickColumn, c.clickRow, true);
      host.MouseAt(Milliseconds(at + 50), c.clickColumn, c.clickRow, false);
      at += 200;
    }
    TypeSlowly(host, at, c.keys);
    WatchScreen();
    Run();
    // The two cases that play expect a stop as well, although Esc leaves the list: choosing Play
    // ends the old music before anything is picked.
    EXPECT_EQ(ModuleLoaded(), !c.stops);
    EXPECT_EQ(Seen("Pg."), c.lists) << "the module list";
    // (A click ends the dialog on the press; its release is left over.)
    if (!c.keys.empty()) {
      EXPECT_TRUE(host.ScriptDone());
    }
  }
}

TEST_F(PlayStopModTest, TheWholePlayRoadStartsThePickedModuleAsAsked) {
  struct Case {
    const char* name;
    std::string afterPick;  // device, rate lines, loop key
    int rate;
    int loop;
  };
  // The rate must lie from 1001 to 29999. 73536 is 65536 + 8000, so cut to 16 bits it would pass
  // as 8000; it has to be refused, and the $1F40 after it is 8000 in hexadecimal. The last literal
  // is split after \x1b because a hex escape takes in every hex digit that follows, here the a.
  const Case cases[] = {
      {"Enter at both prompts", "a\r\r", 14000, kLoopForever},
      {"1000 and 30000 are asked again", "a1000\r30000\r1001\rn", 1001, kPlayOnce},
      {"29999 is taken", "a29999\ry", 29999, kLoopForever},
      {"a letter after the number, or 70000, is asked again", "a14000a\r70000\r 8000\rY", 8000, kLoopForever},
      {"a number that wraps into range is asked again", "a73536\r$1F40\rN", 8000, kPlayOnce},
      {"other keys at the loop prompt ask again", "a\rxq1\x1bn", 14000, kPlayOnce},
      {"keys of unlisted devices are ignored", "bhAq\x1b" "a\r\r", 14000, kLoopForever},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    WriteModule("song.mod");
    SetMouseEnabled(false);
    // "p" opens the list and Enter picks its single file; the rest answers the device, rate and
    // loop prompts in turn.
    TypeSlowly(host, 150, "p\r" + c.afterPick);
    WatchScreen();
    Run(200);
    ASSERT_TRUE(ModuleLoaded());
    EXPECT_EQ(LoadedModuleStart().device, kPcSpeakerDevice);
    EXPECT_EQ(LoadedModuleStart().rate, c.rate);
    EXPECT_EQ(LoadedModuleStart().loop, c.loop);
    EXPECT_TRUE(host.ScriptDone());
    // A module that started shows no message; the window is whole again.
    EXPECT_EQ(ScreenText(16, 10, 30), std::string(21, ' '));
    EXPECT_TRUE(Seen("Sampling Rate[<CR>=14000=Norm]-=>"));
    EXPECT_TRUE(Seen("DO you want MOD to play forever[<CR>=Y/N]?-=>"));
    StopModule();
  }
}

TEST_F(PlayStopModTest, TheDeviceMenuListsWhatThisMachineHasAndThePromptsStandInRow15) {
  struct Case {
    const char* name;
    const char* driver;  // nullptr: no audio output at all
    std::vector<std::string> lines;
    std::string key;
    int device;
  };
  // In the dummy row "h" is typed although the menu does not list it: it must be passed over and
  // the "a" after it taken.
  const Case cases[] = {
      {"no audio output", nullptr, {"a.    PC Speaker", "p.    No sound"}, "a", kPcSpeakerDevice},
      {"SDL's dummy driver", "dummy", {"a.    PC Speaker", "p.    No sound"}, "ha", kPcSpeakerDevice},
      {"a real device", "disk", {"a.    PC Speaker", "h.    Sound Blaster   (220)", "p.    No sound"}, "h", kSoundBlasterDevice},
  };
  const std::string raw = (fs::temp_directory_path() / ("ansiscope_menu_" + std::to_string(::getpid()))).string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    WriteModule("song.mod");
    ScopedEnv file("SDL_DISKAUDIOFILE", raw);
    if (c.driver != nullptr) {
      // The variable is needed just while OpenAudio picks its driver, hence the narrow scope.
      ScopedEnv driver("SDL_AUDIODRIVER", c.driver);
      ASSERT_TRUE(OpenAudio());
    }
    // The wide gaps give the timer ticks at each stage, so that "12000" stands complete on the
    // screen before Enter comes at 6000 ms.
    host.TypeAt(Milliseconds(150), "p\r");
    host.TypeAt(Milliseconds(2000), c.key);
    host.TypeAt(Milliseconds(4000), "12000");
    host.TypeAt(Milliseconds(6000), "\r");
    host.TypeAt(Milliseconds(8000), "y");
    WatchScreen();
    Run();
    // What the screen showed before the rate prompt.
    std::size_t at = 0;
    // Steps through whole ticks of 25 rows, so `at` is the top row of a tick and at + i is screen
    // row i + 1. If no tick matches, `at` runs up to the size of the list and the assertion below
    // fails.
    for (; at + 25 <= gSeenRows.size(); at += 25) {
      if (gSeenRows[at].find("Select") != std::string::npos || gSeenRows[at].find("PC Speaker") != std::string::npos) break;
    }
    ASSERT_LT(at, gSeenRows.size()) << "the device menu never showed";
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(gSeenRows[at + i].substr(0, c.lines[i].size()), c.lines[i]);
    }
    EXPECT_EQ(gSeenRows[at + c.lines.size()], std::string(80, ' ')) << "an empty line before the prompt";
    EXPECT_TRUE(Seen("Select an output device : " + std::string(1, c.key.back()))) << "the letter is echoed";
    EXPECT_TRUE(Seen(std::string(9, ' ') + "Sampling Rate[<CR>=14000=Norm]-=>12000")) << "the rate prompt at column 10";
    EXPECT_TRUE(Seen(std::string(9, ' ') + "DO you want MOD to play forever[<CR>=Y/N]?-=>")) << "at column 10";
    ASSERT_TRUE(ModuleLoaded());
    EXPECT_EQ(LoadedModuleStart().device, c.device);
    StopModule();
    // The next case must find the output closed, or its own driver would not decide what the menu
    // lists.
    CloseAudio();
  }
  fs::remove(raw);
}

TEST_F(PlayStopModTest, NoSoundEndsTheProgramWithCodeOneAndTheMusicStopped) {
  WriteModule("song.mod");
  std::uint16_t result = 99;
  LoadAndPlayModule("song.mod", kSoundBlasterDevice, 8000, 0, kLoopForever, result);
  host.TypeAt(Milliseconds(150), "p\rp");
  // Stays -1 if the dialog returns without throwing, which fails the check for 1.
  int code = -1;
  try {
    Run();
  } catch (const ProgramExit& exit) {
    code = exit.code;
  }
  EXPECT_EQ(code, 1);
  EXPECT_FALSE(ModuleLoaded());
  EXPECT_EQ(ScreenText(1, 1, 26), "a.    PC Speaker          ");
  EXPECT_EQ(ScreenText(4, 1, 27), "Select an output device :  ") << "nothing echoed";
}

TEST_F(PlayStopModTest, MessagesBlinkInLightRedAtColumnTenOfRow16ForASecond) {
  WriteBytes("text.mod", std::vector<std::uint8_t>(3000, 'x'));
  WriteBytes("empty.mod", {});
  struct Case {
    const char* name;
    const char* file;
  };
  for (const Case c : {Case{"a text file", "text.mod"}, Case{"a 0-byte file", "empty.mod"}}) {
    SCOPED_TRACE(c.name);
    Fresh();
    // Each file alone in the list: the other is hidden for the case.
    host.TypeAt(Milliseconds(150), "p\r");
    host.TypeAt(Milliseconds(1000), "a\rn");
    const std::string other = std::string(c.file) == "text.mod" ? "empty.mod" : "text.mod";
    fs::rename(other, "." + other);
    WatchScreen();
    const Milliseconds before = host.Elapsed();
    Run();
    fs::rename("." + other, other);
    EXPECT_FALSE(ModuleLoaded());
    EXPECT_EQ(ScreenText(16, 10, 18), "Not a mod");
    // 0x8C is the blink bit 0x80 plus 0x0C, light red on black.
    for (int column = 10; column <= 18; ++column) EXPECT_EQ(AttributeAt(column, 16), 0x8C) << column;
    EXPECT_EQ(ScreenText(16, 1, 9), std::string(9, ' '));
    // The keys that lead to the message come at 1000 ms and the message stands for another 1000.
    EXPECT_GE(host.Elapsed() - before, Milliseconds(2000));
  }
}

TEST_F(PlayStopModTest, AModuleThatCannotBeOpenedAfterThePickShowsTheFileMessage) {
  WriteModule("gone.mod");
  WriteModule("locked.mod");
  ::chmod("locked.mod", 0);
  fs::create_directory("folder.mod");  // not listed: a directory is no file
  fs::permissions(".", fs::perms(0777));  // the list is read, and changed, as another user
  struct Case {
    const char* name;
    const char* keys;
    std::string message;
  };
  // The order matters: the first case deletes gone.mod for good, which leaves locked.mod as the
  // module for the second.
  const Case cases[] = {
      {"a module that vanished since the list", "\r", "Cannot open gone.mod: No such file or directory"},
      {"a module that cannot be read", "P\r", "Cannot open locked.mod: Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    host.TypeAt(Milliseconds(150), "p");
    TypeSlowly(host, 500, c.keys);
    TypeSlowly(host, 1000, "a\rn");
    WatchScreen();
    // Set after WatchScreen, which clears it.
    if (std::string(c.name).find("vanished") != std::string::npos) gVanishing = "gone.mod";
    {
      // Root may read a file whose mode is 0, so the locked module is refused only to an ordinary
      // user. The scope ends before the checks.
      Unprivileged user;
      Run();
    }
    EXPECT_TRUE(Seen(c.message)) << "the file lists' message";
    EXPECT_FALSE(Seen("Not a mod"));
    EXPECT_FALSE(ModuleLoaded());
    EXPECT_TRUE(host.ScriptDone());
  }
}

// Without libopenmpt a module is refused with the file message, which
// names the library and the file, and not taken for a file that is no
// module. The loader's reason is long: its end gives way.
TEST_F(PlayStopModTest, WithoutTheModuleLibraryAModuleIsRefusedNamingIt) {
  // The body reports through one line on stderr, which the pattern must match in full. An empty
  // message together with shown 1 means that StartModule put the text on the screen itself and
  // handed none back.
  ExpectWithoutLibraries(
      [this] {
        WriteModule("song.mod");
        WatchScreen();
        std::string message;
        StartModule("song.mod", kSoundBlasterDevice, 8000, 0, kLoopForever, message);
        std::fprintf(stderr, "loaded %d, message \"%s\", shown %d\n", ModuleLoaded(), message.c_str(),
                     Seen("Cannot play song.mod: libopenmpt.so.0: cannot open shared object file: No..."));
      },
      "^loaded 0, message \"\", shown 1\n$");
}

TEST_F(PlayStopModTest, PlayWithoutModulesStopsTheMusicAndSaysSo) {
  WriteBytes("song.txt", {1, 2, 3});
  // The playing module lies outside the scratch directory, so the mask finds nothing there while
  // music is still on.
  const std::string away = (fs::temp_directory_path() / ("ansiscope_away_" + std::to_string(::getpid()) + ".mod")).string();
  WriteBytes(away, BuildTinyModule({.rows = 64}));
  std::uint16_t result = 99;
  LoadAndPlayModule(away, kSoundBlasterDevice, 8000, 0, kLoopForever, result);
  ASSERT_TRUE(ModuleLoaded());
  host.TypeAt(Milliseconds(150), "P");
  WatchScreen();
  const Milliseconds before = host.Elapsed();
  Run();
  EXPECT_FALSE(ModuleLoaded());
  EXPECT_EQ(ScreenText(10, 28, 55), "     NO FILES FOUND!!       ");
  EXPECT_EQ(AttributeAt(30, 10), 0x0C);
  // The key comes at 150 ms, so the dialog must go on for at least 450 more with the message.
  EXPECT_GE(host.Elapsed() - before, Milliseconds(600));
  fs::remove(away);
}

TEST_F(PlayStopModTest, LeavingTheListPlaysNothingAndTheOldModuleStaysStopped) {
  WriteModule("one.mod");
  std::uint16_t result = 99;
  LoadAndPlayModule("one.mod", kSoundBlasterDevice, 8000, 0, kLoopForever, result);
  // Esc in the list does not bring back the module that "p" has stopped.
  host.TypeAt(Milliseconds(150), "p\x1b");
  Run();
  EXPECT_FALSE(ModuleLoaded());
  EXPECT_TRUE(host.ScriptDone());
}

TEST_F(PlayStopModTest, LongNamesAreListedAndOpenedByTheirRealPath) {
  WriteModule("a module with a long name.mod");
  host.TypeAt(Milliseconds(150), "p\ra\rn");
  WatchScreen();
  Run();
  EXPECT_TRUE(ModuleLoaded());
}

}  // namespace
