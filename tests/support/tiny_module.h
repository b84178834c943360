// Test support: small music modules built in memory, each made to show one
// thing: a steady sine on one channel for a given number of rows, then the
// end of the song.
#pragma once

#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

// The period of C-3 (ProTracker, finetune 0); a 32-byte cycle at this
// period is about 523 Hz on a PAL machine.
inline constexpr int kTinyPeriod = 214;
inline constexpr double kTinyToneHz = 7093789.2 / (2 * kTinyPeriod) / 32;

struct TinyModule {
  int channels = 4;        // 4 ("M.K.") or 8 ("8CHN")
  int toneChannel = 1;     // 1-based channel that holds the note
  int rows = 8;            // rows before the song ends (speed 6: 120 ms a row)
};

// A module of one pattern: row 1 starts a looped sine at full volume on the
// tone channel; a pattern break on the last row ends the song there.
inline std::vector<std::uint8_t> BuildTinyModule(const TinyModule& shape) {
  std::vector<std::uint8_t> bytes(20, 0);
  const char title[] = "tiny";
  for (int i = 0; title[i] != '\0'; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(title[i]);
  constexpr int kCycle = 32, kSampleBytes = 4 * kCycle;
  for (int number = 0; number < 31; ++number) {
    std::uint8_t header[30] = {};
    if (number == 0) {
      header[22] = 0;
      header[23] = kSampleBytes / 2;  // length in words
      header[25] = 64;                // volume
      header[28] = 0;
      header[29] = kSampleBytes / 2;  // loop over the whole sample
    } else {
      header[29] = 1;
    }
    bytes.insert(bytes.end(), header, header + 30);
  }
  bytes.push_back(1);    // song length
  bytes.push_back(127);  // restart
  for (int i = 0; i < 128; ++i) bytes.push_back(0);
  const std::string tag = shape.channels == 8 ? "8CHN" : "M.K.";
  bytes.insert(bytes.end(), tag.begin(), tag.end());
  for (int row = 0; row < 64; ++row) {
    for (int channel = 1; channel <= shape.channels; ++channel) {
      std::uint8_t cell[4] = {};
      if (row == 0 && channel == shape.toneChannel) {
        cell[0] = kTinyPeriod >> 8;
        cell[1] = kTinyPeriod & 0xFF;
        cell[2] = 0x10;  // instrument 1
      }
      if (row == shape.rows - 1 && channel == shape.channels) cell[2] |= 0x0D;  // pattern break: the end
      bytes.insert(bytes.end(), cell, cell + 4);
    }
  }
  for (int i = 0; i < kSampleBytes; ++i) {
    const double s = std::sin(2 * std::numbers::pi * i / kCycle);
    bytes.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(std::lround(100 * s))));
  }
  return bytes;
}

inline void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The sample module that the project ships.
inline std::string SampleModulePath() { return std::string(ANSISCOPE_SOURCE_DIR) + "/samples/lantern.mod"; }
