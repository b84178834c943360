// The colour sequences the reader knows, one procedure per shape. The
// letters name the fields after the bracket: a and b are attribute numbers
// of one character, vv, ff, gg and xy colour codes of two, each already
// read as a number.
//
// Art changes colour every few characters, so the forms are inline and
// their colours come from a table: each code says once, in the table, what
// it keeps of the attribute and what it sets, and applying the remembered
// codes is two lookups and no call.
#pragma once

#include <cstdint>

#include "ansi/ansi_state.h"
#include "platform/machine/console.h"

namespace ansi_colours {

inline constexpr int kBright = 1;
inline constexpr int kBlink = 5;
inline constexpr int kForeFirst = 30, kForeLast = 37;
inline constexpr int kBackFirst = 40, kBackLast = 47;
inline constexpr int kResetFore = 37, kResetBack = 40;
// The codes a sequence can carry: two digits at most.
inline constexpr int kCodes = 100;

// What one code does to the attribute: attribute & keep | set.
struct Change {
  std::uint8_t keep, set;
};

// Per attribute number (none, bright, blink) and code: the foreground codes
// 30-37 set bits 0-3 and 7 (the console's blink bit and bright bit share
// the foreground value, so the two never combine), the background codes
// 40-47 set bits 4-6, and every other code leaves the attribute alone.
struct Table {
  Change fore[3][kCodes];
  Change back[kCodes];
  constexpr Table() : fore(), back() {
    constexpr Change kNone = {0xFF, 0};
    for (int code = 0; code < kCodes; ++code) {
      for (int kind = 0; kind < 3; ++kind) fore[kind][code] = kNone;
      back[code] = kNone;
    }
    // ANSI colour order (black, red, green, yellow, blue, magenta, cyan,
    // white) to the PC's (blue in bit 0, red in bit 2).
    constexpr int kConsoleColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    constexpr int kExtra[3] = {0, 0x08, 0x80};
    for (int i = 0; i < 8; ++i) {
      for (int kind = 0; kind < 3; ++kind) {
        fore[kind][kForeFirst + i] = {0x70, static_cast<std::uint8_t>(kConsoleColour[i] | kExtra[kind])};
      }
      back[kBackFirst + i] = {0x8F, static_cast<std::uint8_t>(kConsoleColour[i] << 4)};
    }
  }
};
inline constexpr Table kTable;

// A code outside the table is one no sequence carries: it changes nothing,
// as code 0 does.
// One of two values by a condition that follows no pattern, with masks
// rather than a branch (the compiler makes a branch of a choice between
// stores).
inline int Choose(bool condition, int ifTrue, int ifFalse) {
  const int mask = -static_cast<int>(condition);
  return (ifTrue & mask) | (ifFalse & ~mask);
}

inline int Code(int code) { return static_cast<unsigned>(code) < kCodes ? code : 0; }
inline int Kind(int flag) { return 2 * (flag == kBlink) + (flag == kBright); }

}  // namespace ansi_colours

// Sets the console colours from ANSI codes: flag 1 bright, 5 blink; codes
// outside 30-37 and 40-47 leave their colour alone.
inline void ApplyAttribute(int flag, int foreCode, int backCode) {
  using namespace ansi_colours;
  const Change fore = kTable.fore[Kind(flag)][Code(foreCode)];
  const Change back = kTable.back[Code(backCode)];
  const std::uint8_t attribute = CurrentAttribute();
  SetAttribute(static_cast<std::uint8_t>((((attribute & fore.keep) | fore.set) & back.keep) | back.set));
}

namespace ansi_colours {

inline void Apply(const AnsiState& state) { ApplyAttribute(state.AttrFlag, state.ForeCode, state.BackCode); }

inline void ResetIfZero(AnsiState& state) {
  const bool reset = state.AttrFlag == 0;
  state.ForeCode = Choose(reset, kResetFore, state.ForeCode);
  state.BackCode = Choose(reset, kResetBack, state.BackCode);
}

// A code says by its value which colour it is for, wherever it stands in
// the sequence: art writes ESC[44;33m as often as ESC[33;44m.
inline void Place(AnsiState& state, int v) {
  const bool back = v > 39;
  state.BackCode = Choose(back, v, state.BackCode);
  state.ForeCode = Choose(back, state.ForeCode, v);
}

}  // namespace ansi_colours

// a m
inline void ColourForm1(AnsiState& state, int a) {
  state.AttrFlag = a;
  ansi_colours::ResetIfZero(state);
  ansi_colours::Apply(state);
}

// vv m
inline void ColourForm2(AnsiState& state, int vv) {
  ansi_colours::Place(state, vv);
  ansi_colours::Apply(state);
}

// a ; b m
inline void ColourForm3(AnsiState& state, int a, int b) {
  state.AttrFlag = a;
  ansi_colours::ResetIfZero(state);
  state.AttrFlag = b;
  ansi_colours::Apply(state);
}

// a ; vv m: attribute 0 resets the colour that vv does not give.
inline void ColourForm4(AnsiState& state, int a, int vv) {
  using namespace ansi_colours;
  state.AttrFlag = a;
  const bool back = vv > 39;
  const bool reset = a == 0;
  state.BackCode = Choose(back, vv, Choose(reset, kResetBack, state.BackCode));
  state.ForeCode = Choose(back, Choose(reset, kResetFore, state.ForeCode), vv);
  Apply(state);
}

// a ; b ; vv m
inline void ColourForm5(AnsiState& state, int a, int b, int vv) {
  state.AttrFlag = a;
  ansi_colours::ResetIfZero(state);
  ansi_colours::Apply(state);
  state.AttrFlag = b;
  ansi_colours::Place(state, vv);
  ansi_colours::Apply(state);
}

// a ; b ; ff ; gg and one more
inline void ColourForm6(AnsiState& state, int b, int ff, int gg) {
  state.AttrFlag = b;
  ansi_colours::Place(state, ff);
  ansi_colours::Place(state, gg);
  ansi_colours::Apply(state);
}

// a ; ff ; x y: the codes count only when y is a digit.
inline void ColourForm7(AnsiState& state, int a, int ff, bool codesGiven, int xy) {
  state.AttrFlag = a;
  ansi_colours::ResetIfZero(state);
  if (codesGiven) {
    ansi_colours::Place(state, ff);
    ansi_colours::Place(state, xy);
  }
  ansi_colours::Apply(state);
}

// ff ; gg m
inline void ColourForm8(AnsiState& state, int ff, int gg) {
  ansi_colours::Place(state, ff);
  ansi_colours::Place(state, gg);
  ansi_colours::Apply(state);
}
