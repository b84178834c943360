// An ANSI file read as lines of text, with the reading rules of the
// interpreter: CR, CR LF, Ctrl-Z and the end of the file end a line, LF is
// an ordinary character (except in a file with Unix line ends, below).
// The file is read through a fixed buffer, so a file of any size, or one
// without any line end, is read in bounded memory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class AnsiReader {
 public:
  AnsiReader();
  ~AnsiReader();
  AnsiReader(const AnsiReader&) = delete;
  AnsiReader& operator=(const AnsiReader&) = delete;

  // Opens a file for reading; false (with errno set) when it cannot be opened.
  bool Open(const std::string& path);
  // Reads from memory instead, for tests, benchmarks and fuzzing. The bytes
  // must outlive the reading.
  void OpenMemory(std::string_view bytes);
  void Close();
  bool IsOpen() const;
  // A read from the file failed after it was opened (an I/O error): the
  // stream then reads as ended.
  bool ReadFailed() const;
  // In a file without any CR before its end every LF ends a line as CR LF
  // does; decided once when the file is opened.
  bool UnixLineEnds() const;

  // Gives the next byte of the current line and moves past it; gives no
  // byte (false) at a line end, a Ctrl-Z or the end of the file.
  bool ReadChar(std::uint8_t& c);
  // The next byte is a line end, a Ctrl-Z or the end of the file.
  bool AtLineEnd();
  // Moves past the line end (and one LF that follows a CR); stops in front
  // of a Ctrl-Z and at the end of the file.
  void SkipLineEnd();
  // The next byte is a Ctrl-Z or the end of the file.
  bool AtEnd();

 private:
  struct Impl;
  Impl* impl_;
};
