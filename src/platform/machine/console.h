// The console operations of the PC: text modes, window, cursor, colours,
// writing, line input, keys, delays and the speaker. Every dialog is written
// against these, exactly as on the PC; underneath they change the screen
// model and call the pump.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/machine/pump.h"
#include "platform/text/screen_model.h"

// Thrown to end the program: by ShutDown with its exit code, and by any
// console operation after Ctrl-Break (code 255). main() catches it, after
// the terminal has been put back.
struct ProgramExit {
  int code;
};

// Starts the console on the installed host: 80 x 25 colour, normal
// attribute 7, cursor at the top left.
void StartConsole();

void SetTextMode(int mode);
// How many columns the 80-column text modes have from the next mode set
// on: 80 as on the PC, or 1 to kMostColumns (anything else counts as 80)
// for a picture drawn at the width its art was made for. The 40-column
// modes keep 40. StartConsole sets 80 and the displays never change it.
void SetCanvasColumns(int columns);
void SetWindow(int x1, int y1, int x2, int y2);
void ClearScreen();
void ClearToLineEnd();
inline void GotoCell(int column, int row);
inline int CursorColumn();
inline int CursorRow();
inline void SetForeground(int n);
inline void SetBackground(int n);
// Sets the whole attribute at once: bits 0-3 foreground, 4-6 background,
// 7 blink.
inline void SetAttribute(std::uint8_t attribute);
void WriteText(std::string_view text);
inline void WriteChar(std::uint8_t c);
// WriteText("\r\n"): the new line that ends every line of a file.
inline void WriteNewLine();
std::string ReadLine();
bool KeyWaiting();
std::uint8_t ReadKeyCode();
// A changed screen is presented as the wait begins: what was drawn before
// a pause shows during it.
inline void DelayMs(unsigned ms);
// DelayMs between the items of output that keeps coming (a display at a
// delay): its waits keep to the frame clock, as busy output does, so that a
// delay of a millisecond does not write a frame every millisecond.
inline void PacingDelayMs(unsigned ms);

// The key test of a loop that does work of its own between two tests (the
// display): it never lets the host sleep, since a turn of such a loop that
// changed nothing on the console is still no idle poll. It is tested before
// every item of a file, so it costs a few tests and a count until the host
// tells of input or a tick or a frame can be due (InputMayWait).
inline bool KeyWaitingWithoutPause();
// Whether the key code `code` waits anywhere in the buffer, behind other
// keys too; takes nothing and does not pump.
bool KeyCodeWaiting(std::uint8_t code);
// After ReadKeyCode gave the 0 of an extended key: the scan code that the
// next ReadKeyCode gives, so that a loop can tell the extended keys it acts
// on from those it leaves for others. 0 when ReadKeyCode gives no scan code
// next. Takes nothing and does not pump.
std::uint8_t PendingScanCode();
// DelayMs that ends early once a key code `code` waits, leaving it in the
// buffer: true when the whole time passed, false when the key cut it short.
bool DelayMsUnlessKey(unsigned ms, std::uint8_t code);
void SpeakerTone(unsigned hz);
void SpeakerOff();
void HideCursor();
void ShowCursor();
// Shows bit 7 of every attribute as a bright background instead of blink
// (on) or as blink again (off), as the VGA's blink switch did; the cells
// are not changed. A mode set leaves it as it is.
void SetBrightBackgrounds(bool on);
// The colour cell memory: 16384 cells of character then attribute, shown at
// once. Writes through the pointer are presented at the next pump.
std::uint8_t* VideoCells();

// Writes glyphs at the cursor in the current attribute as WriteChar writes
// them one by one, but within the cursor's row only: from `bytes`, at most
// `count` of them and no further than the window's right edge, up to the
// first byte that `ends` marks, which must mark BEL, BS, LF and CR and no
// byte from 32 up. A write into the last column wraps (and may scroll) as
// WriteChar's does. Returns how many bytes were written.
inline std::size_t WriteGlyphRun(const std::uint8_t* bytes, std::size_t count, const bool (&ends)[256]);

// What the screen is now, for code that must stay inside it.
int ScreenColumns();
int ScreenRows();
int CurrentMode();
inline std::uint8_t CurrentAttribute();

