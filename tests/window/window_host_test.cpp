// The window host on a virtual X server: the program driven through SDL's
// own events as a user's keys arrive, its snapshot against the terminal
// host's, the window's pixels against the PNG export of the same screen,
// the mouse in the driver's space, idle frames, and no display at all.
#include "platform/window/window_host.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <atomic>

#include "driven_host.h"
#include "export/png_reader.h"
#include "export/png_writer.h"
#include "export/render_picture.h"
#include "platform/machine/console.h"
#include "platform/machine/signals.h"
#include "platform/terminal/terminal_host.h"
#include "shell/program.h"
#include "state/program_settings.h"
#include "support/library_refused.h"
#include "support/machine_reset.h"
#include "window_grab.h"

namespace {

namespace fs = std::filesystem;

bool HaveDisplay() {
  const char* display = std::getenv("DISPLAY");
  return display != nullptr && *display != '\0';
}

#define NEED_DISPLAY()                                                                          \
  if (!HaveDisplay()) GTEST_SKIP() << "no X display: run these tests under xvfb-run (make test does)"

std::unique_ptr<WindowHost> OpenWindow() {
  std::string error;
  std::unique_ptr<WindowHost> host = WindowHost::Open(error);
  EXPECT_NE(host, nullptr) << error;
  return host;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A directory of its own holding one sample, made current.
fs::path ArtDirectory(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("ansiscope-window-" + std::to_string(getpid()) + "-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(fs::path(ANSISCOPE_SOURCE_DIR) / "samples" / "welcome.ans", dir / "welcome.ans");
  fs::current_path(dir);
  return dir;
}

// Runs the whole program on `host` until it ends; its exit code.
int RunProgram(Host& host) {
  ResetMachine(&host);
  int code = -1;
  try {
    StartUp();
    MainLoop();
    ShutDown(0);
  } catch (const ProgramExit& exit) {
    code = exit.code;
  }
  ResetMachine(nullptr);
  return code;
}

void PushKey(SDL_Keycode key, const char* text = nullptr) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.sym = key;
  event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  SDL_PushEvent(&event);
  if (text != nullptr) {
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    std::strncpy(typed.text.text, text, sizeof typed.text.text - 1);
    SDL_PushEvent(&typed);
  }
}

void PushQuit() {
  SDL_Event event{};
  event.type = SDL_QUIT;
  SDL_PushEvent(&event);
}

// The terminal host on a pseudo-terminal of 80 x 25 whose other end the
// test holds: keys are written to it, and what the program draws is read
// away so that its writes never fill the terminal.
struct TerminalPair {
  int master = -1, slave = -1;
  TerminalPair() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master);
    unlockpt(master);
    slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    ioctl(master, TIOCSWINSZ, &size);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  }
  ~TerminalPair() {
    close(master);
    close(slave);
  }
  void Type(const std::string& bytes) const { ASSERT_EQ(write(master, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  void Drain() const {
    char buffer[65536];
    while (read(master, buffer, sizeof buffer) > 0) {
    }
  }
};

TEST(WindowHostFlow, KeysThroughSdlEventsPlayASampleAndItsSnapshotIsTheTerminalHosts) {
  NEED_DISPLAY();
  const fs::path windowDir = ArtDirectory("flow-window");
  int windowExit = -1;
  {
    std::unique_ptr<WindowHost> window = OpenWindow();
    ASSERT_NE(window, nullptr);
    DrivenHost driven(*window, {
        {"Change Directory", false, [] { PushKey(SDLK_F3); }},
        {"welcome.ans", false, [] { PushKey(SDLK_RETURN); }},
        {"press any key", true, [] { PushKey(SDLK_s, "s"); }},
        // The list again, once the snapshot is written.
        {"Select a File", false, [] { PushQuit(); }, {}, [&] { return fs::exists(windowDir / "file0.cap"); }},
    });
    windowExit = RunProgram(driven);
    EXPECT_TRUE(driven.Done());
    EXPECT_GT(window->PresentCount(), 0);
  }
  EXPECT_EQ(windowExit, 128 + SIGTERM) << "closing the window ends the program as SIGTERM does";
  const std::string windowCapture = ReadFile(windowDir / "file0.cap");

  const fs::path terminalDir = ArtDirectory("flow-terminal");
  int terminalExit = -1;
  {
    TerminalPair pair;
    std::string error;
    std::unique_ptr<TerminalHost> terminal = TerminalHost::OpenOn(pair.slave, pair.slave, error);
    ASSERT_NE(terminal, nullptr) << error;
    DrivenHost driven(*terminal, {
        {"Change Directory", false, [&] { pair.Type("\x1bOR"); }},
        {"welcome.ans", false, [&] { pair.Type("\r"); }},
        {"press any key", true, [&] { pair.Type("s"); }},
        {"Select a File", false, [] { kill(getpid(), SIGTERM); }, {},
         [&] { return fs::exists(terminalDir / "file0.cap"); }},
    });
    driven.drain = [&] { pair.Drain(); };
    terminalExit = RunProgram(driven);
    EXPECT_TRUE(driven.Done());
  }
  EXPECT_EQ(terminalExit, 128 + SIGTERM);
  const std::string terminalCapture = ReadFile(terminalDir / "file0.cap");
  ASSERT_EQ(windowCapture.size(), 4000u);
  EXPECT_EQ(windowCapture, terminalCapture);
  // A capture holds character then attribute a cell: its characters are
  // the finished picture's.
  std::string characters;
  for (std::size_t i = 0; i < windowCapture.size(); i += 2) characters += windowCapture[i];
  EXPECT_NE(characters.find("press any key"), std::string::npos);
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(windowDir);
  fs::remove_all(terminalDir);
}

// The end of a tall picture in the window: Home and PgDn reach the window's
// keys as the extended keys they are, and "s" takes the view they moved to.
TEST(WindowHostFlow, TheEndOfATallPictureScrollsBackWithTheWindowsKeys) {
  NEED_DISPLAY();
  const fs::path dir = fs::temp_directory_path() / ("ansiscope-window-" + std::to_string(getpid()) + "-tall");
  fs::remove_all(dir);
  fs::create_directories(dir);
  {
    std::ofstream art(dir / "tall60.ans", std::ios::binary);
    for (int line = 1; line <= 60; ++line) art << "tall line " << (line < 10 ? "0" : "") << line << "\r\n";
  }
  fs::current_path(dir);
  {
    std::unique_ptr<WindowHost> window = OpenWindow();
    ASSERT_NE(window, nullptr);
    DrivenHost driven(*window, {
        {"Change Directory", false, [] { PushKey(SDLK_F3); }},
        {"tall60.ans", false, [] { PushKey(SDLK_RETURN); }},
        {"tall line 60", true, [] { PushKey(SDLK_HOME); }},
        {"tall line 01", false, [] { PushKey(SDLK_PAGEDOWN); }},
        {"tall line 50", false, [] { PushKey(SDLK_s, "s"); }},
        {"Select a File", false, [] { PushQuit(); }, {}, [&] { return fs::exists(dir / "file0.cap"); }},
    });
    RunProgram(driven);
    EXPECT_TRUE(driven.Done());
  }
  const std::string capture = ReadFile(dir / "file0.cap");
  ASSERT_EQ(capture.size(), 4000u);
  auto rowText = [&capture](int row) {
    std::string text;
    for (int column = 0; column < 12; ++column) text += capture[2 * ((row - 1) * 80 + column)];
    return text;
  };
  EXPECT_EQ(rowText(1), "tall line 26");
  EXPECT_EQ(rowText(25), "tall line 50");
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(dir);
}

TEST(WindowHostChild, AProgramRunsInTheWindowReadsWhatIsTypedAndTheListComesBack) {
  NEED_DISPLAY();
  const fs::path dir = ArtDirectory("child");
  {
    std::ofstream script(dir / "talk.exe");
    script << "#!/bin/sh\necho \"child says hello\"\nprintf \"your name? \"\nread -r line\n"
              "echo \"child read [$line]\"\necho \"$line\" > read.txt\n";
  }
  fs::permissions(dir / "talk.exe", fs::perms::owner_all);
  int exitCode = -1;
  std::string seen;
  {
    std::unique_ptr<WindowHost> window = OpenWindow();
    ASSERT_NE(window, nullptr);
    DrivenHost driven(*window, {
        {"Change Directory", false, [] { PushKey(SDLK_F4); }},
        {"DISPLAY VGA", false, [] { PushKey(SDLK_1, "1"); }},
        {"talk.exe", false, [] { PushKey(SDLK_RETURN); }},
        // The list again, after the program ran to its end.
        {"Select a File", false, [] { PushQuit(); }, {}, [&] { return fs::exists(dir / "read.txt"); }},
    });
    // Typed while the child runs: text, then Enter, through SDL's events.
    driven.beforeChild = [] {
      SDL_Event typed{};
      typed.type = SDL_TEXTINPUT;
      std::strncpy(typed.text.text, "Ada Lovelace", sizeof typed.text.text - 1);
      SDL_PushEvent(&typed);
      PushKey(SDLK_RETURN);
    };
    exitCode = RunProgram(driven);
    EXPECT_TRUE(driven.Done());
    ASSERT_NE(window->LastChildScreen(), nullptr) << "no child ran in the window";
    const ScreenModel& child = *window->LastChildScreen();
    for (int row = 1; row <= child.mode.rows; ++row) {
      for (int column = 1; column <= child.mode.columns; ++column) seen += static_cast<char>(child.CharAt(column, row));
      seen += '\n';
    }
  }
  EXPECT_EQ(exitCode, 128 + SIGTERM);
  EXPECT_EQ(ReadFile(dir / "read.txt"), "Ada Lovelace\n");
  EXPECT_NE(seen.find("child says hello"), std::string::npos) << seen;
  // The typed line is echoed by the child's terminal where its cursor stood
  // when it came (typed ahead, it may come before the prompt).
  EXPECT_NE(seen.find("your name? "), std::string::npos) << seen;
  EXPECT_NE(seen.find("Ada Lovelace"), seen.rfind("Ada Lovelace")) << "the echo and the child's answer:\n" << seen;
  EXPECT_NE(seen.find("child read [Ada Lovelace]"), std::string::npos) << seen;
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(dir);
}

// Without libvterm, which keeps a child's screen, the window starts no
// child: its result is the code of a library that cannot be had.
TEST(WindowHostChild, WithoutTheChildsScreenLibraryAProgramIsNotStartedAndSaysWhy) {
  NEED_DISPLAY();
  ExpectWithoutLibraries(
      [] {
        const std::string mark = ::testing::TempDir() + "ansiscope-window-child-ran-" + std::to_string(getpid());
        std::unique_ptr<WindowHost> window = OpenWindow();
        if (window == nullptr) return;
        ScreenModel screen;
        screen.mode = TextModeFor(3);
        const ChildResult result =
            window->RunChild({"/bin/sh", {"sh", "-c", "echo > " + mark}}, Frame{screen, false, 0, 0});
        std::fprintf(stderr, "code %d, ran %d\n", result.errorCode, access(mark.c_str(), F_OK) == 0);
      },
      ("^code " + std::to_string(ELIBACC) + ", ran 0\n$").c_str(), "vterm");
}

TEST(WindowHostChild, TheSaverShowsOverAChildAndAKeyBringsTheChildBackAndReachesIt) {
  NEED_DISPLAY();
  const fs::path dir = ArtDirectory("saver");
  {
    std::ofstream script(dir / "waits.exe");
    script << "#!/bin/sh\necho \"child waits\"\nread -r line\necho \"child read [$line]\"\necho \"$line\" > read.txt\n";
  }
  fs::permissions(dir / "waits.exe", fs::perms::owner_all);
  std::unique_ptr<WindowHost> window = OpenWindow();
  ASSERT_NE(window, nullptr);
  WindowHost* host = window.get();
  std::atomic<int> childFramesWhenCovered{-1};
  std::thread user;
  DrivenHost driven(*window, {
      // The saver after about a second of idle time, not five minutes.
      {"Change Directory", false, [] { Settings.SaverTicks = 20; PushKey(SDLK_F4); }},
      {"DISPLAY VGA", false, [] { PushKey(SDLK_1, "1"); }},
      {"waits.exe", false, [] { PushKey(SDLK_RETURN); }},
      {"Select a File", false, [] { PushQuit(); }, {}, [&] { return fs::exists(dir / "read.txt"); }},
  });
  // The user is away while the child waits for a line; when the saver has
  // shown in the window, a key comes, then the line's end.
  driven.beforeChild = [&] {
    user = std::thread([&] {
      for (int i = 0; i < 2000 && host->CoveredChildFrames() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      childFramesWhenCovered = host->ChildFrames();
      SDL_Event typed{};
      typed.type = SDL_TEXTINPUT;
      std::strncpy(typed.text.text, "x", sizeof typed.text.text - 1);
      SDL_PushEvent(&typed);
      PushKey(SDLK_RETURN);
    });
  };
  const int exitCode = RunProgram(driven);
  if (user.joinable()) user.join();
  EXPECT_EQ(exitCode, 128 + SIGTERM);
  EXPECT_GT(host->CoveredChildFrames(), 0) << "the saver never showed over the child";
  EXPECT_GT(childFramesWhenCovered.load(), 0) << "the child's screen showed before the saver";
  EXPECT_GT(host->ChildFrames(), childFramesWhenCovered.load()) << "the child's screen did not come back";
  EXPECT_EQ(ReadFile(dir / "read.txt"), "x\n") << "the key that ended the saver did not reach the child";
  ASSERT_NE(host->LastChildScreen(), nullptr);
  std::string seen;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) seen += static_cast<char>(host->LastChildScreen()->CharAt(column, row));
  }
  EXPECT_NE(seen.find("child waits"), std::string::npos) << seen;
  EXPECT_NE(seen.find("child read [x]"), std::string::npos) << seen;
  window.reset();
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(dir);
}

TEST(WindowHostPicture, AtOneTimesWithSquarePixelsTheWindowIsThePngExportPixelForPixel) {
  NEED_DISPLAY();
  ResetMachine(nullptr);
  PictureFonts fonts;
  std::string error;
  ASSERT_TRUE(LoadVgaFont(16, fonts.font16, error)) << error;
  ASSERT_TRUE(LoadVgaFont(8, fonts.font8, error)) << error;
  const fs::path png = fs::temp_directory_path() / ("ansiscope-window-" + std::to_string(getpid()) + ".png");
  for (const char* sample : {"welcome.ans", "skyline.ans", "tall50.ans", "small40.ans"}) {
    SCOPED_TRACE(sample);
    PictureRequest request;
    request.input = std::string(ANSISCOPE_SOURCE_DIR) + "/samples/" + sample;
    request.mode = std::string(sample) == "tall50.ans" ? 259 : std::string(sample) == "small40.ans" ? 1 : 3;
    {
      const int fd = open(png.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
      ASSERT_GE(fd, 0);
      PngWriter writer;
      const PictureResult result = DrawPicture(request, fonts, writer, fd);
      close(fd);
      ASSERT_TRUE(result.drawn) << result.reason;
    }
    DecodedPng picture;
    ASSERT_TRUE(DecodePng(ReadWholeFile(png.string()), picture, error)) << error;
    ASSERT_EQ(picture.width, 640);
    ASSERT_EQ(picture.height, 400);

    // The same screen in the window: the one the export left on the console,
    // without a cursor.
    ScreenModel& screen = Screen();
    screen.cursorStart = screen.cursorEnd = 32;
    std::unique_ptr<WindowHost> window = OpenWindow();
    ASSERT_NE(window, nullptr);
    window->SetSquarePixels(true);
    // Made as small as it goes, as a user may: the picture at 1x.
    SDL_SetWindowSize(window->Window(), 640, 480);
    std::vector<InputEvent> events;
    const TimePoint opened = window->Now();
    // Until the server has mapped the window and it has been drawn whole,
    // with its blinking cells in their visible phase, as the export draws
    // them; the window keeps what it showed last until the next frame.
    while (window->Now() - opened < Milliseconds(150) || !window->ShowsBlinkVisible()) {
      window->WaitUntil(window->Now() + Milliseconds(10));
      window->ReadInput(events);
      window->Present(Frame{screen, false, 1, 1});
    }
    WindowShot shot;
    ASSERT_TRUE(GrabWindow(window->Window(), shot, error)) << error;
    const WindowLayout& layout = window->Layout();
    ASSERT_EQ(layout.scale, 1);
    ASSERT_FALSE(layout.stretch);
    ASSERT_GE(shot.width, layout.left + 640);
    ASSERT_GE(shot.height, layout.top + 400);
    int wrong = 0;
    for (int y = 0; y < shot.height; ++y) {
      for (int x = 0; x < shot.width; ++x) {
        const int px = x - layout.left, py = y - layout.top;
        const bool inside = px >= 0 && px < 640 && py >= 0 && py < 400;
        const Rgb want = inside ? picture.palette[picture.At(px, py)] : Rgb{0, 0, 0};
        if (!(shot.At(x, y) == want) && ++wrong <= 5) {
          ADD_FAILURE() << "pixel " << x << "," << y << " is " << int(shot.At(x, y).r) << "," << int(shot.At(x, y).g)
                        << "," << int(shot.At(x, y).b) << ", the PNG's " << int(want.r) << "," << int(want.g) << ","
                        << int(want.b);
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
  fs::remove(png);
}

TEST(WindowHostInput, TheMouseArrivesInTheDriversPixelSpaceWithItsButtons) {
  NEED_DISPLAY();
  std::unique_ptr<WindowHost> window = OpenWindow();
  ASSERT_NE(window, nullptr);
  std::vector<InputEvent> events;
  window->ReadInput(events);  // whatever the server said first
  const WindowLayout layout = window->Layout();
  const auto move = [](int x, int y, Uint32 type, Uint8 button) {
    SDL_Event event{};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
      event.motion.x = x;
      event.motion.y = y;
    } else {
      event.button.x = x;
      event.button.y = y;
      event.button.button = button;
      event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    }
    SDL_PushEvent(&event);
  };
  // Unreported while the program does not read the mouse, as a terminal's.
  move(layout.left + 100, layout.top + 100, SDL_MOUSEMOTION, 0);
  events.clear();
  window->ReadInput(events);
  EXPECT_TRUE(events.empty());

  window->SetMouseReporting(true);
  const int x = layout.left + 333 * layout.scale, y = layout.top + layout.ScaledRow(255);
  move(x, y, SDL_MOUSEMOTION, 0);
  move(x, y, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
  move(x, y, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT);
  move(x, y, SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
  events.clear();
  window->ReadInput(events);
  ASSERT_EQ(events.size(), 4u);
  for (const InputEvent& event : events) {
    EXPECT_EQ(event.kind, InputKind::Mouse);
    EXPECT_EQ(event.pixelX, 333);
    EXPECT_EQ(event.pixelY, 127);
  }
  EXPECT_FALSE(events[0].left);
  EXPECT_TRUE(events[1].left);
  EXPECT_TRUE(events[2].left && events[2].right);
  EXPECT_TRUE(!events[3].left && events[3].right);
  window->SetMouseReporting(false);
}

TEST(WindowHostInput, TheWheelArrivesInNotchesWhileTheMouseIsReadAndEveryKeyChangeIsHeard) {
  NEED_DISPLAY();
  std::unique_ptr<WindowHost> window = OpenWindow();
  ASSERT_NE(window, nullptr);
  std::vector<InputEvent> events;
  window->ReadInput(events);  // whatever the server said first
  const auto wheel = [](int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = y;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&event);
  };
  const auto key = [](Uint32 type, SDL_Keycode sym, std::uint16_t modifiers) {
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = modifiers;
    SDL_PushEvent(&event);
  };
  wheel(1);
  events.clear();
  window->ReadInput(events);
  EXPECT_TRUE(events.empty()) << "unreported while the program does not read the mouse";

  window->SetMouseReporting(true);
  wheel(1);
  wheel(-2);
  events.clear();
  window->ReadInput(events);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, InputKind::Wheel);
  EXPECT_EQ(events[0].notches, -1);
  EXPECT_EQ(events[1].kind, InputKind::Wheel);
  EXPECT_EQ(events[1].notches, 2);
  window->SetMouseReporting(false);

  // Shift, Ctrl and Alt alone, and a key let go: heard, no key code.
  key(SDL_KEYDOWN, SDLK_LSHIFT, KMOD_LSHIFT);
  key(SDL_KEYUP, SDLK_LSHIFT, 0);
  key(SDL_KEYDOWN, SDLK_RCTRL, KMOD_RCTRL);
  key(SDL_KEYDOWN, SDLK_LALT, KMOD_LALT | KMOD_RCTRL);
  key(SDL_KEYUP, SDLK_LALT, KMOD_RCTRL);
  key(SDL_KEYUP, SDLK_RCTRL, 0);
  key(SDL_KEYUP, SDLK_a, 0);
  events.clear();
  window->ReadInput(events);
  ASSERT_EQ(events.size(), 7u);
  for (const InputEvent& event : events) EXPECT_EQ(event.kind, InputKind::KeyChange);
}

TEST(WindowHostInput, AltEnterAndAltF12SwitchFullScreenAndSquarePixelsAndTheProgramHearsNeither) {
  NEED_DISPLAY();
  std::unique_ptr<WindowHost> window = OpenWindow();
  ASSERT_NE(window, nullptr);
  SDL_Rect desktop{};
  ASSERT_EQ(SDL_GetDisplayBounds(0, &desktop), 0) << SDL_GetError();
  const auto press = [](SDL_Keycode key, std::uint16_t modifiers) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    event.key.keysym.mod = modifiers;
    SDL_PushEvent(&event);
  };
  // Reads the window's events until its size is `width` x `height`.
  const auto settle = [&](int width, int height) {
    SCOPED_TRACE(testing::Message() << "waiting for " << width << "x" << height);
    std::vector<InputEvent> events;
    int w = 0, h = 0;
    for (int i = 0; i < 200; ++i) {
      window->WaitUntil(window->Now() + Milliseconds(10));
      window->ReadInput(events);
      SDL_GetWindowSize(window->Window(), &w, &h);
      if (w == width && h == height) break;
    }
    EXPECT_TRUE(events.empty()) << "the window's own keys reached the program";
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
  };
  settle(1280, 960);  // 2x, stretched: the largest that fits 1280 x 1024
  EXPECT_EQ(window->Layout().scale, 2);
  EXPECT_TRUE(window->Layout().stretch);

  press(SDLK_F12, KMOD_LALT);
  settle(1280, 800);  // square pixels: 2x again, 400 lines a scale
  EXPECT_FALSE(window->Layout().stretch);
  EXPECT_EQ(window->Layout().top, 0);

  press(SDLK_RETURN, KMOD_LALT);
  settle(desktop.w, desktop.h);
  EXPECT_EQ(window->Layout().scale, 2);
  EXPECT_EQ(window->Layout().top, (desktop.h - 800) / 2) << "the picture stands in the middle of the screen";
  press(SDLK_RETURN, KMOD_RALT);
  settle(1280, 800);
}

TEST(WindowHostFrames, AnIdleScreenPresentsNothingAndAChangedCellOneFrame) {
  NEED_DISPLAY();
  ResetMachine(nullptr);
  std::unique_ptr<WindowHost> window = OpenWindow();
  ASSERT_NE(window, nullptr);
  ScreenModel& screen = Screen();
  screen.cursorStart = screen.cursorEnd = 32;
  std::vector<InputEvent> events;
  const auto frames = [&](int count) {
    for (int i = 0; i < count; ++i) {
      window->WaitUntil(window->Now() + Milliseconds(20));
      window->ReadInput(events);
      window->Present(Frame{screen, false, 1, 1});
    }
  };
  frames(10);  // mapped, exposed and drawn
  const int drawn = window->PresentCount();
  ASSERT_GT(drawn, 0);
  frames(10);
  EXPECT_EQ(window->PresentCount(), drawn) << "frames that change nothing are not presented";
  screen.CharAt(40, 12) = 'X';
  frames(3);
  EXPECT_EQ(window->PresentCount(), drawn + 1);
}

// Runs the program with --window in an environment of its own; its exit
// code, standard output and standard error.
struct Outcome {
  int code = -1;
  std::string out, err;
};
Outcome RunWindowed(const char* display, const char* wayland) {
  const fs::path out = fs::temp_directory_path() / ("ansiscope-window-" + std::to_string(getpid()) + ".out");
  const fs::path err = fs::temp_directory_path() / ("ansiscope-window-" + std::to_string(getpid()) + ".err");
  Outcome outcome;
  const pid_t child = fork();
  if (child == 0) {
    if (display) setenv("DISPLAY", display, 1); else unsetenv("DISPLAY");
    if (wayland) setenv("WAYLAND_DISPLAY", wayland, 1); else unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    // A sanitizer build's leak checker would report the system's libdbus
    // (which SDL opens) and list its suppressions on standard error at the
    // end; neither is the program's. The suppressions are named here, so the
    // test holds however it is started.
    const char* lsan = std::getenv("LSAN_OPTIONS");
    const std::string suppressions = std::string(ANSISCOPE_SOURCE_DIR) + "/tests/window/lsan.supp";
    setenv("LSAN_OPTIONS",
           (std::string(lsan ? lsan : "") + ":suppressions=" + suppressions + ":print_suppressions=0").c_str(), 1);
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(o, STDOUT_FILENO);
    dup2(e, STDERR_FILENO);
    const std::string program = std::string(ANSISCOPE_BINARY_DIR) + "/ansiscope";
    execl(program.c_str(), program.c_str(), "--window", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) outcome.code = WEXITSTATUS(status);
  outcome.out = ReadFile(out);
  outcome.err = ReadFile(err);
  fs::remove(out);
  fs::remove(err);
  return outcome;
}

TEST(WindowHostOpen, WithoutADisplayTheProgramSaysSoInOneLineAndEndsWithOne) {
  struct Row {
    const char* name;
    const char* display;
    const char* wayland;
    const char* says;
  } rows[] = {
      {"no display named", nullptr, nullptr, "display"},
      {"an X display that nothing serves", ":64999", nullptr, "cannot open a window"},
      {"a Wayland display that nothing serves", nullptr, "ansiscope-test-none", "cannot open a window"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Outcome outcome = RunWindowed(row.display, row.wayland);
    EXPECT_EQ(outcome.code, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err.rfind("ansiscope: ", 0), 0u) << outcome.err;
    EXPECT_NE(outcome.err.find(row.says), std::string::npos) << outcome.err;
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
  }

  // The host alone says the same and leaves the signals as they were.
  const char* saved = std::getenv("DISPLAY");
  const std::string display = saved ? saved : "";
  unsetenv("DISPLAY");
  std::string error;
  EXPECT_EQ(WindowHost::Open(error), nullptr);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(UndoStepCount(), 0);
  if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
}

// Without SDL the window is refused with the dynamic loader's words, which
// name the library, and the process is left as it was.
TEST(WindowHostOpen, WithoutSdlTheWindowIsRefusedNamingTheLibrary) {
  ExpectWithoutLibraries(
      [] {
        setenv("DISPLAY", ":64999", 1);
        std::string error;
        const bool opened = WindowHost::Open(error) != nullptr;
        std::fprintf(stderr, "opened %d, undo steps %d: %s\n", opened, UndoStepCount(), error.c_str());
      },
      "^opened 0, undo steps 0: cannot open a window: libSDL2[-.0-9]*\\.so[.0-9]*: cannot open shared object file");
}

}  // namespace
