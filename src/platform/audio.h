// The program's audio output: one device, one callback that mixes the
// voices. The first voice is the PC speaker, a square wave; the MOD player
// will mix into the same output. Without a sound device the output runs on
// SDL's dummy driver: silent, with the same timing, and no error shown.
#pragma once

// Opens the output. Returns false only if not even the dummy driver opened;
// the program then runs without sound.
bool OpenAudio();
void CloseAudio();
bool AudioIsOpen();

// The speaker voice changes the moment these are called.
void AudioSpeakerTone(unsigned hz);
void AudioSpeakerOff();
