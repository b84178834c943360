#include "platform/audio/mod_resampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The Kaiser window's shape: about 60 dB between the pass band and the
// stop band.
constexpr double kKaiserBeta = 6.0;

double BesselI0(double x) {
  double sum = 1, term = 1;
  for (int k = 1; k < 30; ++k) {
    term *= (x / (2 * k)) * (x / (2 * k));
    sum += term;
  }
  return sum;
}

// Taps for a source rate: 8 ms of it, an even number from 8 to the most.
int TapsFor(int sourceRate) {
  const int span = 2 * (sourceRate * 4 / 1000);
  return std::clamp(span, 8, kResamplerTaps);
}

}  // namespace

void ModResampler::Reset(int sourceRate, int outputRate) {
  sourceRate_ = std::max(sourceRate, 1);
  outputRate_ = std::max(outputRate, 1);
  step_ = static_cast<double>(sourceRate_) / outputRate_;
  taps_ = TapsFor(sourceRate_);
  // The cut-off, in cycles a source frame: a little below half the lower
  // rate, so that the transition band ends near that half.
  const double cutoff = 0.45 * std::min(1.0, static_cast<double>(outputRate_) / sourceRate_);
  const double half = taps_ / 2.0;
  kernel_.assign(static_cast<std::size_t>((kPhases + 1) * taps_), 0.0f);
  for (int p = 0; p <= kPhases; ++p) {
    const double fraction = static_cast<double>(p) / kPhases;
    double sum = 0;
    std::vector<double> row(static_cast<std::size_t>(taps_));
    for (int k = 0; k < taps_; ++k) {
      const double x = (k - (half - 1)) - fraction;  // distance from the output's moment
      const double arg = 2 * cutoff * x;
      const double sinc = std::abs(arg) < 1e-12 ? 1.0 : std::sin(std::numbers::pi * arg) / (std::numbers::pi * arg);
      const double r = x / half;
      const double window = std::abs(r) >= 1 ? 0.0 : BesselI0(kKaiserBeta * std::sqrt(1 - r * r)) / BesselI0(kKaiserBeta);
      row[static_cast<std::size_t>(k)] = sinc * window;
      sum += sinc * window;
    }
    // Each row passes a steady level unchanged.
    for (int k = 0; k < taps_; ++k) {
      kernel_[static_cast<std::size_t>(p * taps_ + k)] = static_cast<float>(row[static_cast<std::size_t>(k)] / sum);
    }
  }
  history_.fill(0);
  historyNext_ = 0;
  position_ = 0;
  block_.assign(2 * 4096, 0.0f);
  blockFrames_ = 0;
  blockNext_ = 0;
  ended_ = false;
  silentTaps_ = 0;
}

void ModResampler::Push(float left, float right) {
  history_[2 * historyNext_] = history_[2 * (historyNext_ + taps_)] = left;
  history_[2 * historyNext_ + 1] = history_[2 * (historyNext_ + taps_) + 1] = right;
  historyNext_ = (historyNext_ + 1) % taps_;
}

bool ModResampler::Refill(Source source, void* context, int wanted) {
  // What is left moves to the front; only as much is pulled as this call
  // needs, so that the source is never rendered ahead of the output (a
  // change of volume would otherwise be heard late).
  const int left = blockFrames_ - blockNext_;
  std::copy(block_.begin() + 2 * blockNext_, block_.begin() + 2 * blockFrames_, block_.begin());
  blockFrames_ = left;
  blockNext_ = 0;
  if (ended_ || wanted <= left) return left > 0;
  if (block_.size() < static_cast<std::size_t>(2 * wanted)) block_.resize(static_cast<std::size_t>(2 * wanted));
  const int ask = wanted - left;
  const int got = source != nullptr ? std::clamp(source(context, block_.data() + 2 * left, ask), 0, ask) : 0;
  if (got < ask) ended_ = true;
  blockFrames_ += got;
  return blockFrames_ > 0;
}

void ModResampler::Render(std::int32_t* mix, int frames, float gain, Source source, void* context) {
  if (kernel_.empty()) return;
  const float scale = gain * 32767.0f;
  // The source frames that these output frames step over, and one more for
  // the rounding.
  Refill(source, context, static_cast<int>(std::ceil(position_ + frames * step_)) + 1);
  for (int i = 0; i < frames; ++i) {
    while (position_ >= 1) {
      if (blockNext_ >= blockFrames_) {
        Push(0, 0);
        if (ended_ && silentTaps_ < taps_) ++silentTaps_;
      } else {
        Push(block_[2 * blockNext_], block_[2 * blockNext_ + 1]);
        ++blockNext_;
      }
      position_ -= 1;
    }
    if (Drained()) return;
    const double at = position_ * kPhases;
    const int row = std::min(static_cast<int>(at), kPhases - 1);
    const float mixRows = static_cast<float>(at - row);
    const float* a = &kernel_[static_cast<std::size_t>(row * taps_)];
    const float* b = a + taps_;
    const float* h = &history_[2 * historyNext_];
    float left = 0, right = 0;
    for (int k = 0; k < taps_; ++k) {
      const float w = a[k] + mixRows * (b[k] - a[k]);
      left += w * h[2 * k];
      right += w * h[2 * k + 1];
    }
    mix[2 * i] += static_cast<std::int32_t>(std::lround(left * scale));
    mix[2 * i + 1] += static_cast<std::int32_t>(std::lround(right * scale));
    position_ += step_;
  }
}
