#include "platform/audio/mod_resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace {

constexpr int kOutputRate = 48000;

// A source of a sine (or a steady level with hz 0) at `rate`, `frames`
// frames long, with a different level on the right to keep the sides apart.
struct ToneSource {
  double hz = 1000;
  int rate = 8000;
  long frames = 1'000'000;
  double level = 0.5;
  long made = 0;
  static int Pull(void* context, float* stereo, int count) {
    auto& s = *static_cast<ToneSource*>(context);
    int i = 0;
    for (; i < count && s.made < s.frames; ++i, ++s.made) {
      const double v = s.hz == 0 ? s.level : s.level * std::sin(2 * std::numbers::pi * s.hz * s.made / s.rate);
      stereo[2 * i] = static_cast<float>(v);
      stereo[2 * i + 1] = static_cast<float>(-v / 2);
    }
    return i;
  }
};

// Runs the resampler over `source` for `frames` output frames in buffers
// of 480, and gives the left side.
std::vector<double> Resample(ToneSource& source, int frames, std::vector<double>* right = nullptr,
                             ModResampler* keep = nullptr) {
  ModResampler local;
  ModResampler& resampler = keep ? *keep : local;
  resampler.Reset(source.rate, kOutputRate);
  std::vector<double> left;
  std::vector<std::int32_t> mix(2 * 480);
  for (int done = 0; done < frames; done += 480) {
    std::fill(mix.begin(), mix.end(), 0);
    resampler.Render(mix.data(), 480, 1.0f, ToneSource::Pull, &source);
    for (int i = 0; i < 480; ++i) {
      left.push_back(mix[2 * i] / 32767.0);
      if (right) right->push_back(mix[2 * i + 1] / 32767.0);
    }
  }
  return left;
}

// The amplitude of the component at `hz` in `samples` (Goertzel, Hann window).
double Amplitude(const std::vector<double>& samples, std::size_t first, std::size_t count, double hz, int rate) {
  std::complex<double> sum = 0;
  double windowSum = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (count - 1));
    sum += w * samples[first + i] * std::polar(1.0, -2 * std::numbers::pi * hz * i / rate);
    windowSum += w;
  }
  return 2 * std::abs(sum) / windowSum;
}

// (At 1001 Hz the kernel is only 8 taps long, so the band it passes flat
// ends lower, near a fifth of the rate.)
TEST(ModResamplerTest, TonesInsideBothRatesPassAtTheirPitchAndLevel) {
  struct Case {
    int rate;
    double hz;
  };
  for (const Case c : {Case{1001, 200}, Case{8000, 1000}, Case{8000, 3000}, Case{22050, 5000}, Case{29999, 9000}}) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz source, " + std::to_string(c.hz) + " Hz tone");
    ToneSource source{.hz = c.hz, .rate = c.rate};
    std::vector<double> right;
    const auto left = Resample(source, kOutputRate / 2, &right);
    EXPECT_NEAR(Amplitude(left, 4800, 9600, c.hz, kOutputRate), 0.5, 0.5 * 0.03);
    EXPECT_NEAR(Amplitude(right, 4800, 9600, c.hz, kOutputRate), 0.25, 0.25 * 0.03) << "the sides stay apart";
    EXPECT_LT(Amplitude(left, 4800, 9600, c.hz * 1.5, kOutputRate), 0.005) << "no other pitch";
  }
}

TEST(ModResamplerTest, NothingAboveHalfTheLowerRateIsHeard) {
  // Upward, the images of a tone mirror around the source's half rate and
  // its multiples; downward, a tone above the output's half would alias.
  struct Case {
    int rate;
    int output;
    double hz;
    double heardAt;  // where an image or alias would sound
  };
  for (const Case c : {Case{8000, 48000, 3000, 5000}, Case{8000, 48000, 3000, 11000}, Case{22050, 48000, 9000, 13050},
                       Case{29999, 22050, 13000, 9050}}) {
    SCOPED_TRACE(std::to_string(c.rate) + " to " + std::to_string(c.output) + ": " + std::to_string(c.hz) + " Hz");
    ToneSource source{.hz = c.hz, .rate = c.rate};
    ModResampler resampler;
    resampler.Reset(c.rate, c.output);
    std::vector<double> left;
    std::vector<std::int32_t> mix(2 * 441);
    for (int done = 0; done < c.output / 2; done += 441) {
      std::fill(mix.begin(), mix.end(), 0);
      resampler.Render(mix.data(), 441, 1.0f, ToneSource::Pull, &source);
      for (int i = 0; i < 441; ++i) left.push_back(mix[2 * i] / 32767.0);
    }
    EXPECT_LT(Amplitude(left, 2000, 8000, c.heardAt, c.output), 0.5 * 0.01) << "at least 40 dB down";
  }
}

TEST(ModResamplerTest, AStartAndAnEndAreLateByLessThanFiveMillisecondsAtAnyRate) {
  for (int rate : {1001, 2000, 8000, 14000, 29999}) {
    SCOPED_TRACE(std::to_string(rate) + " Hz");
    ModResampler resampler;
    ToneSource source{.hz = 0, .rate = rate, .frames = rate / 10, .level = 1.0};  // 100 ms of a steady level
    const auto left = Resample(source, kOutputRate / 5, nullptr, &resampler);
    EXPECT_LE(resampler.Taps(), kResamplerTaps);
    EXPECT_LE(1000.0 * resampler.LatencyFrames() / rate, 4.5);
    std::size_t rise = 0;
    while (rise < left.size() && left[rise] < 0.5) ++rise;
    EXPECT_LE(1000.0 * rise / kOutputRate, 4.5) << "the level comes up";
    // The level ends 100 ms in; the output is still from then on.
    std::size_t lastSound = left.size();
    while (lastSound > 0 && left[lastSound - 1] == 0) --lastSound;
    EXPECT_GT(lastSound, 0u);
    EXPECT_LE(1000.0 * lastSound / kOutputRate, 100 + 9.0) << "the level ends";
    EXPECT_TRUE(resampler.Drained());
    EXPECT_NEAR(left[kOutputRate / 20], 1.0, 0.01) << "a steady level passes unchanged";
  }
}

TEST(ModResamplerTest, ResetForgetsThePast) {
  ModResampler resampler;
  ToneSource loud{.hz = 0, .rate = 8000, .level = 1.0};
  Resample(loud, 4800, nullptr, &resampler);
  ToneSource none{.hz = 0, .rate = 8000, .frames = 0};
  const auto after = Resample(none, 960, nullptr, &resampler);
  for (double s : after) ASSERT_EQ(s, 0.0);
  EXPECT_TRUE(resampler.Drained());
}

}  // namespace
