// The module player's probe-and-load path on arbitrary files: whatever the
// bytes, the result is one of the player's results, a loaded module plays
// (a bounded stretch is mixed, at a rate picked by the first byte) and
// stops, and nothing is left loaded. libopenmpt's own parsing runs under
// the sanitizers too.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/audio/audio_mixer.h"
#include "platform/audio/mod_player.h"

namespace {

const std::string& ScratchPath() {
  static const std::string path = "/tmp/ansiscope_fuzz_mod_" + std::to_string(::getpid()) + ".mod";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::uint16_t probed = ProbeAndLoadModule(data, size);
  if (probed != kModulePlaying && probed != kNotAModule && probed != kModuleOutOfMemory) std::abort();
  if (probed != kModulePlaying) return 0;

  std::FILE* file = std::fopen(ScratchPath().c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  const int rate = 1001 + (size > 0 ? data[0] : 0) * 112;  // 1001 to 29561 Hz
  std::uint16_t result = 99;
  LoadAndPlayModule(ScratchPath(), kSoundBlasterDevice, rate, 0, kPlayOnce, result);
  if (result != kModulePlaying || !ModuleLoaded()) std::abort();
  std::vector<std::int16_t> out(2 * 480);
  for (int buffer = 0; buffer < 5; ++buffer) {
    MixVoices(out.data(), AudioWindow{TimePoint{}, std::chrono::milliseconds(10), 480, 48000});
  }
  StopModule();
  if (ModuleLoaded()) std::abort();
  std::remove(ScratchPath().c_str());
  return 0;
}
