// Brings a stream of stereo frames from one sampling rate to another for
// the audio output. Each output frame is a windowed-sinc interpolation of
// the source frames around it, low-passed below the lower of the two
// rates' halves, so that music rendered at 8000 Hz sounds as 8000 Hz did:
// nothing above 4 kHz, neither images nor aliases. It holds only as many
// source frames as its kernel spans, and the kernel spans at most 8 ms of
// the source (up to kResamplerTaps frames), so a start or a stop is late by
// 4 ms at most, well inside one buffer of the output, at any rate.
//
// The kernel is a table of rows, one for each fraction of a source frame
// at which an output frame can fall. Where the two rates have a common
// step of few fractions (14000 and 48000 Hz have 24: a source frame is
// 24/7 output frames) every fraction has a row of its own and an output
// frame is one row against the source; otherwise it interpolates between
// the two rows around its fraction. Rows and source sides are kept in
// runs of memory that the compiler's vector operations take eight at a
// time.
//
// The fractions repeat: after one cycle of output frames (the output's
// step, rounded up to whole groups of sixteen) the output stands where it
// started, some whole source frames on. Where the weights of a whole
// cycle fit in kMostCycleBytes, they are laid out at Reset in groups of
// sixteen output frames, column by column of the source frames that a
// group spans, and a group is rendered as sixteen frames at once: each
// source frame weighed into sixteen sums, with neither a row looked up nor a sum
// folded per frame. A cycle's weights are the rows above (interpolated
// ones interpolated once, in double precision), so the sound is theirs.
#pragma once

#include <cstdint>
#include <vector>

inline constexpr int kResamplerTaps = 32;

// The instruction sets that the rendering is built for, from the plainest
// (on x86-64: the plain set, AVX2 with FMA, AVX-512). The best that the
// processor takes is used; a test can hold the rendering to a plainer one
// and hear each build give the same sound.
enum class ResamplerInstructions { kPlain, kV3, kV4 };
ResamplerInstructions BestResamplerInstructions();
void LimitResamplerInstructions(ResamplerInstructions most);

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
  bool Drained() const { return ended_ && first_ >= end_; }
  // The kernel's length, and the delay that it adds, in source frames.
  int Taps() const { return taps_; }
  int LatencyFrames() const { return taps_ / 2; }
  // Whether every fraction has a row of its own (no interpolation).
  bool ExactRows() const { return exact_; }
  // Whether a cycle's weights are laid out (groups rendered sixteen at once).
  bool CycleLaidOut() const { return !cycle_.empty(); }

 private:
  void Fill(Source source, void* context, long until);
  void LayOutCycle();

  // The most memory that one cycle's weights may take.
  static constexpr long kMostCycleBytes = 8L << 20;

  // The rates' common step, at most this many fractions, gets a row each.
  static constexpr int kMostExactRows = 256;
  // Otherwise: this many steps between two rows, interpolated.
  static constexpr int kPhases = 256;

  int taps_ = 8;
  int stride_ = 8;   // taps_ rounded up to a whole number of vectors
  bool exact_ = false;
  // Where the output stands: left_[first_] is the first source frame of
  // the kernel's window, and the output's moment lies fraction_ /
  // outputStep_ of a frame past the window's middle; each output frame
  // moves it sourceStep_ / outputStep_ frames on.
  long first_ = 0;
  int fraction_ = 0;
  int sourceStep_ = 1;
  int outputStep_ = 1;
  double rowsPerFraction_ = 1;
  // Exact: outputStep_ rows of stride_ weights, row p for fraction p.
  // Interpolated: kPhases rows, each followed by its difference to the
  // next row.
  std::vector<float> kernel_;
  // The cycle, when laid out: for each group of sixteen output frames,
  // cycleSpan_ columns of sixteen weights, column c for the source frame c
  // past the group's first frame's window. cycleAt_ is where the output
  // stands in its cycle; a group moves it groupWhole_ source frames and
  // groupPart_ / outputStep_ of one on.
  std::vector<float> cycle_;
  int cycleSpan_ = 0;
  long cycleFrames_ = 0;
  long cycleAt_ = 0;
  int groupWhole_ = 0;
  int groupPart_ = 0;
  // The source's two sides, held from the window's first frame on (each
  // call drops what the window has passed), with room_ frames of room
  // past what is held for the taps and columns that weigh nothing.
  std::vector<float> left_;
  std::vector<float> right_;
  int room_ = 8;  // frames of room past what is held: the taps', or a group's span
  long held_ = 0;  // frames held: the source's, then silence once it ended
  std::vector<float> pulled_;  // one call's source frames, interleaved
  bool ended_ = false;
  long end_ = 0;  // the first frame past the source's last, once ended
};
