/*
 * Offers a text menu of sound devices filtered by one flag, which detection must set first: until
 * then the Sound Blaster is left out.
 */
#include "platform/audio/sound_devices.h"

#include <cstring>

#include "platform/audio/audio.h"
#include "platform/audio/mod_player.h"
#include "platform/machine/console.h"

namespace {

struct SoundDevice {
  int number;
  const char* name;
};
constexpr SoundDevice kDevices[] = {
    {kPcSpeakerDevice, "PC Speaker"},
    {kSoundBlasterDevice, "Sound Blaster   (220)"},
    {kNoSoundDevice, "No sound"},
};

bool gRealDevice = false;

}  // namespace

void DetectSoundDevices() {
  // The wait comes first, so that the flag is not taken while the output is still being opened.
  WaitForAudioOpening();
  gRealDevice = AudioIsOpen() && std::strcmp(AudioDriverName(), "dummy") != 0;
}

bool SoundDeviceListed(int device) {
  if (device == kSoundBlasterDevice) return gRealDevice;
  return device == kPcSpeakerDevice || device == kNoSoundDevice;
}

void SelectSoundDevice(std::uint16_t& device) {
  for (const SoundDevice& d : kDevices) {
    if (!SoundDeviceListed(d.number)) continue;
    // The letter comes from the device's number, not its row, so a skipped device leaves a gap and
    // the others keep their letters.
    WriteChar(static_cast<std::uint8_t>('a' + d.number));
    WriteText(".    ");
    WriteText(d.name);
    WriteText("\r\n");
  }
  WriteText("\r\nSelect an output device : ");
  for (;;) {
    const std::uint8_t key = ReadKeyCode();
    if (key < 'a' || key > 'a' + kNoSoundDevice) continue;
    const int number = key - 'a';
    // A letter within the range is still refused when its device was not listed.
    if (!SoundDeviceListed(number)) continue;
    if (number == kNoSoundDevice) {
      device = 255;
      return;
    }
    WriteChar(key);
    WriteText("\r\n");
    device = static_cast<std::uint16_t>(number);
    return;
  }
}
