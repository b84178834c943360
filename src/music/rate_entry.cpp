/*
 * Parses the typed line digit by digit, then checks the range; 0 stands for both a malformed line
 * and a rate out of range.
 */
#include "music/rate_entry.h"

namespace {

int DigitValue(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  // "A" is worth 10, so it passes in base 16 and gives -1 in base 10.
  return value < base ? value : -1;
}

}  // namespace

long RateEntryValue(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
  int base = 10;
  if (i < line.size() && line[i] == '$') {
    base = 16;
    ++i;
  }
  if (i == line.size()) return 0;
  long value = 0;
  for (; i < line.size(); ++i) {
    const int digit = DigitValue(line[i], base);
    if (digit < 0) return 0;
    value = value * base + digit;
    // Checked after each digit, so value never exceeds 1048575 and cannot overflow, however long
    // the line.
    if (value > 0xFFFF) return 0;
  }
  return negative ? -value : value;
}

int AcceptedSamplingRate(std::string_view line) {
  if (line.empty()) return kDefaultSamplingRate;
  const long value = RateEntryValue(line);
  return value >= kLowestSamplingRate && value <= kHighestSamplingRate ? static_cast<int>(value) : 0;
}
