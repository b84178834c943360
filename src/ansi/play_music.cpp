#include "ansi/play_music.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "ansi/music_state.h"
#include "platform/machine/console.h"

namespace {

constexpr std::size_t kLongestText = 255;

// Esc stops the rest of a tune: a tune can last for hours. The key stays in
// the buffer, so that the display then leaves as Esc makes it leave; every
// other key waits there until the tune has ended.
constexpr std::uint8_t kStopKey = 27;

// One wait of the tune; false when Esc cut it short.
bool Wait(unsigned ms) { return DelayMsUnlessKey(ms, kStopKey); }

// The semitones of C D E F G A B in their octave.
int SemitoneOf(char note) {
  switch (note) {
    case 'C': return 0;
    case 'D': return 2;
    case 'E': return 4;
    case 'F': return 5;
    case 'G': return 7;
    case 'A': return 9;
    default: return 11;  // B
  }
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The lengths and silences are small rationals; a double that lands a hair
// below a whole number (T112 L1 under MN gives 1874.999...) must still give
// that number, and no true fraction here comes anywhere near this close.
unsigned TruncMs(double ms) { return static_cast<unsigned>(ms + 1e-6); }

// Reads the text once from its first character to its last; a command takes
// its operands by moving the index past them.
struct Reader {
  const std::string& text;
  std::size_t index = 0;

  bool DigitHere() const { return index < text.size() && IsDigit(text[index]); }
  int DigitValue(std::size_t at) const { return text[at] - '0'; }

  // One or two digits; -1 when there is none. A third digit is left for the
  // next command, which ignores it.
  int TakeLengthNumber() {
    if (!DigitHere()) return -1;
    int number = DigitValue(index++);
    if (DigitHere()) number = 10 * number + DigitValue(index++);
    return number;
  }
};

bool ValidLength(int number) { return number >= 1 && number <= 64; }

void SetTempo(MusicState& state, Reader& reader) {
  const std::string& text = reader.text;
  const std::size_t i = reader.index;
  auto digitAt = [&](std::size_t at) { return at < text.size() && IsDigit(text[at]); };
  int number;
  if (digitAt(i) && digitAt(i + 1) && digitAt(i + 2)) {
    number = 100 * reader.DigitValue(i) + 10 * reader.DigitValue(i + 1) + reader.DigitValue(i + 2);
    if (number > 255) number = 255;
    reader.index += 3;
  } else if (digitAt(i) && digitAt(i + 1)) {
    number = 10 * reader.DigitValue(i) + reader.DigitValue(i + 1);
    if (number < 32) number = 32;
    reader.index += 2;
  } else {
    return;
  }
  // T000 is the one tempo that three digits allow and no length can be made
  // of (every length value would divide by it): it is refused and the tempo
  // stays as it was.
  if (number == 0) return;
  state.tempo = number / 4.0;
}

void SetOctave(MusicState& state, Reader& reader) {
  if (reader.index >= reader.text.size()) return;
  const char c = reader.text[reader.index];
  if (c == '+') {
    if (state.octave < 7) ++state.octave;
  } else if (c == '-') {
    if (state.octave > 1) --state.octave;
  } else if (c >= '1' && c <= '7') {
    state.octave = c - '0';
  } else {
    return;  // not taken: read as the next command
  }
  ++reader.index;
}

void SetArticulation(MusicState& state, Reader& reader) {
  if (reader.index >= reader.text.size()) return;
  switch (Upper(reader.text[reader.index++])) {
    case 'N': state.articulation = 0.875; break;
    case 'L': state.articulation = 1.0; break;
    case 'S': state.articulation = 0.75; break;
    default: break;  // taken, and it means nothing
  }
}

// False when Esc stopped the note.
bool PlayNote(MusicState& state, Reader& reader, char note) {
  int semitone = SemitoneOf(note);
  if (reader.index < reader.text.size()) {
    const char sign = reader.text[reader.index];
    // A sharp never crosses into the next octave and a flat never into the
    // one below: E+, B+, F- and C- stay where they are.
    if (sign == '+') {
      ++reader.index;
      if (note != 'E' && note != 'B') ++semitone;
    } else if (sign == '-') {
      ++reader.index;
      if (note != 'F' && note != 'C') --semitone;
    }
  }
  const int number = reader.TakeLengthNumber();
  const double d = ValidLength(number) ? LengthValue(state, number) : state.length;
  double time = d;
  double addition = d / 2;
  while (reader.index < reader.text.size() && reader.text[reader.index] == '.') {
    ++reader.index;
    time += addition;
    addition /= 2;
  }
  SpeakerTone(NoteFrequency(state.octave, semitone));
  const bool sounded = Wait(TruncMs(time));
  SpeakerOff();
  return sounded && Wait(TruncMs(time / state.articulation * (1.0 - state.articulation)));
}

}  // namespace

MusicState FreshMusicState() {
  MusicState state;  // T120, O4, MN
  state.length = LengthValue(state, 4);
  return state;
}

unsigned LengthValue(const MusicState& state, int n) {
  return TruncMs(60000.0 / (n * state.tempo) * state.articulation);
}

unsigned NoteFrequency(int octave, int semitone) {
  return static_cast<unsigned>(std::lround(std::exp2(octave + 4 + semitone / 12.0)));
}

void PlayMusic(std::string_view text) {
  std::string prepared(text.substr(0, kLongestText));
  // So that a command at the very end always finds a following character.
  if (prepared.size() < kLongestText) prepared += ' ';

  MusicState state = FreshMusicState();
  Reader reader{prepared};
  while (reader.index < prepared.size()) {
    if (KeyCodeWaiting(kStopKey)) return;
    const char command = Upper(prepared[reader.index++]);
    switch (command) {
      case 'C': case 'D': case 'E': case 'F': case 'G': case 'A': case 'B':
        if (!PlayNote(state, reader, command)) return;
        break;
      case 'O':
        SetOctave(state, reader);
        break;
      case 'L': {
        const int number = reader.TakeLengthNumber();
        if (ValidLength(number)) state.length = LengthValue(state, number);
        break;
      }
      case 'P': {
        const int number = reader.TakeLengthNumber();
        if (ValidLength(number) && !Wait(LengthValue(state, number))) return;
        break;
      }
      case 'T':
        SetTempo(state, reader);
        break;
      case 'M':
        SetArticulation(state, reader);
        break;
      default:
        break;  // anything else is skipped without a sound
    }
  }
}
