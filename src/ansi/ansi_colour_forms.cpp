#include "ansi/ansi_colour_forms.h"

#include "ansi/ansi_step.h"
#include "platform/machine/console.h"

namespace {

// ANSI colour order (black, red, green, yellow, blue, magenta, cyan, white)
// to the PC's (blue in bit 0, red in bit 2).
constexpr int kConsoleColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int kBright = 1;
constexpr int kBlink = 5;
constexpr int kForeFirst = 30, kForeLast = 37;
constexpr int kBackFirst = 40, kBackLast = 47;
constexpr int kResetFore = 37, kResetBack = 40;

void Apply(const AnsiState& state) { ApplyAttribute(state.AttrFlag, state.ForeCode, state.BackCode); }

void ResetIfZero(AnsiState& state) {
  if (state.AttrFlag != 0) return;
  state.ForeCode = kResetFore;
  state.BackCode = kResetBack;
}

// A code says by its value which colour it is for, wherever it stands in
// the sequence: art writes ESC[44;33m as often as ESC[33;44m.
void Place(AnsiState& state, int v) {
  if (v > 39) {
    state.BackCode = v;
  } else {
    state.ForeCode = v;
  }
}

}  // namespace

void ApplyAttribute(int flag, int foreCode, int backCode) {
  // The console's blink bit and bright bit share the foreground value
  // passed on, so the two never combine.
  const int extra = flag == kBlink ? 128 : flag == kBright ? 8 : 0;
  if (foreCode >= kForeFirst && foreCode <= kForeLast) SetForeground(kConsoleColour[foreCode - kForeFirst] + extra);
  if (backCode >= kBackFirst && backCode <= kBackLast) SetBackground(kConsoleColour[backCode - kBackFirst]);
}

void ColourForm1(AnsiState& state, int a) {
  state.AttrFlag = a;
  ResetIfZero(state);
  Apply(state);
}

void ColourForm2(AnsiState& state, int vv) {
  Place(state, vv);
  Apply(state);
}

void ColourForm3(AnsiState& state, int a, int b) {
  state.AttrFlag = a;
  ResetIfZero(state);
  state.AttrFlag = b;
  Apply(state);
}

void ColourForm4(AnsiState& state, int a, int vv) {
  state.AttrFlag = a;
  if (vv > 39) {
    state.BackCode = vv;
    if (a == 0) state.ForeCode = kResetFore;
  } else {
    state.ForeCode = vv;
    if (a == 0) state.BackCode = kResetBack;
  }
  Apply(state);
}

void ColourForm5(AnsiState& state, int a, int b, int vv) {
  state.AttrFlag = a;
  ResetIfZero(state);
  Apply(state);
  state.AttrFlag = b;
  Place(state, vv);
  Apply(state);
}

void ColourForm6(AnsiState& state, int b, int ff, int gg) {
  state.AttrFlag = b;
  Place(state, ff);
  Place(state, gg);
  Apply(state);
}

void ColourForm7(AnsiState& state, int a, int ff, bool codesGiven, int xy) {
  state.AttrFlag = a;
  ResetIfZero(state);
  if (codesGiven) {
    Place(state, ff);
    Place(state, xy);
  }
  Apply(state);
}

void ColourForm8(AnsiState& state, int ff, int gg) {
  Place(state, ff);
  Place(state, gg);
  Apply(state);
}
