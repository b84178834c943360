#include "ansi/ansi_step.h"

#include <cstdint>

#include "ansi/ansi_bytes.h"
#include "ansi/ansi_sequence.h"
#include "ansi/ansi_sequence_tree.h"
#include "platform/machine/console.h"

namespace {

constexpr std::uint8_t kEsc = 27;

// How many items a run takes at most before the display looks at the
// keyboard again: a few rows of art, some microseconds of work.
constexpr int kItemsPerRun = 64;

// The bytes that end a run of glyphs: the ones the console acts on (BEL,
// BS, LF, CR), the ones that end a line or the file (CR, Ctrl-Z, and LF in
// a file with Unix line ends) and ESC.
constexpr struct RunEnds {
  bool table[256] = {};
  constexpr RunEnds() {
    for (const int c : {7, 8, 10, 13, 26, 27}) table[c] = true;
  }
} kRunEnds;

// An ordinary character, or none where the line or the file ended: both
// count as a printed item, so an empty line is paced like a character.
void Print(AnsiState& state, bool present, std::uint8_t c) {
  ++state.PrintCount;
  if (state.PrintCount % 2 == 0) PacingDelayMs(state.PrintDelay);
  if (present) WriteChar(c);
}

// The glyphs from here up to the next byte that ends a run or the window's
// right edge, written in one go: none when such a byte is next.
[[gnu::always_inline]] inline void WriteRun(AnsiBytes& bytes, AnsiState& state) {
  const std::size_t written = WriteGlyphRun(bytes.Next(), bytes.Available(), kRunEnds.table);
  bytes.Skip(written);
  state.PrintCount += static_cast<std::uint32_t>(written);
}

// The line-end step that follows every item.
template <class Bytes>
bool EndOfItem(Bytes& file) {
  if (!file.AtLineEnd()) return false;
  file.SkipLineEnd();
  WriteNewLine();
  return file.AtEnd();
}

}  // namespace

bool AnsiStep(AnsiReader& file, AnsiState& state) {
  std::uint8_t c = 0;
  const bool present = file.ReadChar(c);
  if (present && c == kEsc) {
    ReadSequence(file, state);
  } else {
    Print(state, present, c);
  }
  return EndOfItem(file);
}

// Without pacing nothing waits between two items (a tune aside), so
// nobody can tell apart the characters written in one run: a row's glyphs
// are one item, written in one go and counted once, and the items follow
// each other without a look at the keyboard in between. The glyphs after
// a sequence are written with it, without first asking whether any follow:
// art follows a colour with glyphs about as often as with another colour,
// so that question would be guessed wrong every other time, and a run of
// none costs less than a wrong guess.
bool AnsiRun(AnsiReader& file, AnsiState& state) {
  if (state.PrintDelay != 0) return AnsiStep(file, state);
  AnsiBytes bytes(file);
  bool ended = false;
  for (int item = 0; item < kItemsPerRun && !ended; ++item) {
    std::uint8_t c = 0;
    bool waited = false;
    if (!bytes.Peek(c)) {
      ++state.PrintCount;
    } else if (c == kEsc) {
      bytes.Skip(1);
      static_assert(ansi_sequence_tree::kLongestDigitSequence < 16, "a digit sequence is held whole");
      if (bytes.Available() >= 16 && ansi_sequence_tree::IsDigit(bytes.Next()[1])) {
        HeldBytes held(bytes.Next(), bytes.LineEndsAhead());
        ansi_sequence_tree::ReadDigitSequenceFrom(held, state);
        bytes.Skip(static_cast<std::size_t>(held.Next() - bytes.Next()));
        WriteRun(bytes, state);
      } else {
        waited = ansi_sequence_tree::ReadSequenceFrom(bytes, state);
      }
    } else if (kRunEnds.table[c]) {
      bytes.Skip(1);
      ++state.PrintCount;
      WriteChar(c);
    } else {
      WriteRun(bytes, state);
    }
    ended = EndOfItem(bytes);
    if (waited) break;
  }
  bytes.GiveBack();
  return ended;
}
