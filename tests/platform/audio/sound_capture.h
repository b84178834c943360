// Sound for tests: a host on the real clock whose speaker is the program's
// audio output, a capture of that output through SDL's disk driver, and a
// small analysis that cuts the samples into tones and silences and measures
// each tone's frequency from its zero crossings.
#pragma once

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/machine/host.h"

// Waits really wait and the speaker sounds through the audio output.
class RealClockHost : public Host {
 public:
  TimePoint Now() override { return Clock::now(); }
  void WaitUntil(TimePoint deadline) override { std::this_thread::sleep_until(deadline); }
  void ReadInput(std::vector<InputEvent>&) override {}
  void Present(const Frame&) override {}
  void Bell() override {}
  void SpeakerTone(unsigned hz) override { AudioSpeakerTone(hz); }
  void SpeakerOff() override { AudioSpeakerOff(); }
  void SetMouseReporting(bool) override {}
  bool CanReportMouse() override { return false; }
};

// Sets an environment variable for as long as it lives.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : ScopedEnv(name) { ::setenv(name, value.c_str(), 1); }
  // Unsets the variable.
  explicit ScopedEnv(const char* name) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (had_) {
      ::setenv(name_, old_.c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

struct Capture {
  bool opened = false;
  std::string driver;
  int rate = 0;
  std::vector<std::int16_t> left, right;
  // Seconds of sound the driver took for each second of real time. The disk
  // driver paces itself by sleeping, and falls behind a little when the
  // machine is busy; the output maps real time onto whatever it is given.
  double pace = 1.0;
  double wallSeconds = 0;
  // The frames at the start that the driver wrote before the first buffer
  // was mixed: SDL opens the device paused and writes silence until the
  // output starts it, as long as the opening thread takes to get there. A
  // frame the output counts as mixed (AudioFramesMixed) at place k stands at
  // left[lead + k].
  std::size_t lead = 0;
};

// Opens the audio output on SDL's disk driver, runs `play`, closes the
// output and reads back what the driver wrote: raw interleaved stereo.
template <typename Play>
Capture CaptureOutput(Play play) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("ansiscope_audio_" + std::to_string(::getpid()) + ".raw");
  Capture capture;
  {
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv path("SDL_DISKAUDIOFILE", file.string());
    capture.opened = OpenAudio();
    capture.driver = AudioDriverName();
    capture.rate = AudioOutputRate();
    const TimePoint opened = Clock::now();
    play();
    CloseAudio();
    capture.wallSeconds = std::chrono::duration<double>(Clock::now() - opened).count();
  }
  const std::uint64_t mixed = AudioFramesMixed();
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(file);
  const std::size_t frames = bytes.size() / 4;
  capture.lead = frames > mixed ? frames - static_cast<std::size_t>(mixed) : 0;
  capture.left.resize(frames);
  capture.right.resize(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    std::int16_t pair[2];
    std::memcpy(pair, bytes.data() + 4 * i, 4);
    capture.left[i] = pair[0];
    capture.right[i] = pair[1];
  }
  if (capture.rate > 0 && capture.wallSeconds > 0) {
    capture.pace = static_cast<double>(frames) / capture.rate / capture.wallSeconds;
  }
  return capture;
}

// A stretch of the sound: a tone of `hz` (0: silence) lasting `ms`.
struct SoundSegment {
  double hz;
  double ms;
};

// The segments' lengths in real time, undoing the driver's pace.
inline std::vector<SoundSegment> InRealTime(std::vector<SoundSegment> segments, double pace) {
  for (SoundSegment& s : segments) s.ms /= pace;
  return segments;
}

inline std::string Describe(const std::vector<SoundSegment>& segments) {
  std::ostringstream text;
  for (const SoundSegment& s : segments) {
    if (s.hz == 0) {
      text << "[silence " << std::lround(s.ms) << " ms] ";
    } else {
      text << "[" << std::lround(s.hz) << " Hz " << std::lround(s.ms) << " ms] ";
    }
  }
  return text.str();
}

// Silence is a run of near-zero samples at least a millisecond long: inside
// a square wave only the one or two samples of an edge come near zero. A
// sounding stretch is split where the period between rising zero crossings
// jumps by more than a tenth, so that a tone changing straight into another
// shows as two tones.
inline std::vector<SoundSegment> Segments(const std::vector<std::int16_t>& samples, int rate) {
  constexpr int kQuiet = 200;
  const std::size_t minimumSilence = static_cast<std::size_t>(rate / 1000);
  const auto ms = [rate](double count) { return 1000.0 * count / rate; };
  std::vector<SoundSegment> segments;
  auto addSilence = [&](double length) {
    if (!segments.empty() && segments.back().hz == 0) {
      segments.back().ms += ms(length);
    } else {
      segments.push_back({0, ms(length)});
    }
  };
  // Measures a sounding stretch [first, last) and splits it by its periods.
  auto addSound = [&](std::size_t first, std::size_t last) {
    std::vector<double> rising;  // interpolated positions of rising zero crossings
    for (std::size_t i = first + 1; i < last; ++i) {
      if (samples[i - 1] < 0 && samples[i] >= 0) {
        const double a = samples[i - 1], b = samples[i];
        rising.push_back(static_cast<double>(i - 1) + (-a) / (b - a));
      }
    }
    if (rising.size() < 2) {  // too short to measure: report it with no pitch
      segments.push_back({-1, ms(static_cast<double>(last - first))});
      return;
    }
    // A group of crossings with one period; a one-period group is only the
    // step from one tone into the next, and its time goes to the next tone.
    std::size_t group = 0;
    double groupStart = static_cast<double>(first);
    auto pitch = [&](std::size_t from, std::size_t to) { return rate * (to - from) / (rising[to] - rising[from]); };
    for (std::size_t k = 1; k < rising.size(); ++k) {
      const std::size_t periods = k - 1 - group;
      if (periods == 0) continue;
      const double mean = (rising[k - 1] - rising[group]) / periods;
      const double period = rising[k] - rising[k - 1];
      if (std::abs(period - mean) <= 0.1 * mean) continue;
      if (periods > 1) {
        segments.push_back({pitch(group, k - 1), ms(rising[k - 1] - groupStart)});
        groupStart = rising[k - 1];
      }
      group = k - 1;
    }
    const std::size_t lastCrossing = rising.size() - 1;
    const double hz = lastCrossing > group ? pitch(group, lastCrossing) : -1;
    segments.push_back({hz, ms(static_cast<double>(last) - groupStart)});
  };
  std::size_t i = 0;
  std::size_t soundStart = 0;
  bool inSound = false;
  while (i < samples.size()) {
    if (std::abs(samples[i]) < kQuiet) {
      std::size_t j = i;
      while (j < samples.size() && std::abs(samples[j]) < kQuiet) ++j;
      if (j - i >= minimumSilence || j == samples.size()) {
        if (inSound) addSound(soundStart, i);
        inSound = false;
        addSilence(static_cast<double>(j - i));
      } else if (!inSound) {
        inSound = true;
        soundStart = i;
      }
      i = j;
    } else {
      if (!inSound) {
        inSound = true;
        soundStart = i;
      }
      ++i;
    }
  }
  if (inSound) addSound(soundStart, samples.size());
  return segments;
}
