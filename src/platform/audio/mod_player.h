// The module player: one music module at a time, rendered by libopenmpt at
// the rate the user chose and mixed into the audio output as a voice of its
// own beside the speaker. Any format that libopenmpt plays counts as a
// module. The operations return at once; the music plays on the audio
// thread while the program goes on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The output devices, by their numbers in the device menu.
inline constexpr int kPcSpeakerDevice = 0;
inline constexpr int kSoundBlasterDevice = 7;
inline constexpr int kNoSoundDevice = 15;

// The results of LoadAndPlayModule.
inline constexpr std::uint16_t kModulePlaying = 0;
inline constexpr std::uint16_t kNotAModule = 1;
inline constexpr std::uint16_t kModuleAlreadyLoaded = 2;
inline constexpr std::uint16_t kModuleOutOfMemory = 4;

// The loop modes: for ever, or once and then silent (still loaded).
inline constexpr int kLoopForever = 4;
inline constexpr int kPlayOnce = 0;

// A module file is read whole into memory, up to this size; a larger file
// is refused unread as no module, so that a file of hundreds of megabytes
// neither takes the memory nor the time.
inline constexpr std::size_t kMaxModuleBytes = 32u << 20;

// Sets the volumes of channels 1 to 4 (the low 8 bits count: 0 silent, 255
// full) for the module that plays and the next one. A module with more
// channels gives channel k the volume of channel ((k - 1) mod 4) + 1. The
// audio thread takes them up in its next buffer.
void SetChannelVolumes(std::uint16_t v1, std::uint16_t v2, std::uint16_t v3, std::uint16_t v4);

// Loads `path` and starts it on `device` at `rate` Hz; `option` is unused.
// `loop` kLoopForever plays for ever, anything else once. `result` is one of
// the results above. The file is probed before it is loaded; a file that
// cannot be opened or read at all is result kNotAModule too, and
// LastModuleOpenError tells why.
void LoadAndPlayModule(const std::string& path, int device, int rate, int option, int loop, std::uint16_t& result);

// Stops and frees the module, also one that has played to its end; does
// nothing when none is loaded. When it returns, the audio thread no longer
// touches the module.
void StopModule();

bool ModuleLoaded();
// What the loaded module was started with (all 0 while none is loaded).
struct ModuleStart {
  int device = 0;
  int rate = 0;
  int loop = 0;
};
ModuleStart LoadedModuleStart();
// The module has played to its end (loop once): loaded but silent.
bool ModuleFinished();
// Why the last LoadAndPlayModule could not open or read its file: an errno
// value or kNotRegularFile (platform/machine/open_for_reading.h); 0 when it could.
int LastModuleOpenError();
// Why no file can be played as a module at all: libopenmpt, which is loaded
// at the first probe, could not be (the loader's message, which names it);
// "" when it has been loaded or not yet been tried. Every file is then
// result kNotAModule.
std::string ModuleLibraryRefusal();

// What libopenmpt makes of `bytes` as a whole file: kModulePlaying when it
// loads (the module is freed again), kNotAModule or kModuleOutOfMemory
// otherwise. Plays nothing; the probe-and-load path of LoadAndPlayModule.
std::uint16_t ProbeAndLoadModule(const void* bytes, std::size_t size);
