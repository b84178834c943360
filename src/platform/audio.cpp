// Placeholder until the SDL output lands: the speaker stays silent.
#include "platform/audio.h"

bool OpenAudio() { return false; }
void CloseAudio() {}
bool AudioIsOpen() { return false; }
void AudioSpeakerTone(unsigned) {}
void AudioSpeakerOff() {}
