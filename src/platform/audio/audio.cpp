#include "platform/audio/audio.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/audio/audio_mixer.h"
#include "platform/audio/sdl_library.h"
#include "platform/machine/pump.h"

namespace {

constexpr int kWantedRate = 48000;
// 10 ms a buffer: short enough that a note starts when the program says so,
// and a whole number of milliseconds, which SDL's self-paced drivers (dummy,
// disk) need to keep real time.
constexpr int kWantedFrames = 480;
constexpr int kChannels = 2;

// The device is opened on a thread of its own at start-up (OpenAudioInBackground)
// and published here last, when it is ready; everything else of audio runs
// on the program's thread. The name has static storage: a program that ends
// while the opening still runs leaves nothing for it to find destroyed.
std::atomic<SDL_AudioDeviceID> gDevice{0};
std::atomic<int> gRate{0};
char gDriver[32] = "";
std::FILE* gLogFile = nullptr;
std::thread gOpener;
std::atomic<bool> gOpenerDone{false};
// The opening waits for the host's first frame (OpenAudioAfterFirstFrame).
bool gOpenAfterFirstFrame = false;

// The device is paused while nothing sounds, and its lock held, so that no
// callback runs and SDL's thread, which would go on writing silence a
// hundred times a second, sleeps on the lock instead. Kept by the program's
// thread, which alone pauses, locks, unlocks and starts the device.
bool gPaused = false;
// SDL's disk driver writes a recording whose length is its clock: paused,
// it goes on writing silence, and its thread is not held on the lock.
bool gHoldLock = true;
std::atomic<std::uint64_t> gCallbacks{0};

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
  Sdl()->LogSetOutputFunction(LogToFileOrNowhere, nullptr);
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
  gCallbacks.fetch_add(1, std::memory_order_relaxed);
  const int rate = gRate.load(std::memory_order_relaxed);
  const int frames = bytes / static_cast<int>(kChannels * sizeof(std::int16_t));
  const TimePoint now = Clock::now();
  // The buffer plays the real time since the one before: every moment lands
  // in exactly one buffer, whatever pace the driver keeps, and a change is
  // late by one buffer at most. After a stall only the last few buffers'
  // worth is spread out; older changes land at the start.
  const auto nominal = std::chrono::nanoseconds(1'000'000'000LL * frames / rate);
  const Clock::duration longest = 4 * nominal;
  TimePoint start = gWindowKnown ? gWindowEnd : now - nominal;
  if (now - start > longest) start = now - longest;
  gWindowKnown = true;
  gWindowEnd = now;
  MixVoices(reinterpret_cast<std::int16_t*>(stream), AudioWindow{start, now - start, frames, rate});
  gFramesMixed.fetch_add(static_cast<std::uint64_t>(frames), std::memory_order_release);
}

// Starts SDL's audio on `driver` (null: the one SDL picks, SDL_AUDIODRIVER
// first) and opens its default output.
bool OpenOn(const char* driver) {
  if (Sdl()->AudioInit(driver) != 0) return false;
  SDL_AudioSpec wanted{};
  wanted.freq = kWantedRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = kChannels;
  wanted.samples = kWantedFrames;
  wanted.callback = FillBuffer;
  SDL_AudioSpec obtained{};
  // No changes allowed: SDL converts to what the device takes. (Letting the
  // dummy driver round the buffer up to 512 frames corrupts SDL's heap.)
  // SDL opens the device paused; it is started when something sounds.
  const SDL_AudioDeviceID device = Sdl()->OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device == 0) {
    Sdl()->AudioQuit();
    return false;
  }
  gRate.store(obtained.freq);
  const char* name = Sdl()->GetCurrentAudioDriver();
  std::snprintf(gDriver, sizeof gDriver, "%s", name != nullptr ? name : "");
  gHoldLock = std::strcmp(gDriver, "disk") != 0;
  // It starts silent; the program's thread pauses it once a buffer of
  // silence has been mixed.
  gPaused = false;
  Sdl()->PauseAudioDevice(device, 0);
  gDevice.store(device, std::memory_order_release);
  return true;
}

void Hold(SDL_AudioDeviceID device, bool hold) {
  if (!gHoldLock) return;
  if (hold) {
    Sdl()->LockAudioDevice(device);
  } else {
    Sdl()->UnlockAudioDevice(device);
  }
}

// Starts the device when a tone or a voice sounds, pauses it when nothing
// does and the last buffer has played out whatever was asked for.
void UpdatePause() {
  const SDL_AudioDeviceID device = gDevice.load(std::memory_order_acquire);
  if (device == 0) return;
  if (MixerSounding()) {
    if (!gPaused) return;
    // The first buffer after a pause plays from now, not from the pause.
    gWindowKnown = false;
    Hold(device, false);
    Sdl()->PauseAudioDevice(device, 0);
    gPaused = false;
  } else if (!gPaused && MixerIdle()) {
    Sdl()->PauseAudioDevice(device, 1);
    Hold(device, true);
    gPaused = true;
  }
}

