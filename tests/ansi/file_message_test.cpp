#include "ansi/file_message.h"

#include <cerrno>
#include <string>
#include <vector>

#include "platform/machine/console.h"
#include "platform/machine/open_for_reading.h"
#include "platform/machine/pump.h"
#include "support/scripted_console.h"

namespace {

// The screen's rows as the first timer tick of the message saw them.
std::vector<std::string> gRowsShown;
InterruptHandler gBiosTimer = nullptr;
void WatchTick() {
  if (gRowsShown.empty()) {
    for (int row = 1; row <= ScreenRows(); ++row) gRowsShown.push_back(ScreenRowText(row));
  }
  gBiosTimer();
}

// The three rows of a box around `text`, as wide as the text and its
// padding, placed in a screen row of `columns` cells.
std::vector<std::string> Box(const std::string& text, int columns) {
  const int width = static_cast<int>(text.size()) + 4;
  const std::string margin(static_cast<std::size_t>((columns - width) / 2), ' ');
  const std::string after(static_cast<std::size_t>(columns - width) - margin.size(), ' ');
  const std::string line(static_cast<std::size_t>(width - 2), '\xCD');
  return {margin + "\xC9" + line + "\xBB" + after, margin + "\xBA " + text + " \xBA" + after,
          margin + "\xC8" + line + "\xBC" + after};
}

class FileMessageTest : public ScriptedConsoleTest {
 protected:
  void SetUp() override {
    ScriptedConsoleTest::SetUp();
    gRowsShown.clear();
    gBiosTimer = GetTimerVector();
    SetTimerVector(WatchTick);
  }
  void TearDown() override {
    SetTimerVector(gBiosTimer);
    ScriptedConsoleTest::TearDown();
  }

  // The box rows the message showed, from the middle of the screen.
  std::vector<std::string> BoxShown() const {
    const std::size_t top = static_cast<std::size_t>(ScreenRows() / 2 - 2);
    if (gRowsShown.size() < top + 3) return {};
    return {gRowsShown.begin() + static_cast<long>(top), gRowsShown.begin() + static_cast<long>(top) + 3};
  }
};

TEST_F(FileMessageTest, BoxFitsItsTextUpToTheScreenWidth) {
  const std::string longName = std::string(60, 'a') + "-middle-" + std::string(40, 'z') + ".ans";
  struct Case {
    const char* what;
    int mode;
    std::string action;  // empty: the text is shown as it is
    std::string text;    // the text, or the path for a file error
    int error;
    std::string shown;
    std::string reason = {};  // in words, in the place of `error`
  };
  const Case cases[] = {
      {"a short message", 3, "", "Disk full", 0, "Disk full"},
      {"a file error", 3, "Cannot open", "dir/a.ans", ENOENT, "Cannot open a.ans: No such file or directory"},
      {"something that is not a file", 3, "Cannot open", "pipe.ans", kNotRegularFile,
       "Cannot open pipe.ans: not a regular file"},
      {"a text just as wide as the box can be", 3, "", std::string(76, 'x'), 0, std::string(76, 'x')},
      {"a text one wider ends in dots", 3, "", std::string(77, 'x'), 0, std::string(73, 'x') + "..."},
      // A long name gives up its middle so that the reason stays whole.
      {"a long name", 3, "Cannot open", longName, ENOENT,
       "Cannot open " + std::string(17, 'a') + "..." + std::string(13, 'z') + ".ans: No such file or directory"},
      {"a name on 40 columns", 1, "Cannot open", "welcome.ans", EACCES, "Cannot open w...s: Permission denied"},
      // A reason that cannot stay whole beside the name's mark is cut at its
      // end, and the name keeps up to twelve cells.
      {"a long reason on 40 columns", 1, "Cannot write", "file0.cap", ENOENT, "Cannot write file0.cap: No such f..."},
      {"a long text on 40 columns", 1, "", std::string(50, 'y'), 0, std::string(33, 'y') + "..."},
      // A library's reason, too long for any name beside it.
      {"a long reason in words", 3, "Cannot play", "music/a-very-long-module-name.mod", 0, "Cannot play a-ver....mod: libopenmpt.so.0: cannot open shared object file...",
       "libopenmpt.so.0: cannot open shared object file: No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetTextMode(c.mode);
    gRowsShown.clear();
    if (c.action.empty()) {
      ShowFileMessage(c.text);
    } else if (!c.reason.empty()) {
      ShowFileError(c.action, c.text, c.reason);
    } else {
      ShowFileError(c.action, c.text, c.error);
    }
    EXPECT_EQ(BoxShown(), Box(c.shown, ScreenColumns())) << "the box shows\n"
                                                       << (BoxShown().size() == 3 ? BoxShown()[1] : "nothing");
  }
}

}  // namespace
