#include "ansi/ansi_step.h"

#include <cstdint>

#include "ansi/ansi_sequence.h"
#include "platform/console.h"

namespace {

constexpr std::uint8_t kEsc = 27;

// An ordinary character, or none where the line or the file ended: both
// count as a printed item, so an empty line is paced like a character.
void Print(AnsiState& state, bool present, std::uint8_t c) {
  ++state.PrintCount;
  if (state.PrintCount % 2 == 0) DelayMs(state.PrintDelay);
  if (present) WriteChar(c);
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
  if (!file.AtLineEnd()) return false;
  file.SkipLineEnd();
  WriteText("\r\n");
  return file.AtEnd();
}
