// The reader's place held in local variables for the length of one step of
// the interpreter: the reading rules of AnsiReader, with the buffer's
// pointers kept where the compiler can keep them in registers (a byte
// written into the screen could otherwise be any byte of the reader), and
// handed back to the reader when the step is done.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ansi/ansi_reader.h"

class AnsiBytes {
 public:
  explicit AnsiBytes(AnsiReader& file) : file_(file), next_(file.next_), end_(file.end_), stops_(file.stops_) {}
  ~AnsiBytes() { file_.next_ = next_; }
  AnsiBytes(const AnsiBytes&) = delete;
  AnsiBytes& operator=(const AnsiBytes&) = delete;

  // As AnsiReader::ReadChar.
  bool ReadChar(std::uint8_t& c) {
    if (!Peek(c)) return false;
    ++next_;
    return true;
  }
  // The byte ReadChar would give, left unread.
  bool Peek(std::uint8_t& c) {
    if (next_ == end_ && !Refill()) return false;
    if (stops_[*next_]) return false;
    c = *next_;
    return true;
  }
  // The bytes in hand after a Peek that gave one: Available() of them from
  // Next() on, the first of them the peeked byte.
  const std::uint8_t* Next() const { return next_; }
  std::size_t Available() const { return static_cast<std::size_t>(end_ - next_); }
  void Skip(std::size_t count) { next_ += count; }

  bool AtLineEnd() {
    if (next_ == end_ && !Refill()) return true;
    return stops_[*next_];
  }
  void SkipLineEnd() {
    file_.next_ = next_;
    file_.SkipLineEnd();
    Reload();
  }
  bool AtEnd() {
    file_.next_ = next_;
    const bool atEnd = file_.AtEnd();
    Reload();
    return atEnd;
  }

 private:
  bool Refill() {
    file_.next_ = next_;
    const bool filled = file_.Fill();
    Reload();
    return filled;
  }
  void Reload() {
    next_ = file_.next_;
    end_ = file_.end_;
  }

  AnsiReader& file_;
  const std::uint8_t* next_;
  const std::uint8_t* end_;
  const bool* stops_;
};
