// The program's audio output: one device, one callback that mixes the
// voices. The first voice is the PC speaker, a square wave; the MOD player
// will mix into the same output. Without a sound device the output runs on
// SDL's dummy driver: silent, with the same timing, and no error shown.
#pragma once

#include <cstdint>

// Opens the output. Returns false only if not even the dummy driver opened;
// the program then runs without sound.
bool OpenAudio();
void CloseAudio();
bool AudioIsOpen();
// The driver in use ("pulseaudio", "alsa", "dummy", ...); "" while closed.
const char* AudioDriverName();
// The output's sampling rate in Hz; 0 while closed.
int AudioOutputRate();
// The frames the output has mixed since it opened. A change made after this
// is read is in the sound no later than two buffers past that place, however
// busy the machine: the buffer being mixed, then the next.
std::uint64_t AudioFramesMixed();

// The speaker voice changes the moment these are called.
void AudioSpeakerTone(unsigned hz);
void AudioSpeakerOff();

// A further source of sound adds itself to the mix as a voice: `render` adds
// `frames` interleaved stereo frames at `rate` Hz to `mix`, in 16-bit units
// (the sum is clipped once, after every voice). It runs on the audio thread.
using AudioVoiceRender = void (*)(std::int32_t* mix, int frames, int rate);
// Returns false when every voice slot is taken.
bool AddAudioVoice(AudioVoiceRender render);
// When this returns, the callback no longer runs `render`.
void RemoveAudioVoice(AudioVoiceRender render);
