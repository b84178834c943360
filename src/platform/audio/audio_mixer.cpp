#include "platform/audio/audio_mixer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// The speaker's changes travel from the program's thread to the callback in
// a ring with one writer and one reader, so neither side ever waits.
struct SpeakerEvent {
  TimePoint at;
  unsigned hz;
};
constexpr std::size_t kRingSize = 1024;
std::array<SpeakerEvent, kRingSize> gRing;
std::atomic<std::size_t> gRingHead{0};  // written by the program
std::atomic<std::size_t> gRingTail{0};  // written by the callback
// When the ring was full (no callback ran for a long time), the last change
// asked for still wins.
std::atomic<bool> gRingOverflowed{false};
std::atomic<unsigned> gLatestHz{0};
// Set while the device is closed: the first buffer starts from the last
// change asked for.
std::atomic<bool> gApplyLatest{false};
// 1 + the ring position up to which the last buffer mixed every change,
// when that buffer was silent (no tone, no voice); 0 when it was not.
std::atomic<std::size_t> gMixedSilentThrough{0};

// The voice itself: touched by the callback only.
unsigned gVoiceHz = 0;
double gPhase = 0;  // 0 to 1 over one period; the first half is high

std::array<std::atomic<AudioVoiceRender>, kMaxAudioVoices> gVoices{};

constexpr int kChunkFrames = 256;

void ApplySpeaker(unsigned hz, int rate) {
  // A tone at or above half the sampling rate cannot be drawn; it would
  // only alias, and the PC's speaker was inaudible up there too.
  if (hz == 0 || 2 * static_cast<long long>(hz) >= rate) {
    gVoiceHz = 0;
    return;
  }
  if (gVoiceHz == 0) gPhase = 0;  // a tone starts on its rising edge
  gVoiceHz = hz;
}

// The correction that rounds off a square wave's step over one sample on
// either side, so that high notes do not alias into rough noise.
double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

void RenderSquare(std::int32_t* mix, int first, int last, int rate) {
  if (gVoiceHz == 0) return;
  const double dt = static_cast<double>(gVoiceHz) / rate;
  for (int i = first; i < last; ++i) {
    double value = gPhase < 0.5 ? 1.0 : -1.0;
    value += PolyBlep(gPhase, dt);
    double half = gPhase + 0.5;
    if (half >= 1.0) half -= 1.0;
    value -= PolyBlep(half, dt);
    const auto sample = static_cast<std::int32_t>(std::lround(value * kSpeakerLevel));
    mix[2 * i] += sample;
    mix[2 * i + 1] += sample;
    gPhase += dt;
    if (gPhase >= 1.0) gPhase -= 1.0;
  }
}

void RenderSpeaker(std::int32_t* mix, const AudioWindow& window) {
  const TimePoint end = window.start + window.length;
  int frame = 0;
  if (gApplyLatest.exchange(false, std::memory_order_acq_rel)) {
    ApplySpeaker(gLatestHz.load(std::memory_order_relaxed), window.rate);
  }
  std::size_t tail = gRingTail.load(std::memory_order_relaxed);
  const std::size_t head = gRingHead.load(std::memory_order_acquire);
  while (tail != head) {
    const SpeakerEvent& event = gRing[tail % kRingSize];
    if (event.at >= end) break;
    int at = 0;
    if (event.at > window.start && window.length.count() > 0) {
      at = static_cast<int>((event.at - window.start) * static_cast<long long>(window.frames) / window.length);
      at = std::clamp(at, 0, window.frames);
    }
    if (at > frame) {
      RenderSquare(mix, frame, at, window.rate);
      frame = at;
    }
    ApplySpeaker(event.hz, window.rate);
    ++tail;
  }
  gRingTail.store(tail, std::memory_order_release);
  if (tail == head && gRingOverflowed.exchange(false, std::memory_order_acq_rel)) {
    ApplySpeaker(gLatestHz.load(std::memory_order_relaxed), window.rate);
  }
  RenderSquare(mix, frame, window.frames, window.rate);
}

