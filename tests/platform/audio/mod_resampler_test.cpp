#include "platform/audio/mod_resampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <complex>
#include <numbers>
#include <string>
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

// Each build of the rendering that this processor runs, plainest first;
// the best is used again once the tests are done.
struct EveryInstructionSet {
  std::vector<ResamplerInstructions> sets;
  EveryInstructionSet() {
    for (int set = 0; set <= static_cast<int>(BestResamplerInstructions()); ++set) {
      sets.push_back(static_cast<ResamplerInstructions>(set));
    }
  }
  ~EveryInstructionSet() { LimitResamplerInstructions(BestResamplerInstructions()); }
};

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

// The resampler against its kernel evaluated in double precision, two
// ways: at each output frame's exact moment, and as the table of 257 rows
// a 256th of a frame apart, interpolated between the two rows around the
// moment (the way every rate was once rendered). Rates that share a short
// step have a row for each fraction: they are the exact kernel but for the
// rounding to whole units, and within two units of the interpolated one.
// The others interpolate: within a unit of the interpolated kernel. The
// source is noise, which weighs every tap of every row. So in every
// build of the rendering that the processor runs.
TEST(ModResamplerTest, EachFrameIsTheKernelOverTheSourceAroundItWithinAStatedError) {
  struct Case {
    int rate;
    int output;
    bool exact;
    bool cycle;  // rendered through the laid-out cycle, or frame by frame
  };
  const EveryInstructionSet every;
  for (const ResamplerInstructions set : every.sets) {
    LimitResamplerInstructions(set);
    SCOPED_TRACE("instruction set " + std::to_string(static_cast<int>(set)));
    for (const Case c : {Case{14000, 48000, true, true}, Case{8000, 48000, true, true}, Case{1500, 44100, true, true},
                         Case{22050, 48000, false, true}, Case{1001, 48000, false, true}, Case{29999, 48000, false, true},
                         Case{29999, 22050, false, false}}) {
      SCOPED_TRACE(std::to_string(c.rate) + " to " + std::to_string(c.output));
      constexpr int kFrames = 4800;
      std::vector<float> noise(2 * 8192);  // more than any case's output frames step over
      std::uint32_t seed = 12345;
      for (float& v : noise) {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) - 0.5f;
      }
      struct Held {
        const std::vector<float>* frames;
        std::size_t next = 0;
        static int Pull(void* context, float* stereo, int count) {
          auto& h = *static_cast<Held*>(context);
          const int left = static_cast<int>(h.frames->size() / 2 - h.next);
          const int n = std::min(count, left);
          std::copy_n(h.frames->begin() + static_cast<std::ptrdiff_t>(2 * h.next), 2 * n, stereo);
          h.next += static_cast<std::size_t>(n);
          return n;
        }
      } held{&noise};
      ModResampler resampler;
      resampler.Reset(c.rate, c.output);
      EXPECT_EQ(resampler.ExactRows(), c.exact);
      EXPECT_EQ(resampler.CycleLaidOut(), c.cycle);
      std::vector<std::int32_t> mix(2 * kFrames, 0);
      for (int done = 0; done < kFrames; done += 480) {
        resampler.Render(mix.data() + 2 * done, 480, 1.0f, Held::Pull, &held);
      }
      const int taps = resampler.Taps();
      const double half = taps / 2.0;
      const double cutoff = 0.45 * std::min(1.0, static_cast<double>(c.output) / c.rate);
      auto i0 = [](double x) {
        double sum = 1, term = 1;
        for (int k = 1; k < 30; ++k) {
          term *= (x / (2 * k)) * (x / (2 * k));
          sum += term;
        }
        return sum;
      };
      // A row of the kernel for an output moment `fraction` past the middle,
      // passing a steady level unchanged.
      auto row = [&](double fraction) {
        std::vector<double> w(static_cast<std::size_t>(taps));
        double sum = 0;
        for (int k = 0; k < taps; ++k) {
          const double x = (k - (half - 1)) - fraction;
          const double arg = 2 * cutoff * x;
          const double sinc = std::abs(arg) < 1e-12 ? 1.0 : std::sin(std::numbers::pi * arg) / (std::numbers::pi * arg);
          const double r = x / half;
          w[static_cast<std::size_t>(k)] = std::abs(r) >= 1 ? 0.0 : sinc * i0(6.0 * std::sqrt(1 - r * r)) / i0(6.0);
          sum += w[static_cast<std::size_t>(k)];
        }
        for (double& v : w) v /= sum;
        return w;
      };
      double worstExact = 0, worstTable = 0;
      for (int j = 0; j < kFrames; ++j) {
        // The output's moment: the window's first source frame, and a fraction.
        const long long through = static_cast<long long>(j) * c.rate;
        const long first = static_cast<long>(through / c.output);
        const double fraction = static_cast<double>(through % c.output) / c.output;
        const std::vector<double> exact = row(fraction);
        const double at = fraction * 256;
        const int below = std::min(static_cast<int>(at), 255);
        const std::vector<double> a = row(below / 256.0), b = row((below + 1) / 256.0);
        for (int side = 0; side < 2; ++side) {
          double sumExact = 0, sumTable = 0;
          for (int k = 0; k < taps; ++k) {
            const long frame = first + k - taps;  // the window starts on taps frames of silence
            if (frame < 0 || frame >= static_cast<long>(noise.size() / 2)) continue;
            const double v = noise[static_cast<std::size_t>(2 * frame + side)];
            const auto kk = static_cast<std::size_t>(k);
            sumExact += exact[kk] * v;
            sumTable += (a[kk] + (at - below) * (b[kk] - a[kk])) * v;
          }
          const double got = mix[static_cast<std::size_t>(2 * j + side)];
          worstExact = std::max(worstExact, std::abs(got - 32767.0 * sumExact));
          worstTable = std::max(worstTable, std::abs(got - 32767.0 * sumTable));
        }
      }
      if (c.exact) {
        EXPECT_LE(worstExact, 0.51) << "in 16-bit units, from the exact kernel";
        EXPECT_LE(worstTable, 2.0) << "in 16-bit units, from the interpolated table";
      } else {
        EXPECT_LE(worstTable, 1.0) << "in 16-bit units, from the interpolated table";
      }
    }
  }
}

