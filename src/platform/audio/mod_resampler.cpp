#include "platform/audio/mod_resampler.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <cpuid.h>
// GCC 12 takes the AVX-512 intrinsics' undefined pass-through operand for
// an uninitialised variable.
#ifndef __clang__
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#ifndef __clang__
#pragma GCC diagnostic pop
#endif
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <numbers>
#include <numeric>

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

// One row of the kernel for an output moment `fraction` of a source frame
// past the window's middle, each row passing a steady level unchanged;
// the taps past `taps` are zero.
void KernelRow(float* row, int taps, int stride, double cutoff, double fraction) {
  const double half = taps / 2.0;
  std::vector<double> weights(static_cast<std::size_t>(taps));
  double sum = 0;
  for (int k = 0; k < taps; ++k) {
    const double x = (k - (half - 1)) - fraction;  // distance from the output's moment
    const double arg = 2 * cutoff * x;
    const double sinc = std::abs(arg) < 1e-12 ? 1.0 : std::sin(std::numbers::pi * arg) / (std::numbers::pi * arg);
    const double r = x / half;
    const double window = std::abs(r) >= 1 ? 0.0 : BesselI0(kKaiserBeta * std::sqrt(1 - r * r)) / BesselI0(kKaiserBeta);
    weights[static_cast<std::size_t>(k)] = sinc * window;
    sum += sinc * window;
  }
  for (int k = 0; k < stride; ++k) row[k] = k < taps ? static_cast<float>(weights[static_cast<std::size_t>(k)] / sum) : 0.0f;
}

// Eight lanes of floats: one AVX register, or two SSE or NEON ones.
constexpr int kLanes = 8;
using Lanes = float __attribute__((vector_size(kLanes * sizeof(float))));

constexpr float kHeld = 1 << 22;
constexpr float kRounder = 12582912.0f;

// To whole 16-bit units, to the nearest (adding and taking away 1.5 * 2^23
// leaves a float no fraction); a level far past what 16 bits hold is held
// to one that still converts.
std::int32_t Units(float level) {
  level = level < -kHeld ? -kHeld : level;
  level = level > kHeld ? kHeld : level;
  return static_cast<std::int32_t>((level + kRounder) - kRounder);
}

// Vectors pass through no call (their ABI differs with the instruction
// set): loads are copies, sums are taken in place.
#define ANSISCOPE_LOAD_LANES(name, at) \
  Lanes name;                          \
  std::memcpy(&name, (at), sizeof name)

// What one call renders, the state that it moves on.
struct Run {
  std::int32_t* mix;
  int frames;
  float scale;
  const float* kernel;
  const float* left;
  const float* right;
  long first;
  int fraction;
  int sourceWhole;  // whole source frames in one output step
  int sourcePart;   // and the fraction beyond them
  int outputStep;
  float rowsPerFraction;
  int lastRow;      // interpolated: the row before the table's end
  long stopAt;      // a window starting here is all silence
};

