/*
 * Checks in two tables how a typed sampling rate is read: RateEntryValue turns the line into a
 * number, with 0 for one it cannot read, and AcceptedSamplingRate gives the rate to use, with 0
 * for a refusal.
 */
#include "music/rate_entry.h"

#include <gtest/gtest.h>

namespace {

TEST(RateEntryTest, LinesReadAsTheRunTimeReadWholeNumbers) {
  struct Case {
    const char* line;
    long value;
  };
  // Blanks may stand before the number but not after it, and a sign comes before the $ of a
  // hexadecimal one. A size over 65535 reads as 0.
  const Case cases[] = {
      {"8000", 8000},     {"   8000", 8000},   {"\t8000", 8000}, {"+8000", 8000},   {"-8000", -8000},
      {"$1F40", 8000},    {"$1f40", 8000},    {"-$10", -16},    {"  +$3E9", 1001}, {"8000 ", 0},
      {"14000x", 0},      {"x14000", 0},      {"", 0},          {"+", 0},          {"$", 0},
      {"- 8000", 0},      {"0x1F40", 0},      {"80 00", 0},     {"$G0", 0},        {"1e4", 0},
      {"65535", 65535},   {"65536", 0},       {"4294975296", 0}, {"$10000", 0},    {"-70000", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(RateEntryValue(c.line), c.value) << '"' << c.line << '"';
}

TEST(RateEntryTest, OnlyRatesFrom1001To29999AreTakenAndEnterMeans14000) {
  struct Case {
    const char* line;
    int rate;
  };
  const Case cases[] = {
      {"", 14000},       {"1001", 1001},  {"29999", 29999}, {"1000", 0},  {"30000", 0}, {"70000", 0},
      {" 8000", 8000},   {"14000a", 0},   {"$7530", 0},     {"$752F", 29999}, {"-1001", 0}, {"0", 0},
      {"4294975296", 0},  // would wrap to 8000 in 32 bits
      {"73536", 0},       // would wrap to 8000 in 16 bits
  };
  for (const Case& c : cases) EXPECT_EQ(AcceptedSamplingRate(c.line), c.rate) << '"' << c.line << '"';
}

}  // namespace
