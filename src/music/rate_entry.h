// The number typed at the sampling-rate prompt, read the way the PC's run
// time read a whole number: leading blanks, an optional "+" or "-", then
// decimal digits or "$" and hexadecimal digits, and nothing after them.
#pragma once

#include <string_view>

inline constexpr int kDefaultSamplingRate = 14000;
inline constexpr int kLowestSamplingRate = 1001;
inline constexpr int kHighestSamplingRate = 29999;

// The value of `line`; a line of any other form gives 0. A number too large
// for 16 bits gives 0 as well (it never wraps into the accepted range).
long RateEntryValue(std::string_view line);

// The rate that `line` asks for: kDefaultSamplingRate for an empty line,
// the value when it lies from 1001 to 29999, otherwise 0 (ask again).
int AcceptedSamplingRate(std::string_view line);