// Renders output frames until run.frames are done or the window has
// passed run.stopAt, and moves run's place on. The run is read into
// locals first: the mix's stores could otherwise be the run's own fields,
// for all the compiler knows, and every frame would read them again.
template <int kStride, bool kInterpolate>
[[gnu::always_inline]] inline void RenderRun(Run& run) {
  const Run in = run;
  long first = in.first;
  int fraction = in.fraction;
  for (int i = 0; i < in.frames && first < in.stopAt; ++i) {
    const float* a;
    float between = 0;
    if constexpr (kInterpolate) {
      const float at = static_cast<float>(fraction) * in.rowsPerFraction;
      const int row = std::min(static_cast<int>(at), in.lastRow);
      between = at - static_cast<float>(row);
      a = in.kernel + static_cast<std::ptrdiff_t>(2 * row) * kStride;
    } else {
      a = in.kernel + static_cast<std::ptrdiff_t>(fraction) * kStride;
    }
    const float* l = in.left + first;
    const float* r = in.right + first;
    Lanes sumLeft{}, sumRight{};
    for (int k = 0; k < kStride; k += kLanes) {
      ANSISCOPE_LOAD_LANES(w, a + k);
      if constexpr (kInterpolate) {
        ANSISCOPE_LOAD_LANES(toNext, a + kStride + k);
        w += between * toNext;
      }
      ANSISCOPE_LOAD_LANES(fromLeft, l + k);
      ANSISCOPE_LOAD_LANES(fromRight, r + k);
      sumLeft += w * fromLeft;
      sumRight += w * fromRight;
    }
    // Both sums at once, halving the lanes in three steps.
    const Lanes halves = __builtin_shufflevector(sumLeft, sumRight, 0, 1, 2, 3, 8, 9, 10, 11) +
                         __builtin_shufflevector(sumLeft, sumRight, 4, 5, 6, 7, 12, 13, 14, 15);
    const Lanes quarters = halves + __builtin_shufflevector(halves, halves, 2, 3, 0, 1, 6, 7, 4, 5);
    const Lanes sums = quarters + __builtin_shufflevector(quarters, quarters, 1, 0, 3, 2, 5, 4, 7, 6);
    in.mix[2 * i] += Units(sums[0] * in.scale);
    in.mix[2 * i + 1] += Units(sums[4] * in.scale);
    first += in.sourceWhole;
    fraction += in.sourcePart;
    if (fraction >= in.outputStep) {
      fraction -= in.outputStep;
      ++first;
    }
  }
  run.first = first;
  run.fraction = fraction;
}

// The output frames that the laid-out cycle renders at once.
constexpr int kGroup = 2 * kLanes;

using Units8 = std::int32_t __attribute__((vector_size(kLanes * sizeof(std::int32_t))));

// Eight frames' sums to whole 16-bit units as Units does, added to the
// eight interleaved frames of `mix`.
[[gnu::always_inline]] inline void AddUnits(std::int32_t* mix, const Lanes& left, const Lanes& right) {
  const Lanes lowest = Lanes{} - kHeld, highest = Lanes{} + kHeld;
  Lanes l = left < lowest ? lowest : left;
  l = l > highest ? highest : l;
  Lanes r = right < lowest ? lowest : right;
  r = r > highest ? highest : r;
  const Units8 leftUnits = __builtin_convertvector((l + kRounder) - kRounder, Units8);
  const Units8 rightUnits = __builtin_convertvector((r + kRounder) - kRounder, Units8);
  Units8 low, high;
  std::memcpy(&low, mix, sizeof low);
  std::memcpy(&high, mix + kLanes, sizeof high);
  low += __builtin_shufflevector(leftUnits, rightUnits, 0, 8, 1, 9, 2, 10, 3, 11);
  high += __builtin_shufflevector(leftUnits, rightUnits, 4, 12, 5, 13, 6, 14, 7, 15);
  std::memcpy(mix, &low, sizeof low);
  std::memcpy(mix + kLanes, &high, sizeof high);
}

// What one call renders through the laid-out cycle, the state it moves on.
struct GroupRun {
  std::int32_t* mix;
  int groups;
  float scale;
  const float* cycle;
  int span;
  long group;  // the first group's place in the cycle
  long cycleGroups;
  const float* left;
  const float* right;
  long first;
  int fraction;
  int groupWhole;
  int groupPart;
  int outputStep;
};

// Moves a group's place (its first source frame, the fraction past that and
// its place in the cycle) on to the next group's.
[[gnu::always_inline]] inline void NextGroup(const GroupRun& in, long& first, int& fraction, long& group) {
  first += in.groupWhole;
  fraction += in.groupPart;
  if (fraction >= in.outputStep) {
    fraction -= in.outputStep;
    ++first;
  }
  if (++group == in.cycleGroups) group = 0;
}

