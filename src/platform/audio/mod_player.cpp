/*
 * Reads a music file whole into memory, has libopenmpt probe and load it, and hands the module to
 * the voice that the audio thread renders. One global pointer holds the loaded module and decides
 * what is allowed: a load is refused while it is set, and a stop clears it. Loading and the
 * dry-run probe share one path, so both judge the same bytes alike.
 */
#include "platform/audio/mod_player.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <vector>

#include "platform/audio/mod_voice.h"
#include "platform/audio/openmpt_library.h"
#include "platform/machine/folder.h"
#include "platform/machine/open_for_reading.h"

// A module in an archive is read into memory before the player sees it.
static_assert(kMaxModuleBytes == kMaxMemberBytes, "the player takes what an archive member may hold");

namespace {

// Owns the module from a successful start until StopModule; null means that a new one may be
// loaded.
openmpt_module_ext* gLoaded = nullptr;
ModuleStart gStart;
int gLastOpenError = 0;

// libopenmpt's messages never reach the terminal, which holds the picture.
void DropLogMessage(const char*, void*) {}

// Tells libopenmpt neither to log nor to store an error; the callers read it from the error
// argument that they pass.
int KeepErrorQuiet(int, void*) { return OPENMPT_ERROR_FUNC_RESULT_NONE; }

// One byte a channel, the first lowest: 255, 128, 0, 64 become 0x400080FF. Higher bits are
// dropped, so 256 counts as 0.
std::uint32_t PackedVolumes(std::uint16_t v1, std::uint16_t v2, std::uint16_t v3, std::uint16_t v4) {
  return (v1 & 0xFFu) | (v2 & 0xFFu) << 8 | (v3 & 0xFFu) << 16 | static_cast<std::uint32_t>(v4 & 0xFFu) << 24;
}

// Reads the whole file into `bytes`: an errno value (or kNotRegularFile)
// when it cannot be read, 0 otherwise. A file above the cap is left unread
// with `tooLarge` set.
int ReadModuleFile(const std::string& path, std::vector<unsigned char>& bytes, bool& tooLarge) {
  int error = 0;
  const int fd = OpenForReading(path, FileKind::Regular, error);
  if (fd < 0) return error;
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    // Saved before the close, which may overwrite errno.
    error = errno;
    ::close(fd);
    return error;
  }
  tooLarge = static_cast<unsigned long long>(info.st_size) > kMaxModuleBytes;
  if (tooLarge) {
    ::close(fd);
    return 0;
  }
  // The file may grow while it is read: never past the cap.
  bytes.resize(static_cast<std::size_t>(info.st_size) + 1);
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    // A signal came before any byte did: the same read is tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = errno;
      ::close(fd);
      return error;
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  ::close(fd);
  // The buffer has one byte more than the size reported, so a file that was exactly at the cap and
  // has grown since fills cap + 1 bytes and is caught here.
  tooLarge = filled > kMaxModuleBytes;
  bytes.resize(filled);
  return 0;
}

// Probes and loads; null with `result` set when it is no module.
openmpt_module_ext* LoadFromMemory(const void* data, std::size_t size, std::uint16_t& result) {
  // Stands for empty input, a library that could not be loaded and a failed probe alike, unless
  // the probe ran out of memory.
  result = kNotAModule;
  if (size == 0) return nullptr;
  const OpenmptLibrary* openmpt = Openmpt();
  if (openmpt == nullptr) return nullptr;
  int error = OPENMPT_ERROR_OK;
  const int probe = openmpt->probe_file_header(OPENMPT_PROBE_FILE_HEADER_FLAGS_DEFAULT, data, size, size, DropLogMessage,
                                              nullptr, KeepErrorQuiet, nullptr, &error, nullptr);
  if (error == OPENMPT_ERROR_OUT_OF_MEMORY) result = kModuleOutOfMemory;
  if (probe != OPENMPT_PROBE_FILE_HEADER_RESULT_SUCCESS) return nullptr;
  error = OPENMPT_ERROR_OK;
  openmpt_module_ext* module = openmpt->module_ext_create_from_memory(data, size, DropLogMessage, nullptr, KeepErrorQuiet,
                                                                      nullptr, &error, nullptr, nullptr);
  if (module == nullptr) {
    result = error == OPENMPT_ERROR_OUT_OF_MEMORY ? kModuleOutOfMemory : kNotAModule;
    return nullptr;
  }
  result = kModulePlaying;
  return module;
}

}  // namespace

void SetChannelVolumes(std::uint16_t v1, std::uint16_t v2, std::uint16_t v3, std::uint16_t v4) {
  SetModVoiceVolumes(PackedVolumes(v1, v2, v3, v4));
}

std::uint16_t ProbeAndLoadModule(const void* bytes, std::size_t size) {
  std::uint16_t result = kNotAModule;
  // A module that loaded proves that the library is there, so Openmpt() needs no check.
  if (openmpt_module_ext* module = LoadFromMemory(bytes, size, result)) Openmpt()->module_ext_destroy(module);
  return result;
}

void LoadAndPlayModule(const std::string& path, int device, int rate, int, int loop, std::uint16_t& result) {
  // Cleared first, so that no earlier call's error outlives this one, even when it is refused
  // below.
  gLastOpenError = 0;
  if (gLoaded != nullptr) {
    result = kModuleAlreadyLoaded;
    return;
  }
  std::vector<unsigned char> bytes;
  bool tooLarge = false;
  try {
    gLastOpenError = ReadModuleFile(path, bytes, tooLarge);
  } catch (const std::bad_alloc&) {
    result = kModuleOutOfMemory;
    return;
  }
  // A file above the cap leaves the error at 0, which tells it apart from one that could not be
  // read.
  if (gLastOpenError != 0 || tooLarge) {
    result = kNotAModule;
    return;
  }
  openmpt_module_ext* module = LoadFromMemory(bytes.data(), bytes.size(), result);
  if (module == nullptr) return;
  const OpenmptLibrary& openmpt = *Openmpt();
  // Set before the voice starts, while no other thread uses the module; -1 repeats without end, 0
  // plays once.
  openmpt.module_set_repeat_count(openmpt.module_ext_get_module(module), loop == kLoopForever ? -1 : 0);
  // When the voice does not start, the module is still this function's to free.
  if (!StartModVoice(module, rate, device == kPcSpeakerDevice)) {
    openmpt.module_ext_destroy(module);
    result = kModuleOutOfMemory;
    return;
  }
  gLoaded = module;
  gStart = ModuleStart{device, rate, loop};
  result = kModulePlaying;
}

void StopModule() {
  if (gLoaded == nullptr) return;
  // The voice must let go of the module before it is destroyed, or the audio thread could render
  // from freed memory.
  StopModVoice();
  Openmpt()->module_ext_destroy(gLoaded);
  gLoaded = nullptr;
  gStart = ModuleStart{};
}

bool ModuleLoaded() { return gLoaded != nullptr; }
ModuleStart LoadedModuleStart() { return gStart; }
// A finished module still counts as loaded: LoadAndPlayModule refuses the next one until
// StopModule is called.
bool ModuleFinished() { return gLoaded != nullptr && ModVoiceFinished(); }
int LastModuleOpenError() { return gLastOpenError; }

std::string ModuleLibraryRefusal() { return Openmpt() == nullptr ? OpenmptLibraryError() : std::string(); }