void JoinOpener() {
  if (gOpener.joinable()) gOpener.join();
}

// The opening itself, on the thread that opens: the program's or the
// background opener.
bool OpenDevice() {
  if (gDevice.load() != 0) return true;
  // Without SDL there is no sound, as without a device.
  if (Sdl() == nullptr) return false;
  RouteSdlLog();
  ResetSpeakerVoice();
  gWindowKnown = false;
  gFramesMixed.store(0);
  const int savedStderr = SilenceStderr();
  const bool opened = OpenOn(nullptr) || OpenOn("dummy");
  if (opened && std::strcmp(gDriver, "alsa") == 0) QuietAlsa();
  RestoreStderr(savedStderr);
  return opened;
}

}  // namespace

// Before every sleep the pump lets the device pause once it has played out
// its last tone; installed by the program's thread, which runs the pump.
bool OpenAudio() {
  SetPumpWaitHook(AudioUpkeep);
  return OpenDevice();
}

void OpenAudioInBackground() {
  if (gOpener.joinable() || gDevice.load() != 0) return;
  SetPumpWaitHook(AudioUpkeep);
  gOpenerDone.store(false);
  // The process's signals keep being handled on its first thread; SDL's
  // threads, started from this one, take the same mask.
  sigset_t all, saved;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &saved);
  gOpener = std::thread([] {
    OpenDevice();
    // SDL keeps its error messages per thread; this thread is not SDL's
    // own, so they are given back here.
    if (const SdlLibrary* sdl = Sdl()) sdl->TLSCleanup();
    gOpenerDone.store(true, std::memory_order_release);
  });
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

void OpenAudioAfterFirstFrame() {
  if (gOpener.joinable() || gDevice.load() != 0) return;
  SetPumpWaitHook(AudioUpkeep);
  gOpenAfterFirstFrame = true;
}

void AudioFirstFrameShown() {
  if (!gOpenAfterFirstFrame) return;
  gOpenAfterFirstFrame = false;
  OpenAudioInBackground();
}

void WaitForAudioOpening() {
  AudioFirstFrameShown();
  JoinOpener();
}

void CloseAudio() {
  gOpenAfterFirstFrame = false;
  JoinOpener();
  SetPumpWaitHook(nullptr);
  const SDL_AudioDeviceID device = gDevice.load();
  if (device == 0) return;
  // Closing waits for SDL's thread, which must not be left on the lock.
  if (gPaused) Hold(device, false);
  const int savedStderr = SilenceStderr();
  Sdl()->CloseAudioDevice(device);
  Sdl()->AudioQuit();
  RestoreStderr(savedStderr);
  gDevice.store(0);
  gRate.store(0);
  gDriver[0] = '\0';
  gPaused = false;
}

bool LeaveAudio() {
  if (gOpener.joinable() && !gOpenerDone.load(std::memory_order_acquire)) {
    gOpener.detach();
    return false;
  }
  JoinOpener();
  // Closing would wait for SDL's thread to drain two buffers, and quitting
  // the ALSA driver for its hot-plug thread, which sleeps a tenth of a
  // second between its looks: the device is paused and held instead, and
  // left with the drivers to the end of the process.
  const SDL_AudioDeviceID device = gDevice.load();
  if (device != 0 && !gPaused) {
    Sdl()->PauseAudioDevice(device, 1);
    Hold(device, true);
    gPaused = true;
  }
  return true;
}

bool AudioIsOpen() { return gDevice.load(std::memory_order_acquire) != 0; }
const char* AudioDriverName() { return AudioIsOpen() ? gDriver : ""; }
int AudioOutputRate() { return AudioIsOpen() ? gRate.load() : 0; }
std::uint64_t AudioFramesMixed() { return gFramesMixed.load(std::memory_order_acquire); }
bool AudioPaused() { return AudioIsOpen() && gPaused; }
std::uint64_t AudioCallbacks() { return gCallbacks.load(std::memory_order_relaxed); }

void AudioSpeakerTone(unsigned hz) {
  SpeakerVoiceChange(hz, Clock::now());
  UpdatePause();
}

void AudioSpeakerOff() {
  SpeakerVoiceChange(0, Clock::now());
  UpdatePause();
}

void AudioUpkeep() { UpdatePause(); }

bool AddAudioVoice(AudioVoiceRender render) {
  const bool added = AddMixerVoice(render);
  UpdatePause();
  return added;
}

void RemoveAudioVoice(AudioVoiceRender render) {
  RemoveMixerVoice(render);
  // A callback that is running may still hold the voice; SDL's device lock
  // waits for it to finish.
  if (const SDL_AudioDeviceID device = gDevice.load(std::memory_order_acquire); device != 0) {
    Sdl()->LockAudioDevice(device);
    Sdl()->UnlockAudioDevice(device);
  }
}