#if defined(__x86_64__) && defined(__GNUC__)
// Renders run.groups groups of kGroup output frames: every column of a
// group's weights (two vectors) takes one source frame of each side into
// the group's sums, and the even and the odd columns go into sums of
// their own so that no sum waits long on the one before. For AVX2, whose
// registers hold a whole vector: each column's weights are kept in
// registers, where the compiler would otherwise take them as the memory
// operands of both sides' multiply-adds and load each twice.
[[gnu::always_inline]] inline void RenderGroupsInline(GroupRun& run) {
  const GroupRun in = run;
  const std::ptrdiff_t groupSize = static_cast<std::ptrdiff_t>(in.span) * kGroup;
  long first = in.first;
  int fraction = in.fraction;
  long group = in.group;
  for (int n = 0; n < in.groups; ++n) {
    const float* w = in.cycle + group * groupSize;
    const float* l = in.left + first;
    const float* r = in.right + first;
    Lanes leftLow0{}, leftHigh0{}, rightLow0{}, rightHigh0{}, leftLow1{}, leftHigh1{}, rightLow1{}, rightHigh1{};
    int c = 0;
    for (; c + 2 <= in.span; c += 2) {
      ANSISCOPE_LOAD_LANES(low0, w + c * kGroup);
      ANSISCOPE_LOAD_LANES(high0, w + c * kGroup + kLanes);
      ANSISCOPE_LOAD_LANES(low1, w + (c + 1) * kGroup);
      ANSISCOPE_LOAD_LANES(high1, w + (c + 1) * kGroup + kLanes);
#if !defined(__clang__)
      // (clang checks the operands' size against the plain set that the
      // template is compiled for, before it is inlined into the wider one:
      // its builds, the fuzzing and sanitizer ones, go without.)
      __asm__("" : "+x"(low0), "+x"(high0), "+x"(low1), "+x"(high1));
#endif
      leftLow0 += low0 * l[c];
      leftHigh0 += high0 * l[c];
      rightLow0 += low0 * r[c];
      rightHigh0 += high0 * r[c];
      leftLow1 += low1 * l[c + 1];
      leftHigh1 += high1 * l[c + 1];
      rightLow1 += low1 * r[c + 1];
      rightHigh1 += high1 * r[c + 1];
    }
    if (c < in.span) {
      ANSISCOPE_LOAD_LANES(low0, w + c * kGroup);
      ANSISCOPE_LOAD_LANES(high0, w + c * kGroup + kLanes);
      leftLow0 += low0 * l[c];
      leftHigh0 += high0 * l[c];
      rightLow0 += low0 * r[c];
      rightHigh0 += high0 * r[c];
    }
    std::int32_t* mix = in.mix + 2 * kGroup * n;
    AddUnits(mix, (leftLow0 + leftLow1) * in.scale, (rightLow0 + rightLow1) * in.scale);
    AddUnits(mix + 2 * kLanes, (leftHigh0 + leftHigh1) * in.scale, (rightHigh0 + rightHigh1) * in.scale);
    NextGroup(in, first, fraction, group);
  }
  run.first = first;
  run.fraction = fraction;
  run.group = group;
}

// A group's sixteen frames in one vector: one AVX-512 register. Each
// column then takes one load of its weights and, for each side, one
// multiply-add whose source frame the instruction itself broadcasts, and
// four columns at a time go into sums of their own. Built for x86-64-v4
// only.
using Wide = float __attribute__((vector_size(kGroup * sizeof(float))));
using WideUnits = std::int32_t __attribute__((vector_size(kGroup * sizeof(std::int32_t))));

