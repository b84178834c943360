// Turns the bytes a terminal sends into the PC's key events: characters
// with their scan codes, extended keys as 0 and a scan code, Ctrl-C as
// Break, and SGR mouse reports as pointer events (a run of reports that
// only move the pointer as its last one) and wheel notches. No I/O: bytes and the
// time they came in go in, events come out.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/host.h"

// A lone Esc and the start of a key's sequence begin with the same byte; a
// sequence arrives in one burst, so an Esc that nothing follows within this
// time is the Esc key.
inline constexpr Milliseconds kEscapeTimeout{40};

class InputDecoder {
 public:
  // Decodes `bytes`, which arrived at `now`. A sequence that is not complete
  // yet is kept until more bytes come or its time runs out.
  void Feed(std::string_view bytes, TimePoint now, std::vector<InputEvent>& events);
  // Resolves what is kept once kEscapeTimeout has passed since its last
  // byte: a lone Esc becomes the Esc key, a cut-off sequence is dropped.
  void Expire(TimePoint now, std::vector<InputEvent>& events);
  // Whether bytes are kept, and the moment Expire will resolve them.
  bool Pending() const { return !pending_.empty(); }
  TimePoint Deadline() const { return lastByte_ + kEscapeTimeout; }

 private:
  void Decode(bool final, std::vector<InputEvent>& events);
  std::size_t DecodeOne(std::string_view bytes, bool final, std::vector<InputEvent>& events);
  std::size_t DecodeEscape(std::string_view bytes, bool final, std::vector<InputEvent>& events);
  std::size_t DecodeCsi(std::string_view bytes, bool final, bool alt, std::vector<InputEvent>& events);
  std::size_t DecodeSs3(std::string_view bytes, bool final, bool alt, std::vector<InputEvent>& events);
  void MouseReport(int button, int column, int row, bool press, bool motion, std::vector<InputEvent>& events);
  void WheelReport(int button, std::vector<InputEvent>& events);

  std::string pending_;
  TimePoint lastByte_{};
  bool skipping_ = false;  // inside a sequence too long to be a key's
  bool left_ = false, middle_ = false, right_ = false;
  // Where in the events of the current call the last report that only moved
  // the pointer went; a move that follows it at once takes its place. The
  // caller owns the events and may clear them between calls, so a call
  // never reaches back into an earlier one's.
  static constexpr std::size_t kNoMove = ~std::size_t{0};
  std::size_t moveAt_ = kNoMove;
};
