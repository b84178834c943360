// Brings a stream of stereo frames from one sampling rate to another for
// the audio output. Each output frame is a windowed-sinc interpolation of
// the source frames around it, low-passed below the lower of the two
// rates' halves, so that music rendered at 8000 Hz sounds as 8000 Hz did:
// nothing above 4 kHz, neither images nor aliases. It holds only as many
// source frames as its kernel spans, and the kernel spans at most 8 ms of
// the source (up to kResamplerTaps frames), so a start or a stop is late by
// 4 ms at most, well inside one buffer of the output, at any rate.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

inline constexpr int kResamplerTaps = 32;

class ModResampler {
 public:
  // Where the source frames come from: fills `frames` interleaved stereo
  // frames and gives how many it filled; fewer than asked means the end.
  using Source = int (*)(void* context, float* stereo, int frames);

  // Forgets the past: the next output starts from silence.
  void Reset(int sourceRate, int outputRate);
  // Adds `frames` output frames to `mix` (interleaved stereo, 16-bit
  // units), each scaled by `gain`, pulling source frames as needed. After
  // the source has ended it drains what it holds and then adds nothing.
  void Render(std::int32_t* mix, int frames, float gain, Source source, void* context);
  // The source has ended and every frame of it has been heard.
  bool Drained() const { return ended_ && silentTaps_ >= taps_; }
  // The kernel's length, and the delay that it adds, in source frames.
  int Taps() const { return taps_; }
  int LatencyFrames() const { return taps_ / 2; }

 private:
  void Push(float left, float right);
  bool Refill(Source source, void* context, int wanted);

  static constexpr int kPhases = 256;
  int sourceRate_ = 0;
  int outputRate_ = 0;
  double step_ = 1;      // source frames per output frame
  int taps_ = 8;
  double position_ = 0;  // past history frame taps/2 - 1, 0 to 1
  // The kernel: kPhases + 1 rows of taps_ weights, row p for a fraction
  // p / kPhases; the output interpolates between two rows.
  std::vector<float> kernel_;
  // The last taps_ source frames, oldest first from historyNext_, kept twice
  // over so that the window is always one run of memory.
  std::array<float, 2 * 2 * kResamplerTaps> history_{};
  int historyNext_ = 0;
  std::vector<float> block_;  // pulled, not yet pushed
  int blockFrames_ = 0;
  int blockNext_ = 0;
  bool ended_ = false;
  int silentTaps_ = 0;  // frames of silence pushed since the end
};
