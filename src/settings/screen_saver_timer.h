// The screen saver timer dialog: the idle time before the saver starts, in
// whole minutes from 1 to 30, kept as a count of timer ticks.
#pragma once

// The tick count (18.2 ticks a second) as whole minutes and back, in real
// arithmetic rounded to the nearest whole number, halves away from zero.
// Every minute count from 1 to 30 gives minutes x 1092 ticks, and those
// ticks give the same minutes again.
int TicksToMinutes(int ticks);
int MinutesToTicks(int minutes);

// Draws the large number of `minutes` (1 to 30) over the timer picture;
// any other count draws nothing.
void DrawMinutes(int minutes);

// Lets the user step the minutes with "+" and "-" (or a click on them) and
// stores them back into `ticks` on both ways out: Enter keeps the minutes
// shown, Esc the minutes at entry.
void ScreenSaverTimer(int& ticks);
