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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ansi/ansi_reader.h"

class AnsiBytes {
 public:
  explicit AnsiBytes(AnsiReader& file)
      : file_(&file),
        next_(file.next_),
        end_(file.end_),
        stops_(file.stops_),
        lineFeedEnds_(file.unixLineEnds_ ? AnsiReader::kLineFeed : AnsiReader::kReturn) {}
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

  // Which of the 16 bytes from Next() on end a line: bit i for Next()[i].
  // Only where Available() is 16 or more.
  [[gnu::always_inline]] unsigned LineEndsAhead() const {
#if defined(__SSE2__)
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(next_));
    const __m128i ends = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(AnsiReader::kReturn)),
                                                   _mm_cmpeq_epi8(bytes, _mm_set1_epi8(AnsiReader::kCtrlZ))),
                                      _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(lineFeedEnds_))));
    return static_cast<unsigned>(_mm_movemask_epi8(ends));
#else
    unsigned ends = 0;
    for (unsigned i = 0; i < 16; ++i) ends |= static_cast<unsigned>(stops_[next_[i]]) << i;
    return ends;
#endif
  }

  [[gnu::always_inline]] bool AtLineEnd() {
    if (next_ == end_ && !Refill()) return true;
    return stops_[*next_];
  }
  // After AtLineEnd gave true. The line ends found whole in the buffer (a
  // CR LF, a CR, the LF of a Unix file) are skipped here, the rest and a
  // Ctrl-Z by the reader.
  [[gnu::always_inline]] void SkipLineEnd() {
    if (end_ - next_ >= 2 && *next_ != AnsiReader::kCtrlZ) {
      next_ += 1 + (next_[0] == AnsiReader::kReturn && next_[1] == AnsiReader::kLineFeed);
      return;
    }
    file_->next_ = next_;
    file_->SkipLineEnd();
    next_ = file_->next_;
    end_ = file_->end_;
  }
  [[gnu::always_inline]] bool AtEnd() {
    if (next_ != end_) return *next_ == AnsiReader::kCtrlZ;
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
  std::uint8_t lineFeedEnds_;  // LF where it ends a line, else CR again
};

// The bytes of one sequence that are all in hand: 16 from `next` on, where
// `lineEnds` marks the ones that end a line (AnsiBytes::LineEndsAhead). A
// sequence that ends within them is read with one test a byte; reading
// stops at the first line end as the reader's would, and must not go past
// the 16th byte.
class HeldBytes {
 public:
  HeldBytes(const std::uint8_t* next, unsigned lineEnds)
      : next_(next), limit_(next + (lineEnds != 0 ? __builtin_ctz(lineEnds) : 16)) {}
  [[gnu::always_inline]] bool ReadChar(std::uint8_t& c) {
    if (next_ == limit_) return false;
    c = *next_++;
    return true;
  }
  const std::uint8_t* Next() const { return next_; }

 private:
  const std::uint8_t* next_;
  const std::uint8_t* limit_;
};
