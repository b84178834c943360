// Capture viewer on arbitrary files: the input is the whole capture file,
// and its first byte also picks the mode the screen is in before the viewer
// starts. Besides the sanitizers' own checks, the screen that the viewer
// shows is compared with what the file size allows: the cells it may store
// hold the file's bytes, every other byte of the screen model is as it was,
// so nothing is written outside the cell memory.
//
// Sizes above 64 KiB matter (only the low 16 bits count): run with
// -max_len=70000 or more (as .ci/run does).
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "ansi/capture.h"
#include "platform/machine/console.h"
#include "platform/machine/pump.h"
#include "platform/machine/scripted_host.h"
#include "state/program_settings.h"

namespace {

constexpr int kStartModes[] = {0, 1, 2, 3, 7, 256, 259};
constexpr std::uint8_t kUnwritten = 0xEE;

ScreenModel gShown;
bool gEnterSeen = false;
InterruptHandler gBiosKeyboard = nullptr;

// Takes the screen as it stands when Enter arrives, then lets the key in.
void WatchEnter() {
  if (CurrentKeyEvent().ascii == '\r' && !gEnterSeen) {
    gShown = Screen();
    gEnterSeen = true;
  }
  gBiosKeyboard();
}

const std::string& CapturePath() {
  static const std::string path = "/tmp/ansiscope_fuzz_capture_" + std::to_string(::getpid()) + ".cap";
  return path;
}

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz_capture: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(CapturePath().c_str(), "wb");
  if (file == nullptr) return 0;
  if (size > 0) std::fwrite(data, 1, size, file);
  std::fclose(file);

  ScriptedHost host;
  InstallHost(&host);
  StartConsole();
  ResetProgramSettings();
  const int startMode = kStartModes[size > 0 ? data[0] % std::size(kStartModes) : 0];
  SetTextMode(startMode);
  std::memset(Screen().cells.data(), kUnwritten, Screen().cells.size());
  ClearKeyBuffer();
  gEnterSeen = false;
  gBiosKeyboard = GetKeyboardVector();
  SetKeyboardVector(WatchEnter);

  Settings.ViewedCaptureFile = CapturePath();
  host.Type("\r");
  ShowCapture(3);

  // What the viewer may do with a file of this size.
  const auto lowBits = static_cast<std::int16_t>(static_cast<std::uint16_t>(size & 0xFFFF));
  const int shownMode = lowBits == 4000 ? 3 : lowBits == 8000 ? 259 : startMode;
  const bool modeSet = lowBits == 4000 || lowBits == 8000;
  const std::size_t cells = lowBits < 0 ? 0 : std::min<std::size_t>(lowBits / 2, kColourMemoryCells);

  Check(gEnterSeen, "the viewer did not wait for Enter");
  Check(gShown.mode.number == TextModeFor(shownMode).number, "wrong mode");
  Check(gShown.mode.columns == TextModeFor(shownMode).columns, "wrong columns");
  Check(gShown.mode.rows == TextModeFor(shownMode).rows, "wrong rows");
  Check(cells == 0 || std::memcmp(gShown.cells.data(), data, 2 * cells) == 0, "the stored cells differ from the file");
  for (std::size_t i = 2 * cells; i < gShown.cells.size(); ++i) {
    // A mode set blanks the colour memory; the cells past it (room for the
    // export's wider canvases) are not the viewer's to touch.
    const bool blanked = modeSet && i < 2 * static_cast<std::size_t>(kColourMemoryCells);
    const std::uint8_t expected = !blanked ? kUnwritten : (i % 2 == 0 ? ' ' : gShown.normalAttribute);
    Check(gShown.cells[i] == expected, "a byte beyond the stored cells changed");
  }
  Check(CurrentMode() == 3, "the viewer did not return to mode 3");

  InstallHost(nullptr);
  return 0;
}
