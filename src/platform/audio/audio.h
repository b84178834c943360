// The program's audio output: one device, one callback that mixes the
// voices. The first voice is the PC speaker, a square wave; the MOD player
// will mix into the same output. Without a sound device the output runs on
// SDL's dummy driver: silent, with the same timing, and no error shown.
#pragma once

#include <cstdint>

// Opens the output. Returns false only if not even the dummy driver opened;
// the program then runs without sound.
bool OpenAudio();
// The same on a thread of its own, so that the program's first screen does
// not wait for the sound system (which may probe drivers for a tenth of a
// second). Until it has opened, tones are kept and sound once it has.
void OpenAudioInBackground();
// The same once the host has shown its first frame, which then does not
// wait for SDL and its drivers to be loaded either (the terminal program):
// the host calls AudioFirstFrameShown after it. What must know before then
// whether a device answered (WaitForAudioOpening) starts the opening itself.
void OpenAudioAfterFirstFrame();
void AudioFirstFrameShown();
// Waits for an opening under way, for what must know whether a device
// answered (the choice of sound device); at once when none is.
void WaitForAudioOpening();
// Closes the output, waiting for an opening still under way.
void CloseAudio();
// At the end of the program: stops the callbacks and leaves the device and
// the drivers to the end of the process, without waiting for SDL's threads
// (closing drains two buffers; quitting ALSA joins a thread that sleeps a
// tenth of a second). False when the opening still runs, which is not
// waited for either: the program must then end without running its static
// destructors and exit handlers (_exit), which that thread may still need.
bool LeaveAudio();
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

// The device runs only while a tone or a voice sounds: a tone or an added
// voice starts it at once; once nothing sounds and the last buffer has
// played out, AudioUpkeep pauses it, so that no callback runs and SDL's
// thread sleeps while the program is silent. The opening installs it as
// the pump's hook before every wait, the closing takes it away. Only the
// program's thread calls these.
void AudioUpkeep();
// The device is open and paused.
bool AudioPaused();
// Buffers mixed since the program started.
std::uint64_t AudioCallbacks();

// A further source of sound adds itself to the mix as a voice: `render` adds
// `frames` interleaved stereo frames at `rate` Hz to `mix`, in 16-bit units
// (the sum is clipped once, after every voice). It runs on the audio thread.
using AudioVoiceRender = void (*)(std::int32_t* mix, int frames, int rate);
// Returns false when every voice slot is taken.
bool AddAudioVoice(AudioVoiceRender render);
// When this returns, the callback no longer runs `render`.
void RemoveAudioVoice(AudioVoiceRender render);