// The screen model itself, for hosts, the saver and tests. Its cells are
// one block in screen order whenever it is asked for, as they are behind
// VideoCells(): the console may keep the rows of a scrolling screen
// elsewhere between two looks.
ScreenModel& Screen();

// Called when a row is about to leave the top of the screen, scrolled off
// by a scroll as wide as the screen: `cells` are its mode.columns cells
// (character then attribute), still whole. None is installed unless a
// picture of a whole scrolling canvas is being made, so a scroll costs one
// test for it.
using RowLeavingHook = void (*)(const std::uint8_t* cells, const TextMode& mode);
void SetRowLeavingHook(RowLeavingHook hook);

// Ctrl-Break: set by the pump; the next console operation, or a wait of the
// console within 50 ms however long it is, writes "^C" and a line end and
// ends the program with exit code 255.
void RaiseBreak();
void CheckBreak();

// For a poll that found nothing new since the one before it: lets the host
// sleep until the next tick, frame or input, unless a key already waits.
void PollPause();

// The key buffer of the keyboard BIOS.
void PushKey(std::uint8_t ascii, std::uint8_t scan);
void ClearKeyBuffer();

// The interpreter writes one character at a time, so the common case (a
// glyph that does not reach the window's edge) and a delay of 0 cost no call.

namespace console_internal {
extern ScreenModel gScreen;
// Where cell (1, 1) of the screen is now: in gScreen.cells, or in the
// console's scroll area while scrolls of the whole screen are kept there.
extern std::uint8_t* gCells;
extern bool gBreakPending;
extern bool gKeyCodeWaits;  // a key code waits in the buffer
inline std::uint8_t* CellAt(int column, int row) { return gCells + 2 * gScreen.Index(column, row); }
void WriteCharSlow(std::uint8_t c);
bool KeyWaitingWithoutPauseSlow();
// The cursor went past the window's right edge: to the next row's start.
void Wrap();
void DelayMsSlow(unsigned ms);
void PacingDelayMsSlow(unsigned ms);
// BEL, BS, LF and CR act; every other byte is a glyph.
inline constexpr std::uint32_t kActingControls = (1u << 7) | (1u << 8) | (1u << 10) | (1u << 13);
}  // namespace console_internal

inline void WriteChar(std::uint8_t c) {
  using namespace console_internal;
  const bool acts = c < 32 && ((kActingControls >> c) & 1u);
  if (acts || gBreakPending || gScreen.cursorColumn >= gScreen.windowRight) {
    WriteCharSlow(c);
    return;
  }
  std::uint8_t* cell = CellAt(gScreen.cursorColumn, gScreen.cursorRow);
  cell[0] = c;
  cell[1] = gScreen.attribute;
  ++gScreen.cursorColumn;
  ++gScreenGeneration;
  ++gConsoleActivity;
}

inline void WriteNewLine() {
  using namespace console_internal;
  if (gBreakPending || gScreen.cursorRow >= gScreen.windowBottom) {
    WriteText("\r\n");
    return;
  }
  gScreen.cursorColumn = gScreen.windowLeft;
  ++gScreen.cursorRow;
  ++gScreenGeneration;
  ++gConsoleActivity;
}

// Art changes colour every few characters: the colour setters cost no call.
inline void SetForeground(int n) {
  using namespace console_internal;
  ++gConsoleActivity;
  n &= 0xFF;
  const std::uint8_t colour = static_cast<std::uint8_t>(n < 16 ? n : ((n & 0x0F) | 0x80));
  gScreen.attribute = static_cast<std::uint8_t>((gScreen.attribute & 0x70) | colour);
}

inline void SetBackground(int n) {
  using namespace console_internal;
  ++gConsoleActivity;
  gScreen.attribute = static_cast<std::uint8_t>((gScreen.attribute & 0x8F) | ((n & 7) << 4));
}

inline std::uint8_t CurrentAttribute() { return console_internal::gScreen.attribute; }

inline void SetAttribute(std::uint8_t attribute) {
  using namespace console_internal;
  ++gConsoleActivity;
  gScreen.attribute = attribute;
}

