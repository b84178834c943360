#include "platform/audio/mod_voice.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/mod_resampler.h"
#include "platform/audio/openmpt_library.h"

namespace {

// Written by the program's thread only while the voice is not registered;
// read by the audio thread only while it is.
openmpt_module_ext* gModule = nullptr;
openmpt_module_ext_interface_interactive gInteractive{};
bool gHasInteractive = false;
int gSourceRate = 0;
bool gSpeaker = false;

// The audio thread's own state.
ModResampler gResampler;
int gOutputRate = 0;
std::uint32_t gAppliedVolumes = 0xFFFFFFFFu;
bool gVolumesApplied = false;
float gSpeakerLow = 0;  // the speaker's high-pass memory
float gSpeakerLast = 0;

// The module is rendered a stretch at a time, kAheadMs of it, into gAhead:
// a call into the library costs several times more after the audio thread
// has slept than back to back, so one call in ten buffers costs less than
// one in each. What changes the sound soon (the volume) is applied as the
// frames are taken from it, not as they are rendered.
constexpr int kAheadMs = 100;
std::vector<float> gAhead;  // interleaved stereo, room laid out at start
int gAheadFirst = 0;        // the first frame not yet taken
int gAheadHeld = 0;         // frames rendered into it
bool gModuleEnded = false;  // the library gave fewer frames than asked

// The volume that every channel shares is a gain on the frames as they are
// taken; only the channels' shares of it, which the program never sets
// apart, go to the library, and are heard from the next stretch on. The
// gain moves to a new value over kRampMs, as the library ramps a channel's.
constexpr int kRampMs = 5;
float gGain = 1;        // the gain now
float gGainWanted = 1;  // where it moves to
float gGainStep = 0;    // per source frame, while it moves

std::atomic<std::uint32_t> gVolumes{0xFFFFFFFFu};
std::atomic<bool> gFinished{false};

// The speaker could only be switched on and off: sound came out of it as a
// few levels, through a small cone that gave no bass. So: one channel, 32
// steps between the extremes, and a high pass near 250 Hz.
constexpr float kSpeakerSteps = 16.0f;
constexpr float kSpeakerGain = 0.7f;

// The loudest channel's volume is the shared gain; the channels' volumes
// over it go to the library (all 1 when they are alike). When all are
// silent the shares stay as they were.
void ApplyVolumes() {
  const std::uint32_t wanted = gVolumes.load(std::memory_order_relaxed);
  if (gVolumesApplied && wanted == gAppliedVolumes) return;
  std::array<std::uint32_t, 4> volume{};
  std::uint32_t loudest = 0;
  for (int k = 0; k < 4; ++k) {
    volume[k] = (wanted >> (8 * k)) & 0xFFu;
    loudest = std::max(loudest, volume[k]);
  }
  gGainWanted = static_cast<float>(loudest) / 255.0f;
  if (!gVolumesApplied) gGain = gGainWanted;
  gGainStep = (gGainWanted - gGain) / static_cast<float>(std::max(1, gSourceRate * kRampMs / 1000));
  gAppliedVolumes = wanted;
  gVolumesApplied = true;
  if (!gHasInteractive || loudest == 0) return;
  const OpenmptLibrary& openmpt = *Openmpt();
  const std::int32_t channels = openmpt.module_get_num_channels(openmpt.module_ext_get_module(gModule));
  for (std::int32_t k = 0; k < channels; ++k) {
    gInteractive.set_channel_volume(gModule, k, static_cast<double>(volume[k % 4]) / loudest);
  }
}

// The next stretch of the module into gAhead, once what it held is taken.
void RenderAhead() {
  const OpenmptLibrary& openmpt = *Openmpt();
  const int room = static_cast<int>(gAhead.size() / 2);
  gAheadHeld = static_cast<int>(openmpt.module_read_interleaved_float_stereo(
      openmpt.module_ext_get_module(gModule), gSourceRate, static_cast<std::size_t>(room), gAhead.data()));
  gAheadFirst = 0;
  if (gAheadHeld < room) gModuleEnded = true;
}

float NextGain() {
  if (gGainStep == 0) return gGain;
  gGain += gGainStep;
  if ((gGainStep > 0) == (gGain >= gGainWanted)) {
    gGain = gGainWanted;
    gGainStep = 0;
  }
  return gGain;
}

int RenderSource(void*, float* stereo, int frames) {
  int got = 0;
  while (got < frames) {
    if (gAheadFirst == gAheadHeld) {
      if (gModuleEnded) break;
      RenderAhead();
      continue;
    }
    const int take = std::min(frames - got, gAheadHeld - gAheadFirst);
    const float* from = gAhead.data() + 2 * gAheadFirst;
    float* to = stereo + 2 * got;
    for (int i = 0; i < take; ++i) {
      const float gain = NextGain();
      to[2 * i] = gain * from[2 * i];
      to[2 * i + 1] = gain * from[2 * i + 1];
    }
    gAheadFirst += take;
    got += take;
  }
  if (gSpeaker) {
    const float pole = std::exp(-2.0f * 3.14159265f * 250.0f / static_cast<float>(gSourceRate));
    for (int i = 0; i < got; ++i) {
      const float mono = 0.5f * (stereo[2 * i] + stereo[2 * i + 1]);
      const float coarse = std::round(std::clamp(mono, -1.0f, 1.0f) * kSpeakerSteps) / kSpeakerSteps;
      // A one-pole high pass: the cone moves air only when the level changes.
      gSpeakerLow = pole * (gSpeakerLow + coarse - gSpeakerLast);
      gSpeakerLast = coarse;
      stereo[2 * i] = stereo[2 * i + 1] = kSpeakerGain * gSpeakerLow;
    }
  }
  return got;
}

void RenderModVoice(std::int32_t* mix, int frames, int rate) {
  if (gModule == nullptr) return;
  if (rate != gOutputRate) {
    gOutputRate = rate;
    gResampler.Reset(gSourceRate, rate);
  }
  ApplyVolumes();
  gResampler.Render(mix, frames, 1.0f, RenderSource, nullptr);
  if (gResampler.Drained()) gFinished.store(true, std::memory_order_release);
}

}  // namespace

bool StartModVoice(openmpt_module_ext* module, int sourceRate, bool speaker) {
  gModule = module;
  gSourceRate = sourceRate;
  gSpeaker = speaker;
  gHasInteractive = Openmpt()->module_ext_get_interface(module, LIBOPENMPT_EXT_C_INTERFACE_INTERACTIVE, &gInteractive,
                                                     sizeof gInteractive) != 0;
  // The resampler's tables take a few milliseconds to lay out for some
  // rates: where the output's rate is known they are laid out here, before
  // the voice is registered, and not in the audio thread's first buffer.
  gOutputRate = AudioOutputRate();
  if (gOutputRate > 0) gResampler.Reset(gSourceRate, gOutputRate);
  gAhead.assign(2 * static_cast<std::size_t>(std::max(1, sourceRate * kAheadMs / 1000)), 0.0f);
  gAheadFirst = gAheadHeld = 0;
  gModuleEnded = false;
  gVolumesApplied = false;
  gSpeakerLow = gSpeakerLast = 0;
  gFinished.store(false);
  if (AddAudioVoice(RenderModVoice)) return true;
  gModule = nullptr;
  return false;
}

void StopModVoice() {
  RemoveAudioVoice(RenderModVoice);
  gModule = nullptr;
  gFinished.store(false);
}

bool ModVoiceFinished() { return gFinished.load(std::memory_order_acquire); }

void SetModVoiceVolumes(std::uint32_t packed) { gVolumes.store(packed, std::memory_order_relaxed); }
