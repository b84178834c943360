// The reader's place held by value for the length of one run of the
// interpreter: the reading rules of AnsiReader, with the buffer's pointers
// in local variables that the compiler can keep in registers (a byte
// written into the screen could otherwise be any byte of the reader, and
// every call out could change them). Its users are inlined into the run,
// so its address never leaves it, and its refill hands pointers back by
// value. What has been read goes back to the reader with GiveBack.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ansi/ansi_reader.h"

class AnsiBytes {
 public:
  explicit AnsiBytes(AnsiReader& file) : file_(&file), next_(file.next_), end_(file.end_), stops_(file.stops_) {}
  // The reader continues from where this has read to.
  void GiveBack() const { file_->next_ = next_; }

  // As AnsiReader::ReadChar.
  [[gnu::always_inline]] bool ReadChar(std::uint8_t& c) {
    if (!Peek(c)) return false;
    ++next_;
    return true;
  }
  // The byte ReadChar would give, left unread.
  [[gnu::always_inline]] bool Peek(std::uint8_t& c) {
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

  [[gnu::always_inline]] bool AtLineEnd() {
    if (next_ == end_ && !Refill()) return true;
    return stops_[*next_];
  }
  void SkipLineEnd() {
    file_->next_ = next_;
    file_->SkipLineEnd();
    next_ = file_->next_;
    end_ = file_->end_;
  }
  bool AtEnd() {
    file_->next_ = next_;
    const bool atEnd = file_->AtEnd();
    next_ = file_->next_;
    end_ = file_->end_;
    return atEnd;
  }

 private:
  struct Span {
    const std::uint8_t* next;
    const std::uint8_t* end;
  };
  // Fills the reader's buffer again once `next` has used it up.
  static Span Refilled(AnsiReader& file, const std::uint8_t* next) {
    file.next_ = next;
    file.Fill();
    return {file.next_, file.end_};
  }
  [[gnu::always_inline]] bool Refill() {
    const Span span = Refilled(*file_, next_);
    next_ = span.next;
    end_ = span.end;
    return next_ != end_;
  }

  AnsiReader* file_;
  const std::uint8_t* next_;
  const std::uint8_t* end_;
  const bool* stops_;
};