// Art moves the cursor as often as it changes colour: the moves cost no
// call either.
inline void GotoCell(int column, int row) {
  using namespace console_internal;
  if (gBreakPending) CheckBreak();
  ++gConsoleActivity;
  const int x = gScreen.windowLeft + column - 1;
  const int y = gScreen.windowTop + row - 1;
  if (column < 1 || row < 1 || x > gScreen.windowRight || y > gScreen.windowBottom) return;
  gScreen.cursorColumn = x;
  gScreen.cursorRow = y;
  ++gScreenGeneration;
}

inline int CursorColumn() {
  using namespace console_internal;
  return gScreen.cursorColumn - gScreen.windowLeft + 1;
}

inline int CursorRow() {
  using namespace console_internal;
  return gScreen.cursorRow - gScreen.windowTop + 1;
}

[[gnu::always_inline]] inline std::size_t WriteGlyphRun(const std::uint8_t* bytes, std::size_t count, const bool (&ends)[256]) {
  using namespace console_internal;
  if (gBreakPending) CheckBreak();
  const int column = gScreen.cursorColumn;
  const std::size_t room = static_cast<std::size_t>(gScreen.windowRight - column + 1);
  const std::size_t most = count < room ? count : room;
  const std::uint8_t attribute = gScreen.attribute;
  std::uint8_t* cell = CellAt(column, gScreen.cursorRow);
  std::size_t written = 0;
#if defined(__SSE2__)
  // Sixteen at a time where sixteen bytes can be read and sixteen cells
  // written: the run ends at the first byte below 32 (where `ends` may
  // mark one), and the cells from there on are written back as they were.
  // No branch depends on the length of a short run.
  const __m128i attributes = _mm_set1_epi8(static_cast<char>(attribute));
  const __m128i below32 = _mm_set1_epi8(31);
  const __m128i firstEight = _mm_setr_epi8(0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7);
  const __m128i lastEight = _mm_add_epi8(firstEight, _mm_set1_epi8(8));
  while (most - written >= 16) {
    const __m128i glyphs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + written));
    const __m128i controls = _mm_cmpeq_epi8(_mm_min_epu8(glyphs, below32), glyphs);
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(controls));
    const unsigned run = mask == 0 ? 16u : static_cast<unsigned>(__builtin_ctz(mask));
    const __m128i length = _mm_set1_epi8(static_cast<char>(run));
    __m128i* out = reinterpret_cast<__m128i*>(cell + 2 * written);
    const __m128i keepFirst = _mm_cmplt_epi8(firstEight, length);
    const __m128i keepLast = _mm_cmplt_epi8(lastEight, length);
    const __m128i oldFirst = _mm_loadu_si128(out);
    const __m128i oldLast = _mm_loadu_si128(out + 1);
    const __m128i newFirst = _mm_unpacklo_epi8(glyphs, attributes);
    const __m128i newLast = _mm_unpackhi_epi8(glyphs, attributes);
    _mm_storeu_si128(out, _mm_or_si128(_mm_and_si128(keepFirst, newFirst), _mm_andnot_si128(keepFirst, oldFirst)));
    _mm_storeu_si128(out + 1, _mm_or_si128(_mm_and_si128(keepLast, newLast), _mm_andnot_si128(keepLast, oldLast)));
    written += run;
    if (run < 16) break;
  }
#endif
  for (; written < most; ++written) {
    const std::uint8_t c = bytes[written];
    if (ends[c]) break;
    cell[2 * written] = c;
    cell[2 * written + 1] = attribute;
  }
  gScreen.cursorColumn = column + static_cast<int>(written);
  if (gScreen.cursorColumn > gScreen.windowRight) Wrap();
  ++gScreenGeneration;
  ++gConsoleActivity;
  return written;
}

inline void DelayMs(unsigned ms) {
  if (ms != 0) console_internal::DelayMsSlow(ms);
}

inline void PacingDelayMs(unsigned ms) {
  if (ms != 0) console_internal::PacingDelayMsSlow(ms);
}

inline bool KeyWaitingWithoutPause() {
  using namespace console_internal;
  if (!gBreakPending && !gKeyCodeWaits && !pump_internal::gInputMayWait.load(std::memory_order_relaxed) &&
      --pump_internal::gCallsUntilClockLook != 0) {
    return false;
  }
  return KeyWaitingWithoutPauseSlow();
}
