#include "platform/audio/mod_voice.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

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

std::atomic<std::uint32_t> gVolumes{0xFFFFFFFFu};
std::atomic<bool> gFinished{false};

// The speaker could only be switched on and off: sound came out of it as a
// few levels, through a small cone that gave no bass. So: one channel, 32
// steps between the extremes, and a high pass near 250 Hz.
constexpr float kSpeakerSteps = 16.0f;
constexpr float kSpeakerGain = 0.7f;

void ApplyVolumes() {
  const std::uint32_t wanted = gVolumes.load(std::memory_order_relaxed);
  if (gVolumesApplied && wanted == gAppliedVolumes) return;
  gAppliedVolumes = wanted;
  gVolumesApplied = true;
  if (!gHasInteractive) return;
  const OpenmptLibrary& openmpt = *Openmpt();
  const std::int32_t channels = openmpt.module_get_num_channels(openmpt.module_ext_get_module(gModule));
  for (std::int32_t k = 0; k < channels; ++k) {
    const std::uint32_t volume = (wanted >> (8 * (k % 4))) & 0xFFu;
    gInteractive.set_channel_volume(gModule, k, volume / 255.0);
  }
}

int RenderSource(void*, float* stereo, int frames) {
  const OpenmptLibrary& openmpt = *Openmpt();
  openmpt_module* module = openmpt.module_ext_get_module(gModule);
  const int got = static_cast<int>(
      openmpt.module_read_interleaved_float_stereo(module, gSourceRate, static_cast<std::size_t>(frames), stereo));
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
