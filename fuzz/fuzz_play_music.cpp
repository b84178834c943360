// The music player on arbitrary tune texts. Besides the sanitizers' own
// checks (a tempo of 0 would divide by zero in a length), everything the
// speaker was asked to sound must be one of the seven octaves' notes, every
// tone must be switched off before the next one starts, and the speaker must
// be off at the end. Texts beyond 255 bytes show that the rest is ignored
// (.ci/run allows 16384 bytes and seeds the samples' tunes, once and twice over).
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "ansi/music_state.h"
#include "ansi/play_music.h"
#include "platform/machine/console.h"
#include "platform/machine/host.h"
#include "platform/machine/scripted_host.h"

namespace {

void Fail(const char* what, unsigned hz) {
  std::fprintf(stderr, "fuzz_play_music: %s (%u Hz)\n", what, hz);
  std::abort();
}

bool IsNoteFrequency(unsigned hz) {
  static const auto notes = [] {
    std::array<unsigned, 7 * 12> all{};
    for (int octave = 1; octave <= 7; ++octave) {
      for (int semitone = 0; semitone < 12; ++semitone) all[12 * (octave - 1) + semitone] = NoteFrequency(octave, semitone);
    }
    return all;
  }();
  for (unsigned note : notes) {
    if (note == hz) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ScriptedHost host;
  // The longest tune (T001 L1 ML and dotted whole notes) lasts many hours of
  // virtual time; the host must not take that for a hang.
  host.idleLimit = std::chrono::hours(24 * 365);
  InstallHost(&host);
  StartConsole();

  PlayMusic(std::string_view(reinterpret_cast<const char*>(data), size));

  bool sounding = false;
  for (const ToneRecord& record : host.tones) {
    if (record.hz == 0) {
      if (!sounding) Fail("off twice", 0);
      sounding = false;
    } else {
      if (sounding) Fail("a tone started over another", record.hz);
      if (!IsNoteFrequency(record.hz)) Fail("not a note", record.hz);
      sounding = true;
    }
  }
  if (sounding) Fail("left sounding", 0);

  InstallHost(nullptr);
  return 0;
}
