// An ANSI file read as lines of text, with the reading rules of the
// interpreter: CR, CR LF, Ctrl-Z and the end of the file end a line, LF is
// an ordinary character (except in a file with Unix line ends, below).
// The file is read through a fixed buffer, so a file of any size, or one
// without any line end, is read in bounded memory. A file that ends in a
// valid description record (platform/sauce/sauce.h) ends where the record, or its
// comment block, begins: the record is never drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/sauce/sauce.h"

class AnsiReader {
 public:
  static constexpr std::size_t kBufferSize = 64 * 1024;

  // The buffer size is there so that tests can put many buffer boundaries
  // into a small file; the program uses the default.
  explicit AnsiReader(std::size_t bufferSize = kBufferSize);
  ~AnsiReader();
  AnsiReader(const AnsiReader&) = delete;
  AnsiReader& operator=(const AnsiReader&) = delete;

  // Opens a regular file for reading; false when it cannot be opened or is
  // something else (a pipe, a device, a directory), with the reason in
  // OpenError().
  bool Open(const std::string& path);
  // Why the last Open failed: an errno value, or kNotRegularFile
  // (platform/machine/open_for_reading.h); 0 after an Open that succeeded.
  int OpenError() const { return openError_; }
  // Reads from memory instead, for tests, benchmarks and fuzzing. The bytes
  // must outlive the reading.
  void OpenMemory(std::string_view bytes);
  void Close();
  bool IsOpen() const { return open_; }
  // A read from the file failed after it was opened (an I/O error): the
  // stream then reads as ended.
  bool ReadFailed() const { return failed_; }
  // The error number of that failed read.
  int ReadError() const { return error_; }
  // In a file without any CR before its end every LF ends a line as CR LF
  // does; decided once when the file is opened.
  bool UnixLineEnds() const { return unixLineEnds_; }
  // The description record at the end of the file, when it has a valid one.
  const std::optional<SauceRecord>& Sauce() const { return sauce_; }

  // Gives the next byte of the current line and moves past it; gives no
  // byte (false) at a line end, a Ctrl-Z or the end of the file.
  bool ReadChar(std::uint8_t& c) {
    if (next_ == end_ && !Fill()) return false;
    if (stops_[*next_]) return false;
    c = *next_++;
    return true;
  }
  // The byte ReadChar would give, left unread.
  bool Peek(std::uint8_t& c) {
    if (next_ == end_ && !Fill()) return false;
    if (stops_[*next_]) return false;
    c = *next_;
    return true;
  }
  // The next byte is a line end, a Ctrl-Z or the end of the file.
  bool AtLineEnd() {
    if (next_ == end_ && !Fill()) return true;
    return stops_[*next_];
  }
  // Moves past the line end (and one LF that follows a CR); stops in front
  // of a Ctrl-Z and at the end of the file.
  void SkipLineEnd();
  // The next byte is a Ctrl-Z or the end of the file.
  bool AtEnd() {
    if (next_ == end_ && !Fill()) return true;
    return *next_ == kCtrlZ;
  }
  // How many bytes of the stream have been read or skipped so far.
  std::uint64_t Offset() const { return bufferOffset_ + static_cast<std::uint64_t>(next_ - begin_); }

 private:
  friend class AnsiBytes;
  static constexpr std::uint8_t kLineFeed = 10;
  static constexpr std::uint8_t kReturn = 13;
  static constexpr std::uint8_t kCtrlZ = 26;

  // Refills the buffer from the file; false at the end of the file or
  // after a failed read.
  bool Fill();
  void DecideLineEnds();
  void SetLineEnds(bool unix);

  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t capacity_;
  const std::uint8_t* begin_ = nullptr;  // the start of the bytes in hand
  const std::uint8_t* next_ = nullptr;
  const std::uint8_t* end_ = nullptr;
  std::uint64_t bufferOffset_ = 0;  // where in the stream begin_ stands
  int fd_ = -1;
  bool open_ = false;
  bool ended_ = true;  // nothing more comes from the file
  bool failed_ = false;
  int error_ = 0;
  int openError_ = 0;
  bool unixLineEnds_ = false;
  std::optional<SauceRecord> sauce_;
  // The file offset of the next read and the offset where the data ends.
  std::uint64_t offset_ = 0;
  std::uint64_t dataEnd_ = UINT64_MAX;
  // The bytes that end a line: CR and Ctrl-Z, and LF in a Unix file.
  bool stops_[256] = {};
};
