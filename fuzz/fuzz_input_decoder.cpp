// Feeds arbitrary bytes to the input decoder in pieces at arbitrary times,
// and checks what comes out: events of known kinds with sane fields, and
// nothing left once the Esc timeout has passed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/vt/input_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InputDecoder decoder;
  std::vector<InputEvent> events;
  TimePoint now{std::chrono::seconds(1)};
  std::size_t at = 0;
  // Each piece starts with a control byte: its low bits say how long the
  // piece is, its high bits how long after the last one it came.
  while (at < size) {
    const std::uint8_t control = data[at++];
    const std::size_t length = std::min<std::size_t>(control & 0x1F, size - at);
    now += Milliseconds((control >> 5) * 10);
    decoder.Feed(std::string_view(reinterpret_cast<const char*>(data + at), length), now, events);
    at += length;
    if (control & 0x80) decoder.Expire(now, events);
  }
  decoder.Expire(now + kEscapeTimeout, events);
  if (decoder.Pending()) __builtin_trap();
  for (const InputEvent& event : events) {
    switch (event.kind) {
      case InputKind::Key:
      case InputKind::Break:
        break;
      case InputKind::Mouse:
        if (event.column < 1 || event.row < 1) __builtin_trap();
        break;
      case InputKind::Wheel:
        if (event.notches != -1 && event.notches != 1) __builtin_trap();  // a report is one notch
        break;
      case InputKind::KeyChange:
      case InputKind::Quit:
        __builtin_trap();  // only the window reports key changes, only signals end the program
    }
  }
  return 0;
}
