// The shapes of escape sequences the interpreter knows, as templates over
// where the bytes come from: the reader itself (the plain reading) or a
// place held in registers (the display's run, which has them inlined so
// that the place never leaves the registers). Included by the interpreter's
// own files only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ansi/ansi_colour_forms.h"
#include "ansi/ansi_state.h"
#include "ansi/play_music.h"
#include "platform/machine/console.h"

namespace ansi_sequence_tree {


// A character that was not there because the line or the file ended. It
// fails every test, so such a sequence takes its "anything else" branch.
constexpr int kMissing = -1;
constexpr int kMusicEnd = 14;  // Ctrl-N
constexpr std::size_t kLongestMusic = 255;

// Inline: taking a byte is a test and an increment, dearer as a call.
template <class Bytes>
[[gnu::always_inline]] inline int Take(Bytes& file) {
  std::uint8_t c;
  return file.ReadChar(c) ? c : kMissing;
}

inline bool IsDigit(int c) { return c >= '0' && c <= '9'; }
inline bool IsPositionEnd(int c) { return c == 'H' || c == 'f'; }
inline bool IsAnyPositionEnd(int c) { return c == 'H' || c == 'h' || c == 'F' || c == 'f'; }
inline bool IsMoveLetter(int c) { return c >= 'A' && c <= 'D'; }

// The characters that were there, read as a decimal number; anything that
// is not a number gives 0. Every colour sequence reads two or three, so
// they are inline and choose without branches.
[[gnu::always_inline]] inline int Number(int c) { return IsDigit(c) ? c - '0' : 0; }
[[gnu::always_inline]] inline int Number(int first, int second) {
  const int tens = first - '0';
  const int ones = second - '0';
  const int both = IsDigit(second) ? 10 * tens + ones : 0;
  const int number = second == kMissing ? tens : both;
  return IsDigit(first) ? number : 0;
}

inline void GoTo(int row, int column) { GotoCell(column, row); }

// No clamping: a move that would leave the screen is ignored by GotoCell.
[[gnu::always_inline]] inline void Move(int letter, int by) {
  switch (letter) {
    case 'A': GotoCell(CursorColumn(), CursorRow() - by); break;
    case 'B': GotoCell(CursorColumn(), CursorRow() + by); break;
    case 'C': GotoCell(CursorColumn() + by, CursorRow()); break;
    case 'D': GotoCell(CursorColumn() - by, CursorRow()); break;
    default: break;
  }
}

// A tune runs to its Ctrl-N. One cut off by the end of its line or of the
// file is not played: without its end it is as likely other text as a tune,
// and its notes would only be noise.
template <class Bytes>
[[gnu::always_inline]] inline void ReadMusic(Bytes& file, AnsiState& state) {
  state.MusicText.clear();
  Take(file);  // the letter after M (foreground or background music)
  for (;;) {
    const int c = Take(file);
    if (c == kMissing) return;
    if (c == kMusicEnd) break;
    if (state.MusicText.size() < kLongestMusic) state.MusicText.push_back(static_cast<char>(c));
  }
  if (state.PlayTunes) PlayMusic(state.MusicText);
}

// A private-mode sequence (ESC[?7h, ESC[>1;2c), which a drawing program
// writes for the terminal it drew on and never to be seen, is taken whole
// and does nothing: its parameter
// and intermediate bytes (0x20-0x3F), then one final byte (0x40-0x7E) if
// one comes. Any other byte, a control or one from 0x7F up, ends it
// untaken and is read as what it is, as a line end is.
template <class Bytes>
inline void SkipPrivateSequence(Bytes& file) {
  std::uint8_t c;
  while (file.Peek(c) && c >= 0x20 && c <= 0x3F) file.ReadChar(c);
  if (file.Peek(c) && c >= 0x40 && c <= 0x7E) file.ReadChar(c);
}

template <class Bytes>
[[gnu::always_inline]] inline void SwitchMode(Bytes& file) {
  const int k2 = Take(file);
  Take(file);  // the h or l of the sequence, whatever stands there
  switch (k2) {
    case '0': SetTextMode(0); break;
    case '1': SetTextMode(1); break;
    case '2': SetTextMode(7); break;
    case '3': SetTextMode(3); break;
    case '4':
    case '5':
    case '6': SetTextMode(256); break;
    default: break;
  }
}

// ESC[;cH: a column on the top row.
template <class Bytes>
[[gnu::always_inline]] inline void ColumnOfTopRow(Bytes& file) {
  const int k2 = Take(file);
  const int k3 = Take(file);
  if (IsPositionEnd(k3)) {
    GoTo(1, Number(k2));
    return;
  }
  Take(file);  // the final letter, whatever it is
  GoTo(1, Number(k2, k3));
}

template <class Bytes>
[[gnu::always_inline]] inline void TwoDigitTree(Bytes& file, AnsiState& state, int k1, int k2) {
  const int n = Number(k1, k2);
  const int k3 = Take(file);
  if (k3 == 'H') {
    GoTo(n, 1);
  } else if (IsMoveLetter(k3)) {
    Move(k3, n);
  } else if (k3 == 'm') {
    ColourForm2(state, n);
  } else if (k3 == ';') {
    const int k4 = Take(file);
    if (IsAnyPositionEnd(k4)) {
      GoTo(n, 1);
      return;
    }
    const int k5 = Take(file);
    if (IsPositionEnd(k5)) {
      GoTo(n, Number(k4));
    } else if (IsDigit(k5)) {
      const int k6 = Take(file);
      if (IsPositionEnd(k6)) {
        GoTo(n, Number(k4, k5));
      } else if (k6 == 'm') {
        ColourForm8(state, n, Number(k4, k5));
      }
    }
  } else if (IsDigit(k3)) {
    Take(file);  // a three-digit number ends the sequence with its next character
  }
}

template <class Bytes>
[[gnu::always_inline]] inline void OneDigitTree(Bytes& file, AnsiState& state, int k1) {
  const int d = k1 - '0';
  const int k2 = Take(file);
  if (k2 == 'H') {
    GoTo(d, 1);
  } else if (k2 == 'J') {
    ClearScreen();
    GotoCell(1, 1);
  } else if (IsMoveLetter(k2)) {
    Move(k2, d);
  } else if (k2 == 'm') {
    ColourForm1(state, d);
  } else if (k2 == ';') {
    const int k3 = Take(file);
    if (IsAnyPositionEnd(k3)) {
      GoTo(d, 1);
      return;
    }
    const int k4 = Take(file);
    if (IsPositionEnd(k4)) {
      GoTo(d, Number(k3));
    } else if (k4 == ';') {
      const int k5 = Take(file);
      const int k6 = Take(file);
      const int k7 = Take(file);
      if (k7 == ';') {
        const int k8 = Take(file);
        const int k9 = Take(file);
        Take(file);  // the final letter, whatever it is
        ColourForm6(state, Number(k3), Number(k5, k6), Number(k8, k9));
      } else if (k7 == 'm') {
        ColourForm5(state, d, Number(k3), Number(k5, k6));
      }
    } else if (IsDigit(k4)) {
      const int k5 = Take(file);
      if (IsPositionEnd(k5)) {
        GoTo(d, Number(k3, k4));
      } else if (k5 == 'm') {
        ColourForm4(state, d, Number(k3, k4));
      } else if (k5 == ';') {
        const int x = Take(file);
        const int y = Take(file);
        const bool codesGiven = IsDigit(y);
        if (codesGiven) Take(file);  // the final letter, whatever it is
        ColourForm7(state, d, Number(k3, k4), codesGiven, Number(x, y));
      }
    } else if (k4 == 'm') {
      ColourForm3(state, d, Number(k3));
    }
  } else if (IsDigit(k2)) {
    TwoDigitTree(file, state, k1, k2);
  }
}

// The sequence after an ESC whose k1 is a digit, the common case of art:
// no such sequence takes more than eleven characters after the ESC.
constexpr std::size_t kLongestDigitSequence = 11;
template <class Bytes>
[[gnu::always_inline]] inline void ReadDigitSequenceFrom(Bytes& file, AnsiState& state) {
  Take(file);  // normally "[", never examined
  OneDigitTree(file, state, Take(file));
}

template <class Bytes>
[[gnu::always_inline]] inline bool ReadSequenceFrom(Bytes& file, AnsiState& state) {
  Take(file);  // normally "[", never examined
  const int k1 = Take(file);
  switch (k1) {
    case 'M': ReadMusic(file, state); return true;
    case 'A':
    case 'B':
    case 'C':
    case 'D': Move(k1, 1); break;
    case 'H': GotoCell(1, 1); break;
    case 's':
      state.SavedRow = static_cast<std::uint8_t>(CursorRow());
      state.SavedColumn = static_cast<std::uint8_t>(CursorColumn());
      break;
    case 'u': GotoCell(state.SavedColumn, state.SavedRow); break;
    case 'K': ClearToLineEnd(); break;
    case '=': SwitchMode(file); break;
    case ';': ColumnOfTopRow(file); break;
    case '?':
    case '>':
    case '<': SkipPrivateSequence(file); break;
    default:
      if (IsDigit(k1)) OneDigitTree(file, state, k1);
      break;
  }
  return false;
}

}  // namespace ansi_sequence_tree
