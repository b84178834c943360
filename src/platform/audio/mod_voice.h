// The module's voice in the audio output: on the audio thread it renders
// the loaded module at the chosen rate, brings it to the output's rate
// with the resampler, and adds it to the mix. The player (mod_player.cpp)
// hands it a module and takes it back; nothing else touches it.
#pragma once

#include <cstdint>

struct openmpt_module_ext;

// Registers the voice for `module`, rendered at `sourceRate` Hz; with
// `speaker` the sound goes through the speaker's timbre (mono, coarse,
// thin). The volumes last set apply from the first buffer on. False when
// no voice slot is free.
bool StartModVoice(openmpt_module_ext* module, int sourceRate, bool speaker);
// Unregisters the voice; when it returns the audio thread has let go of
// the module.
void StopModVoice();
// The module has rendered its last frame and the resampler has drained.
bool ModVoiceFinished();
// Channels 1 to 4, one byte each, channel 1 in the low byte.
void SetModVoiceVolumes(std::uint32_t packed);