// The mix to 16 bits, clipped. SSE2's saturating pack clips four units of
// each of two vectors in one instruction; elsewhere, groups of a fixed
// size, which the compiler turns into vector operations as it can. The rest
// one by one.
void ClipInto(std::int16_t* out, const std::int32_t* mix, int count) {
  int i = 0;
#ifdef __SSE2__
  for (; i + 8 <= count; i += 8) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mix + i));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mix + i + 4));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(low, high));
  }
#else
  constexpr int kGroup = 16;
  for (; i + kGroup <= count; i += kGroup) {
    for (int k = 0; k < kGroup; ++k) out[i + k] = static_cast<std::int16_t>(std::clamp<std::int32_t>(mix[i + k], -32768, 32767));
  }
#endif
  for (; i < count; ++i) out[i] = static_cast<std::int16_t>(std::clamp<std::int32_t>(mix[i], -32768, 32767));
}

}  // namespace

void SpeakerVoiceChange(unsigned hz, TimePoint at) {
  gLatestHz.store(hz, std::memory_order_relaxed);
  const std::size_t head = gRingHead.load(std::memory_order_relaxed);
  if (head - gRingTail.load(std::memory_order_acquire) >= kRingSize) {
    gRingOverflowed.store(true, std::memory_order_release);
    return;
  }
  gRing[head % kRingSize] = SpeakerEvent{at, hz};
  gRingHead.store(head + 1, std::memory_order_release);
}

void ResetSpeakerVoice() {
  gRingTail.store(gRingHead.load());
  gRingOverflowed.store(false);
  gVoiceHz = 0;
  gPhase = 0;
  gMixedSilentThrough.store(0);
  // The device's rate is not known here; a first buffer applies it again.
  // Only the callback's side of the ring is touched: the program may ask
  // for changes meanwhile, from its own thread.
  gApplyLatest.store(true);
}

bool MixerIdle() {
  if (gLatestHz.load(std::memory_order_relaxed) != 0) return false;
  for (auto& slot : gVoices) {
    if (slot.load(std::memory_order_acquire) != nullptr) return false;
  }
  return gMixedSilentThrough.load(std::memory_order_acquire) == gRingHead.load(std::memory_order_relaxed) + 1;
}

bool MixerSounding() {
  if (gLatestHz.load(std::memory_order_relaxed) != 0) return true;
  for (auto& slot : gVoices) {
    if (slot.load(std::memory_order_acquire) != nullptr) return true;
  }
  return false;
}

bool AddMixerVoice(AudioVoiceRender render) {
  if (render == nullptr) return false;
  for (auto& slot : gVoices) {
    AudioVoiceRender empty = nullptr;
    if (slot.compare_exchange_strong(empty, render)) return true;
  }
  return false;
}

void RemoveMixerVoice(AudioVoiceRender render) {
  for (auto& slot : gVoices) {
    AudioVoiceRender expected = render;
    slot.compare_exchange_strong(expected, nullptr);
  }
}

void MixVoices(std::int16_t* out, const AudioWindow& window) {
  std::array<std::int32_t, 2 * kChunkFrames> mix;
  bool voiced = false;
  for (int first = 0; first < window.frames; first += kChunkFrames) {
    const int frames = std::min(kChunkFrames, window.frames - first);
    const AudioWindow chunk{window.start + window.length * first / window.frames,
                            window.length * frames / window.frames, frames, window.rate};
    std::fill(mix.begin(), mix.begin() + 2 * frames, 0);
    RenderSpeaker(mix.data(), chunk);
    for (auto& slot : gVoices) {
      if (AudioVoiceRender render = slot.load(std::memory_order_acquire)) {
        render(mix.data(), frames, window.rate);
        voiced = true;
      }
    }
    ClipInto(out + 2 * first, mix.data(), 2 * frames);
  }
  // What lets the program pause the device: every change it asked for is
  // mixed, and the buffer was silent.
  const std::size_t tail = gRingTail.load(std::memory_order_relaxed);
  const bool silent = !voiced && gVoiceHz == 0 && tail == gRingHead.load(std::memory_order_acquire);
  gMixedSilentThrough.store(silent ? tail + 1 : 0, std::memory_order_release);
}
