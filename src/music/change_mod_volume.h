// The MOD volume dialog: the volume as a percentage on a scale of half
// blocks, moved by keys or the mouse, saved or left, and handed to the
// player's four channels when the dialog closes.
#pragma once

#include <cstdint>

// 100 x volume / 255 to the nearest whole number, and 2.55 x percent with
// halves rounded up.
inline constexpr int VolumePercent(int volume) { return (40 * volume + 51) / 102; }
inline constexpr int PercentVolume(int percent) { return (255 * percent + 50) / 100; }

// The dialog behind "Change MOD Volume"; changes `volume` in place.
void ChangeModVolume(unsigned& volume);
