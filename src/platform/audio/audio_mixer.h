// The mixer behind the audio output: the speaker voice and the voices that
// other parts add. The output's callback calls MixVoices for every buffer;
// nothing here knows about the device.
#pragma once

#include <cstdint>

#include "platform/audio/audio.h"
#include "platform/machine/host.h"

// The stretch of real time that one buffer plays: events stamped inside it
// land at their own place in the buffer, so a tone lasts as long as the
// program held it, not a whole number of buffers.
struct AudioWindow {
  TimePoint start;
  Clock::duration length;
  int frames;
  int rate;
};

inline constexpr int kMaxAudioVoices = 4;
// The speaker's square wave swings this far either side of zero.
inline constexpr std::int32_t kSpeakerLevel = 6000;

// Fills `out` with window.frames interleaved stereo frames.
void MixVoices(std::int16_t* out, const AudioWindow& window);

// The program's side of the speaker: a change at a moment of real time.
// 0 switches the speaker off.
void SpeakerVoiceChange(unsigned hz, TimePoint at);
// Forgets pending changes and starts from the last one asked for. Only while
// no callback runs.
void ResetSpeakerVoice();

// The program's side, for pausing the device while nothing sounds: whether
// a tone is asked for or a voice is in the mix (a voice counts as sounding
// for as long as it is added, whatever it renders), and whether, besides,
// the last buffer mixed was silent with every change asked for in it.
bool MixerSounding();
bool MixerIdle();

bool AddMixerVoice(AudioVoiceRender render);
void RemoveMixerVoice(AudioVoiceRender render);