// A cycle's groups start on whole groups of output frames: a call that
// starts or ends inside one renders the frames around it one by one. The
// sound does not depend on how the output is cut into calls, in any build
// of the rendering.
TEST(ModResamplerTest, CallsOfAnyLengthGiveTheSameSound) {
  const EveryInstructionSet every;
  for (const ResamplerInstructions set : every.sets) {
    LimitResamplerInstructions(set);
    SCOPED_TRACE("instruction set " + std::to_string(static_cast<int>(set)));
    for (int rate : {1001, 8000, 11025, 22050, 29999}) {
      SCOPED_TRACE(std::to_string(rate) + " Hz");
      ToneSource whole{.hz = 0.37 * rate, .rate = rate};
      ToneSource cut = whole;
      ModResampler byBuffers, byPieces;
      byBuffers.Reset(rate, kOutputRate);
      byPieces.Reset(rate, kOutputRate);
      ASSERT_TRUE(byPieces.CycleLaidOut());
      constexpr int kFrames = 9600;
      std::vector<std::int32_t> a(2 * kFrames, 0), b(2 * kFrames, 0);
      for (int done = 0; done < kFrames; done += 480) byBuffers.Render(a.data() + 2 * done, 480, 1.0f, ToneSource::Pull, &whole);
      const int pieces[] = {1, 15, 16, 17, 3, 250, 31, 7, 64, 2};
      for (int done = 0, k = 0; done < kFrames; ++k) {
        const int n = std::min(pieces[k % 10], kFrames - done);
        byPieces.Render(b.data() + 2 * done, n, 1.0f, ToneSource::Pull, &cut);
        done += n;
      }
      int worst = 0, loud = 0;
      for (int i = 0; i < 2 * kFrames; ++i) {
        worst = std::max(worst, std::abs(a[i] - b[i]));
        loud = std::max(loud, std::abs(a[i]));
      }
      EXPECT_LE(worst, 1) << "in 16-bit units (the sums are taken in another order)";
      EXPECT_GT(loud, 10000) << "the tone is heard";
    }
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