// As AddUnits, sixteen frames at once: held with the vector minimum and
// maximum, and rounded to the nearest by the conversion itself.
__attribute__((target("arch=x86-64-v4"), always_inline)) inline void AddWideUnits(std::int32_t* mix, Wide left,
                                                                                   Wide right) {
  const __m512 lowest = _mm512_set1_ps(-kHeld), highest = _mm512_set1_ps(kHeld);
  constexpr int kNearest = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC;
  const auto leftUnits = reinterpret_cast<WideUnits>(
      _mm512_cvt_roundps_epi32(_mm512_min_ps(_mm512_max_ps(left, lowest), highest), kNearest));
  const auto rightUnits = reinterpret_cast<WideUnits>(
      _mm512_cvt_roundps_epi32(_mm512_min_ps(_mm512_max_ps(right, lowest), highest), kNearest));
  WideUnits low, high;
  std::memcpy(&low, mix, sizeof low);
  std::memcpy(&high, mix + kGroup, sizeof high);
  low += __builtin_shufflevector(leftUnits, rightUnits, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
  high += __builtin_shufflevector(leftUnits, rightUnits, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
  std::memcpy(mix, &low, sizeof low);
  std::memcpy(mix + kGroup, &high, sizeof high);
}

#define ANSISCOPE_LOAD_WIDE(name, at) \
  Wide name;                          \
  std::memcpy(&name, (at), sizeof name)

__attribute__((target("arch=x86-64-v4"), always_inline)) inline void RenderWideGroupsInline(GroupRun& run) {
  const GroupRun in = run;
  const std::ptrdiff_t groupSize = static_cast<std::ptrdiff_t>(in.span) * kGroup;
  long first = in.first;
  int fraction = in.fraction;
  long group = in.group;
  for (int n = 0; n < in.groups; ++n) {
    const float* w = in.cycle + group * groupSize;
    const float* l = in.left + first;
    const float* r = in.right + first;
    Wide left0{}, right0{}, left1{}, right1{}, left2{}, right2{}, left3{}, right3{};
    int c = 0;
    for (; c + 4 <= in.span; c += 4) {
      ANSISCOPE_LOAD_WIDE(w0, w + c * kGroup);
      ANSISCOPE_LOAD_WIDE(w1, w + (c + 1) * kGroup);
      ANSISCOPE_LOAD_WIDE(w2, w + (c + 2) * kGroup);
      ANSISCOPE_LOAD_WIDE(w3, w + (c + 3) * kGroup);
      // Held in registers: each weight is loaded once, and the source
      // frames are the multiply-adds' broadcast operands.
      __asm__("" : "+v"(w0), "+v"(w1), "+v"(w2), "+v"(w3));
      left0 += w0 * l[c];
      right0 += w0 * r[c];
      left1 += w1 * l[c + 1];
      right1 += w1 * r[c + 1];
      left2 += w2 * l[c + 2];
      right2 += w2 * r[c + 2];
      left3 += w3 * l[c + 3];
      right3 += w3 * r[c + 3];
    }
    for (; c < in.span; ++c) {
      ANSISCOPE_LOAD_WIDE(w0, w + c * kGroup);
      left0 += w0 * l[c];
      right0 += w0 * r[c];
    }
    AddWideUnits(in.mix + 2 * kGroup * n, ((left0 + left1) + (left2 + left3)) * in.scale,
                 ((right0 + right1) + (right2 + right3)) * in.scale);
    NextGroup(in, first, fraction, group);
  }
  run.first = first;
  run.fraction = fraction;
  run.group = group;
}
#endif

template <bool kInterpolate>
[[gnu::always_inline]] inline void RenderRunOfStride(int stride, Run& run) {
  switch (stride) {
    case 8: return RenderRun<8, kInterpolate>(run);
    case 16: return RenderRun<16, kInterpolate>(run);
    case 24: return RenderRun<24, kInterpolate>(run);
    default: return RenderRun<32, kInterpolate>(run);
  }
}

// On x86-64 the run is built twice, for the plain instruction set and for
// AVX2 with FMA (x86-64-v3), and the groups a third time, for AVX-512
// (x86-64-v4); the first run asks the processor which it can take. The compiler's own choice (target_clones) would link libgcc's
// survey of the processor, which runs at every start of the program, also
// for --version and --png; in a virtual machine each of its questions
// traps to the host.
#if defined(__x86_64__) && defined(__GNUC__)
#define ANSISCOPE_RESAMPLER_V3 1

// What x86-64-v3 adds to the plain set, and the operating system's saving
// of the AVX registers.
bool ProcessorHasV3() {
  unsigned a, b, c, d;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
  constexpr unsigned kFma = 1u << 12, kMovbe = 1u << 22, kOsxsave = 1u << 27, kAvx = 1u << 28, kF16c = 1u << 29;
  if ((c & (kFma | kMovbe | kOsxsave | kAvx | kF16c)) != (kFma | kMovbe | kOsxsave | kAvx | kF16c)) return false;
  unsigned low, high;
  __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  if ((low & 0x6) != 0x6) return false;  // the SSE and AVX states
  if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
  constexpr unsigned kBmi1 = 1u << 3, kAvx2 = 1u << 5, kBmi2 = 1u << 8;
  if ((b & (kBmi1 | kAvx2 | kBmi2)) != (kBmi1 | kAvx2 | kBmi2)) return false;
  if (!__get_cpuid(0x80000001, &a, &b, &c, &d)) return false;
  constexpr unsigned kLzcnt = 1u << 5;
  return (c & kLzcnt) != 0;
}

// What x86-64-v4 adds to v3 (AVX-512 F, DQ, CD, BW and VL), and the
// operating system's saving of the mask and upper vector registers.
bool ProcessorHasV4() {
  if (!ProcessorHasV3()) return false;
  unsigned a, b, c, d;
  if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
  constexpr unsigned kF = 1u << 16, kDq = 1u << 17, kCd = 1u << 28, kBw = 1u << 30, kVl = 1u << 31;
  if ((b & (kF | kDq | kCd | kBw | kVl)) != (kF | kDq | kCd | kBw | kVl)) return false;
  unsigned low, high;
  __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return (low & 0xE6) == 0xE6;  // the SSE, AVX, mask and both upper halves' states
}

__attribute__((target("arch=x86-64-v3"))) void RenderExactRunV3(int stride, Run& run) {
  RenderRunOfStride<false>(stride, run);
}
__attribute__((target("arch=x86-64-v3"))) void RenderInterpolatedRunV3(int stride, Run& run) {
  RenderRunOfStride<true>(stride, run);
}
__attribute__((target("arch=x86-64-v3"))) void RenderGroupsV3(GroupRun& run) { RenderGroupsInline(run); }
__attribute__((target("arch=x86-64-v4"))) void RenderGroupsV4(GroupRun& run) { RenderWideGroupsInline(run); }
#endif

// The groups on a set whose vectors are four floats (SSE2, NEON): written
// in vectors of that size, which the compiler keeps in registers. Written
// in the eight-float vectors of the others, it builds every source frame's
// broadcast in memory and stores and loads its sums on every column, which
// costs five to ten times the time.
using Quad = float __attribute__((vector_size(4 * sizeof(float))));

#define ANSISCOPE_LOAD_QUAD(name, at) \
  Quad name;                          \
  std::memcpy(&name, (at), sizeof name)

void RenderGroupsPlain(GroupRun& run) {
  static_assert(kGroup == 4 * 4, "a group is four vectors of four frames");
  const GroupRun in = run;
  const std::ptrdiff_t groupSize = static_cast<std::ptrdiff_t>(in.span) * kGroup;
  long first = in.first;
  int fraction = in.fraction;
  long group = in.group;
  for (int n = 0; n < in.groups; ++n) {
    const float* w = in.cycle + group * groupSize;
    const float* l = in.left + first;
    const float* r = in.right + first;
    Quad left0{}, left1{}, left2{}, left3{}, right0{}, right1{}, right2{}, right3{};
    for (int c = 0; c < in.span; ++c) {
      ANSISCOPE_LOAD_QUAD(w0, w + c * kGroup);
      ANSISCOPE_LOAD_QUAD(w1, w + c * kGroup + 4);
      ANSISCOPE_LOAD_QUAD(w2, w + c * kGroup + 8);
      ANSISCOPE_LOAD_QUAD(w3, w + c * kGroup + 12);
      const Quad fromLeft = {l[c], l[c], l[c], l[c]}, fromRight = {r[c], r[c], r[c], r[c]};
      left0 += w0 * fromLeft;
      left1 += w1 * fromLeft;
      left2 += w2 * fromLeft;
      left3 += w3 * fromLeft;
      right0 += w0 * fromRight;
      right1 += w1 * fromRight;
      right2 += w2 * fromRight;
      right3 += w3 * fromRight;
    }
    std::int32_t* mix = in.mix + 2 * kGroup * n;
    AddUnits(mix, __builtin_shufflevector(left0, left1, 0, 1, 2, 3, 4, 5, 6, 7) * in.scale,
             __builtin_shufflevector(right0, right1, 0, 1, 2, 3, 4, 5, 6, 7) * in.scale);
    AddUnits(mix + 2 * kLanes, __builtin_shufflevector(left2, left3, 0, 1, 2, 3, 4, 5, 6, 7) * in.scale,
             __builtin_shufflevector(right2, right3, 0, 1, 2, 3, 4, 5, 6, 7) * in.scale);
    NextGroup(in, first, fraction, group);
  }
  run.first = first;
  run.fraction = fraction;
  run.group = group;
}

void RenderExactRunPlain(int stride, Run& run) { RenderRunOfStride<false>(stride, run); }
void RenderInterpolatedRunPlain(int stride, Run& run) { RenderRunOfStride<true>(stride, run); }

struct RunRenderers {
  void (*exact)(int, Run&);
  void (*interpolated)(int, Run&);
  void (*groups)(GroupRun&);
};

constexpr RunRenderers kPlainRenderers{RenderExactRunPlain, RenderInterpolatedRunPlain, RenderGroupsPlain};
#ifdef ANSISCOPE_RESAMPLER_V3
constexpr RunRenderers kV3Renderers{RenderExactRunV3, RenderInterpolatedRunV3, RenderGroupsV3};
constexpr RunRenderers kV4Renderers{RenderExactRunV3, RenderInterpolatedRunV3, RenderGroupsV4};
#endif

std::atomic<ResamplerInstructions> gInstructionLimit{ResamplerInstructions::kV4};

const RunRenderers& Renderers() {
  const ResamplerInstructions set = std::min(BestResamplerInstructions(), gInstructionLimit.load(std::memory_order_relaxed));
#ifdef ANSISCOPE_RESAMPLER_V3
  if (set == ResamplerInstructions::kV4) return kV4Renderers;
  if (set == ResamplerInstructions::kV3) return kV3Renderers;
#endif
  (void)set;
  return kPlainRenderers;
}

void RenderExactRun(int stride, Run& run) { Renderers().exact(stride, run); }
void RenderInterpolatedRun(int stride, Run& run) { Renderers().interpolated(stride, run); }
void RenderGroups(GroupRun& run) { Renderers().groups(run); }

static_assert(kResamplerTaps <= 32 && kResamplerTaps % kLanes == 0, "RenderRunOfStride covers strides up to 32");

}  // namespace

ResamplerInstructions BestResamplerInstructions() {
  static const ResamplerInstructions best = [] {
#ifdef ANSISCOPE_RESAMPLER_V3
    if (ProcessorHasV4()) return ResamplerInstructions::kV4;
    if (ProcessorHasV3()) return ResamplerInstructions::kV3;
#endif
    return ResamplerInstructions::kPlain;
  }();
  return best;
}

void LimitResamplerInstructions(ResamplerInstructions most) { gInstructionLimit.store(most, std::memory_order_relaxed); }

void ModResampler::Reset(int sourceRate, int outputRate) {
  sourceRate = std::max(sourceRate, 1);
  outputRate = std::max(outputRate, 1);
  const int common = std::gcd(sourceRate, outputRate);
  sourceStep_ = sourceRate / common;
  outputStep_ = outputRate / common;
  taps_ = TapsFor(sourceRate);
  stride_ = (taps_ + kLanes - 1) / kLanes * kLanes;
  exact_ = outputStep_ <= kMostExactRows;
  rowsPerFraction_ = static_cast<double>(kPhases) / outputStep_;
  // The cut-off, in cycles a source frame: a little below half the lower
  // rate, so that the transition band ends near that half.
  const double cutoff = 0.45 * std::min(1.0, static_cast<double>(outputRate) / sourceRate);
  if (exact_) {
    kernel_.assign(static_cast<std::size_t>(outputStep_ * stride_), 0.0f);
    for (int p = 0; p < outputStep_; ++p) {
      KernelRow(&kernel_[static_cast<std::size_t>(p * stride_)], taps_, stride_, cutoff,
                static_cast<double>(p) / outputStep_);
    }
  } else {
    std::vector<float> rows(static_cast<std::size_t>((kPhases + 1) * stride_));
    for (int p = 0; p <= kPhases; ++p) {
      KernelRow(&rows[static_cast<std::size_t>(p * stride_)], taps_, stride_, cutoff, static_cast<double>(p) / kPhases);
    }
    kernel_.assign(static_cast<std::size_t>(2 * kPhases * stride_), 0.0f);
    for (int p = 0; p < kPhases; ++p) {
      for (int k = 0; k < stride_; ++k) {
        const float here = rows[static_cast<std::size_t>(p * stride_ + k)];
        kernel_[static_cast<std::size_t>(2 * p * stride_ + k)] = here;
        kernel_[static_cast<std::size_t>((2 * p + 1) * stride_ + k)] = rows[static_cast<std::size_t>((p + 1) * stride_ + k)] - here;
      }
    }
  }
  LayOutCycle();
  room_ = std::max(stride_, cycleSpan_);
  // The window starts on taps_ frames of silence: the first output frame
  // is the moment before the source's first frame comes in.
  held_ = taps_;
  left_.assign(static_cast<std::size_t>(held_ + room_), 0.0f);
  right_.assign(left_.size(), 0.0f);
  first_ = 0;
  fraction_ = 0;
  cycleAt_ = 0;
  ended_ = false;
  end_ = 0;
}

void ModResampler::LayOutCycle() {
  cycle_.clear();
  cycleSpan_ = 0;
  cycleFrames_ = std::lcm(static_cast<long>(outputStep_), static_cast<long>(kGroup));
  // Output frame j of the cycle: its window's first source frame, counted
  // from the cycle's, and its fraction.
  const auto firstOf = [&](long j) { return static_cast<long>(static_cast<long long>(j) * sourceStep_ / outputStep_); };
  const auto fractionOf = [&](long j) { return static_cast<int>(static_cast<long long>(j) * sourceStep_ % outputStep_); };
  long farthest = 0;  // how far a group's last window starts past its first
  for (long j = 0; j < cycleFrames_; j += kGroup) farthest = std::max(farthest, firstOf(j + kGroup - 1) - firstOf(j));
  const long span = taps_ + farthest;
  if (cycleFrames_ * span * static_cast<long>(sizeof(float)) > kMostCycleBytes) return;
  cycleSpan_ = static_cast<int>(span);
  groupWhole_ = static_cast<int>(static_cast<long long>(kGroup) * sourceStep_ / outputStep_);
  groupPart_ = static_cast<int>(static_cast<long long>(kGroup) * sourceStep_ % outputStep_);
  cycle_.assign(static_cast<std::size_t>(cycleFrames_ * span), 0.0f);
  for (long j = 0; j < cycleFrames_; ++j) {
    const long group = j / kGroup;
    const int lane = static_cast<int>(j % kGroup);
    const long offset = firstOf(j) - firstOf(group * kGroup);
    const int fraction = fractionOf(j);
    float* column = &cycle_[static_cast<std::size_t>((group * span + offset) * kGroup + lane)];
    if (exact_) {
      const float* row = &kernel_[static_cast<std::size_t>(fraction * stride_)];
      for (int k = 0; k < taps_; ++k) column[k * kGroup] = row[k];
    } else {
      // As the frame-by-frame rendering interpolates, in double precision.
      const double at = static_cast<double>(fraction) * rowsPerFraction_;
      const int row = std::min(static_cast<int>(at), kPhases - 1);
      const double between = at - row;
      const float* here = &kernel_[static_cast<std::size_t>(2 * row * stride_)];
      const float* toNext = here + stride_;
      for (int k = 0; k < taps_; ++k) column[k * kGroup] = static_cast<float>(here[k] + between * toNext[k]);
    }
  }
}

void ModResampler::Fill(Source source, void* context, long until) {
  // What the window has passed is dropped; the rest moves to the front.
  if (first_ > 0) {
    std::copy(left_.begin() + first_, left_.begin() + held_, left_.begin());
    std::copy(right_.begin() + first_, right_.begin() + held_, right_.begin());
    held_ -= first_;
    end_ -= first_;
    until -= first_;
    first_ = 0;
  }
  if (until <= held_) return;
  if (left_.size() < static_cast<std::size_t>(until + room_)) {
    left_.resize(static_cast<std::size_t>(until + room_), 0.0f);
    right_.resize(left_.size(), 0.0f);
  }
  // Only as much is pulled as this call needs, so that what the source
  // does to its frames as they are taken (the module voice's volume) is
  // heard with this call's output, not some calls later.
  if (!ended_) {
    const int ask = static_cast<int>(until - held_);
    if (pulled_.size() < static_cast<std::size_t>(2 * ask)) pulled_.resize(static_cast<std::size_t>(2 * ask));
    const int got = source != nullptr ? std::clamp(source(context, pulled_.data(), ask), 0, ask) : 0;
    for (int i = 0; i < got; ++i) {
      left_[static_cast<std::size_t>(held_ + i)] = pulled_[static_cast<std::size_t>(2 * i)];
      right_[static_cast<std::size_t>(held_ + i)] = pulled_[static_cast<std::size_t>(2 * i + 1)];
    }
    held_ += got;
    if (got < ask) {
      ended_ = true;
      end_ = held_;
    }
  }
  // Past the end: silence.
  std::fill(left_.begin() + held_, left_.begin() + until, 0.0f);
  std::fill(right_.begin() + held_, right_.begin() + until, 0.0f);
  held_ = until;
  // The room past it weighs nothing, but is read: it is kept silent too.
  std::fill(left_.begin() + held_, left_.begin() + held_ + room_, 0.0f);
  std::fill(right_.begin() + held_, right_.begin() + held_ + room_, 0.0f);
}

void ModResampler::Render(std::int32_t* mix, int frames, float gain, Source source, void* context) {
  if (kernel_.empty() || frames <= 0 || Drained()) return;
  // The window of this call's last output frame ends here.
  const long lastFirst = first_ + (fraction_ + static_cast<long>(frames - 1) * sourceStep_) / outputStep_;
  Fill(source, context, lastFirst + taps_);
  Run run{mix,
          frames,
          gain * 32767.0f,
          kernel_.data(),
          left_.data(),
          right_.data(),
          first_,
          fraction_,
          sourceStep_ / outputStep_,
          sourceStep_ % outputStep_,
          outputStep_,
          static_cast<float>(rowsPerFraction_),
          kPhases - 1,
          ended_ ? end_ : lastFirst + 1};
  const auto frameByFrame = [&](int count) {
    run.frames = count;
    if (exact_) {
      RenderExactRun(stride_, run);
    } else {
      RenderInterpolatedRun(stride_, run);
    }
    run.mix += 2 * count;
  };
  // Once the source has ended the output stops where its sound does, which
  // only frame by frame rendering looks for.
  if (cycle_.empty() || ended_) {
    frameByFrame(frames);
  } else {
    const int head = std::min(frames, static_cast<int>((kGroup - cycleAt_ % kGroup) % kGroup));
    frameByFrame(head);
    const long cycleGroups = cycleFrames_ / kGroup;
    GroupRun groups{run.mix,
                    (frames - head) / kGroup,
                    run.scale,
                    cycle_.data(),
                    cycleSpan_,
                    ((cycleAt_ + head) / kGroup) % cycleGroups,
                    cycleGroups,
                    run.left,
                    run.right,
                    run.first,
                    run.fraction,
                    groupWhole_,
                    groupPart_,
                    outputStep_};
    RenderGroups(groups);
    run.mix += 2 * kGroup * groups.groups;
    run.first = groups.first;
    run.fraction = groups.fraction;
    frameByFrame(frames - head - kGroup * groups.groups);
  }
  cycleAt_ = (cycleAt_ + frames) % cycleFrames_;
  first_ = run.first;
  fraction_ = run.fraction;
}
