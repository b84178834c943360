// The delay meter: the dialog behind the menu item "Change Delay", which
// sets the milliseconds of the display's pacing wait on a scale of 0 to 20.
#pragma once

#include <cstdint>

// Shows `value` (0-20) on the meter and returns the new value: the one on
// the meter after Enter or a click on "ENTER", the one clicked on the
// scale, or `value` itself after Esc or a click on "ESC".
std::uint8_t ChangeDelay(std::uint8_t value);
