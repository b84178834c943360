// The colour sequences the reader knows, one procedure per shape. The
// letters name the fields after the bracket: a and b are attribute numbers
// of one character, vv, ff, gg and xy colour codes of two, each already
// read as a number.
#pragma once

#include "ansi/ansi_state.h"

void ColourForm1(AnsiState& state, int a);                      // a m
void ColourForm2(AnsiState& state, int vv);                     // vv m
void ColourForm3(AnsiState& state, int a, int b);               // a ; b m
void ColourForm4(AnsiState& state, int a, int vv);              // a ; vv m
void ColourForm5(AnsiState& state, int a, int b, int vv);       // a ; b ; vv m
void ColourForm6(AnsiState& state, int b, int ff, int gg);      // a ; b ; ff ; gg and one more
// a ; ff ; x y: the codes count only when y is a digit.
void ColourForm7(AnsiState& state, int a, int ff, bool codesGiven, int xy);
void ColourForm8(AnsiState& state, int ff, int gg);             // ff ; gg m
