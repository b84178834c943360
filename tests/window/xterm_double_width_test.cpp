// The program in a real xterm on a virtual X server: a 40-column picture
// is drawn on double-width rows, each cell a box twice the font's width
// holding one glyph. The screenshot is read back from the server and
// compared by cell boxes (runs of one colour, where a glyph's ink
// reaches), never against a glyph's pixels.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// After GoogleTest: X11's macros (None, Bool) would break its headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  std::size_t at = 0;
  while (at <= dirs.size()) {
    std::size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = dirs.substr(at, end - at);
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    at = end + 1;
  }
  return false;
}

// A window of the screen, its pixels as the server gives them.
struct Shot {
  int width = 0, height = 0;
  std::vector<unsigned long> pixels;
  unsigned long At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

// The top-level window of class XTerm, once it is mapped.
std::optional<::Window> FindXterm(Display* display) {
  ::Window root = DefaultRootWindow(display), parent, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) return std::nullopt;
  std::optional<::Window> found;
  for (unsigned i = 0; i < count && !found; ++i) {
    XClassHint hint{};
    XWindowAttributes attributes{};
    if (XGetClassHint(display, children[i], &hint)) {
      if (hint.res_class && std::string(hint.res_class) == "XTerm" &&
          XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable) {
        found = children[i];
      }
      XFree(hint.res_name);
      XFree(hint.res_class);
    }
  }
  if (children) XFree(children);
  return found;
}

bool Grab(Display* display, ::Window window, Shot& shot) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes)) return false;
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (!image) return false;
  shot.width = attributes.width;
  shot.height = attributes.height;
  shot.pixels.resize(static_cast<std::size_t>(shot.width) * shot.height);
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) shot.pixels[static_cast<std::size_t>(y) * shot.width + x] = XGetPixel(image, x, y);
  }
  XDestroyImage(image);
  return true;
}

// Whether the box is all one colour.
bool Uniform(const Shot& shot, int left, int top, int width, int height) {
  const unsigned long colour = shot.At(left, top);
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) {
      if (shot.At(x, y) != colour) return false;
    }
  }
  return true;
}

// The picture: 40 full blocks across row 1, red and green by turns, each
// on its own colour, so that the cell is one box however the terminal's
// font draws the block; an "H" in white on blue, then three blue blanks,
// on row 2.
std::string Picture() {
  std::string bytes = "\x1b[=1h";
  for (int column = 0; column < 40; ++column) bytes += column % 2 ? "\x1b[32;42m\xdb" : "\x1b[31;41m\xdb";
  bytes += "\x1b[1;37;44mH   \x1b[0m";
  return bytes;
}

TEST(XtermDoubleWidth, FortyColumnCellsAreTwiceTheFontsWidthWithOneGlyphEach) {
  const char* displayName = std::getenv("DISPLAY");
  if (!displayName || !*displayName) GTEST_SKIP() << "no X display: run these tests under xvfb-run (make test does)";
  if (!OnPath("xterm")) GTEST_SKIP() << "xterm is not installed (debian-packages-tests.txt lists it): skipped";
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr) << "cannot open the display " << displayName;
  XSetErrorHandler(IgnoreXErrors);
  ASSERT_FALSE(FindXterm(display)) << "another xterm is on this display already";

  const fs::path dir = fs::temp_directory_path() / ("ansiscope-xterm-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path file = dir / "forty.ans";
  std::ofstream(file, std::ios::binary) << Picture();
  const std::string program = std::string(ANSISCOPE_BINARY_DIR) + "/ansiscope";

  const pid_t xterm = fork();
  if (xterm == 0) {
    // The terminal's own word decides, as for a user at an xterm.
    for (const char* name : {"TMUX", "STY", "VTE_VERSION", "KONSOLE_VERSION", "ANSISCOPE_DOUBLE_WIDTH", "XTERM_VERSION"}) {
      unsetenv(name);
    }
    setenv("HOME", dir.c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    // The fixed 8x13 font of xfonts-base in its Unicode encoding, no
    // inner border, UTF-8 whatever the locale, no blinking cursor.
    execlp("xterm", "xterm", "-fn", "-misc-fixed-medium-r-normal--13-120-75-75-c-80-iso10646-1", "-b", "0", "-u8",
           "-geometry", "80x25+0+0", "-xrm", "XTerm*cursorBlink: false", "-e", program.c_str(), file.c_str(),
           static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(xterm, 0);

  // Read back until the picture stands: its first row red and green by
  // turns, its second row's blanks blue, and the window as it was at the
  // read before. A picture that never comes ends the test by name.
  Shot shot, before;
  int cellWidth = 0, cellHeight = 0;
  bool shown = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!shown && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    XSync(display, False);
    const std::optional<::Window> window = FindXterm(display);
    before = std::move(shot);
    if (!window || !Grab(display, *window, shot)) continue;
    cellWidth = shot.width / 80;
    cellHeight = shot.height / 25;
    if (cellWidth == 0 || cellHeight == 0) continue;
    shown = shot.At(cellWidth / 2, cellHeight / 2) != shot.At(2 * cellWidth + cellWidth / 2, cellHeight / 2) &&
            shot.At(0, 0) == shot.At(4 * cellWidth, 0) && shot.At(0, 0) != shot.At(0, 3 * cellHeight) &&
            shot.At(3 * cellWidth, cellHeight + 1) != shot.At(0, 3 * cellHeight) && shot.pixels == before.pixels;
  }
  kill(xterm, SIGTERM);
  int status = 0;
  waitpid(xterm, &status, 0);
  XCloseDisplay(display);
  fs::remove_all(dir);
  ASSERT_TRUE(shown) << "the xterm never showed the 40-column picture";

  // The terminal cell is the font's: 8 x 13, the window 80 x 25 of them.
  EXPECT_EQ(cellWidth, 8) << "not the 8x13 font of xfonts-base";
  EXPECT_EQ(cellHeight, 13) << "not the 8x13 font of xfonts-base";
  EXPECT_EQ(shot.width, 80 * cellWidth);
  // Each of the 40 cells of row 1 is one box of one colour, twice the
  // font's width, and the next one's colour differs.
  const int box = 2 * cellWidth;
  for (int cell = 0; cell < 40; ++cell) {
    EXPECT_TRUE(Uniform(shot, cell * box, 0, box, cellHeight)) << "cell " << cell + 1 << " of row 1 is not one box";
    if (cell + 1 < 40) {
      EXPECT_NE(shot.At(cell * box, 0), shot.At((cell + 1) * box, 0)) << "cells " << cell + 1 << " and " << cell + 2;
    }
  }
  // The letter is one glyph across its whole cell: its ink reaches into
  // the cell's second half, where a letter-spaced drawing leaves a blank.
  const unsigned long blue = shot.At(box + 1, cellHeight + 1);
  EXPECT_TRUE(Uniform(shot, box, cellHeight, 3 * box, cellHeight)) << "the blank cells of row 2 are not one blue box";
  int inkLeft = box, inkRight = -1;
  for (int y = cellHeight; y < 2 * cellHeight; ++y) {
    for (int x = 0; x < box; ++x) {
      if (shot.At(x, y) == blue) continue;
      inkLeft = std::min(inkLeft, x);
      inkRight = std::max(inkRight, x);
    }
  }
  ASSERT_GE(inkRight, 0) << "no glyph in the first cell of row 2";
  EXPECT_LT(inkLeft, cellWidth) << "the glyph does not start in the cell's first half";
  EXPECT_GE(inkRight, cellWidth) << "the glyph ends within the font's width: the row is letter-spaced";
}

}  // namespace
