#include "platform/audio.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/audio_mixer.h"

namespace {

constexpr int kWantedRate = 48000;
// 10 ms a buffer: short enough that a note starts when the program says so,
// and a whole number of milliseconds, which SDL's self-paced drivers (dummy,
// disk) need to keep real time.
constexpr int kWantedFrames = 480;
constexpr int kChannels = 2;

SDL_AudioDeviceID gDevice = 0;
int gRate = 0;
std::string gDriver;
std::FILE* gLogFile = nullptr;

// Frames mixed since the output opened: a place in the sound the device
// plays, read by other threads.
std::atomic<std::uint64_t> gFramesMixed{0};

// The callback's own clock: where the last buffer's stretch of real time ended.
TimePoint gWindowEnd;
bool gWindowKnown = false;

// SDL's messages never reach the terminal, which holds the picture: they go
// to the file named by ANSISCOPE_AUDIO_LOG, or nowhere.
void LogToFileOrNowhere(void*, int, SDL_LogPriority, const char* message) {
  if (gLogFile == nullptr) return;
  std::fprintf(gLogFile, "%s\n", message);
  std::fflush(gLogFile);
}

void RouteSdlLog() {
  SDL_LogSetOutputFunction(LogToFileOrNowhere, nullptr);
  if (gLogFile != nullptr) std::fclose(gLogFile);
  gLogFile = nullptr;
  if (const char* path = std::getenv("ANSISCOPE_AUDIO_LOG"); path != nullptr && *path != '\0') {
    gLogFile = std::fopen(path, "ae");
  }
}

// ALSA's library writes its complaints to stderr by itself, while a driver
// is being opened and later on any underrun. Opening is done with stderr on
// /dev/null; for later, its error handler is replaced once SDL has loaded it.
int SilenceStderr() {
  std::fflush(stderr);
  const int saved = ::dup(STDERR_FILENO);
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null >= 0) {
    ::dup2(null, STDERR_FILENO);
    ::close(null);
  }
  return saved;
}

void RestoreStderr(int saved) {
  if (saved < 0) return;
  std::fflush(stderr);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
}

void DropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsa() {
  using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(ErrorHandler);
  // Only a library that SDL has already loaded is touched; none is loaded here.
  void* alsa = ::dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
  if (alsa == nullptr) return;
  if (auto set = reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler"))) set(DropAlsaMessage);
  ::dlclose(alsa);
}

void FillBuffer(void*, Uint8* stream, int bytes) {
  const int frames = bytes / static_cast<int>(kChannels * sizeof(std::int16_t));
  const TimePoint now = Clock::now();
  // The buffer plays the real time since the one before: every moment lands
  // in exactly one buffer, whatever pace the driver keeps, and a change is
  // late by one buffer at most. After a stall only the last few buffers'
  // worth is spread out; older changes land at the start.
  const auto nominal = std::chrono::nanoseconds(1'000'000'000LL * frames / gRate);
  const Clock::duration longest = 4 * nominal;
  TimePoint start = gWindowKnown ? gWindowEnd : now - nominal;
  if (now - start > longest) start = now - longest;
  gWindowKnown = true;
  gWindowEnd = now;
  MixVoices(reinterpret_cast<std::int16_t*>(stream), AudioWindow{start, now - start, frames, gRate});
  gFramesMixed.fetch_add(static_cast<std::uint64_t>(frames), std::memory_order_release);
}

// Starts SDL's audio on `driver` (null: the one SDL picks, SDL_AUDIODRIVER
// first) and opens its default output.
bool OpenOn(const char* driver) {
  if (SDL_AudioInit(driver) != 0) return false;
  SDL_AudioSpec wanted{};
  wanted.freq = kWantedRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = kChannels;
  wanted.samples = kWantedFrames;
  wanted.callback = FillBuffer;
  SDL_AudioSpec obtained{};
  // No changes allowed: SDL converts to what the device takes. (Letting the
  // dummy driver round the buffer up to 512 frames corrupts SDL's heap.)
  gDevice = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (gDevice == 0) {
    SDL_AudioQuit();
    return false;
  }
  gRate = obtained.freq;
  const char* name = SDL_GetCurrentAudioDriver();
  gDriver = name != nullptr ? name : "";
  return true;
}

}  // namespace

bool OpenAudio() {
  if (gDevice != 0) return true;
  RouteSdlLog();
  ResetSpeakerVoice();
  gWindowKnown = false;
  gFramesMixed.store(0);
  const int savedStderr = SilenceStderr();
  const bool opened = OpenOn(nullptr) || OpenOn("dummy");
  if (opened && gDriver == "alsa") QuietAlsa();
  RestoreStderr(savedStderr);
  if (!opened) return false;
  SDL_PauseAudioDevice(gDevice, 0);
  return true;
}

void CloseAudio() {
  if (gDevice == 0) return;
  const int savedStderr = SilenceStderr();
  SDL_CloseAudioDevice(gDevice);
  SDL_AudioQuit();
  RestoreStderr(savedStderr);
  gDevice = 0;
  gRate = 0;
  gDriver.clear();
}

bool AudioIsOpen() { return gDevice != 0; }
const char* AudioDriverName() { return gDriver.c_str(); }
int AudioOutputRate() { return gRate; }
std::uint64_t AudioFramesMixed() { return gFramesMixed.load(std::memory_order_acquire); }

void AudioSpeakerTone(unsigned hz) { SpeakerVoiceChange(hz, Clock::now()); }
void AudioSpeakerOff() { SpeakerVoiceChange(0, Clock::now()); }

bool AddAudioVoice(AudioVoiceRender render) { return AddMixerVoice(render); }

void RemoveAudioVoice(AudioVoiceRender render) {
  RemoveMixerVoice(render);
  // A callback that is running may still hold the voice; SDL's device lock
  // waits for it to finish.
  if (gDevice != 0) {
    SDL_LockAudioDevice(gDevice);
    SDL_UnlockAudioDevice(gDevice);
  }
}
