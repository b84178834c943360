// Random file names of the kind an art collection holds: words joined by
// "_", a number now and then, case, UTF-8 and now and then a byte that is
// no UTF-8, ending in .ans or .ANS. Few words make many names that start
// alike, differ by case alone or shorten alike.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

inline std::vector<std::string> MadeNames(std::uint32_t seed, std::size_t count) {
  static const char* const kWords[] = {"art",  "Logo",   "ACiD",  "ice",          "blocktronics",     "fire",
                                       "mimic", "Dark",  "pack",  "caf\xC3\xA9", "\xC3\x89t\xC3\xA9", "NA\xC3\x8FVE",
                                       "x84",  "DEMO",   "demo",  "remorse",      "sixteen",          "zone~1"};
  std::mt19937 random(seed);
  const auto below = [&](std::uint32_t n) { return random() % n; };
  std::set<std::string> made;
  while (made.size() < count) {
    std::string name;
    for (std::uint32_t part = 0, parts = 1 + below(3); part < parts; ++part) {
      if (part > 0) name += '_';
      name += kWords[below(std::size(kWords))];
    }
    if (below(2) == 0) name += "-" + std::to_string(below(below(4) == 0 ? 10 : 10000));
    if (below(50) == 0) name += '\xE9';  // Latin-1: no UTF-8
    const std::uint32_t end = below(10);
    name += end < 2 ? ".ANS" : end < 9 ? ".ans" : "";
    made.insert(name);
  }
  std::vector<std::string> names(made.begin(), made.end());
  std::shuffle(names.begin(), names.end(), random);
  return names;
}
