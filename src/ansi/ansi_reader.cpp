#include "ansi/ansi_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/machine/open_for_reading.h"

namespace {

enum class FirstMark { None, Return, CtrlZ };

// Which of CR and Ctrl-Z comes first in the bytes, if either does.
FirstMark FindFirstMark(const std::uint8_t* bytes, std::size_t count) {
  const void* cr = std::memchr(bytes, 13, count);
  const std::size_t beforeCr = cr != nullptr ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(cr) - bytes) : count;
  if (std::memchr(bytes, 26, beforeCr) != nullptr) return FirstMark::CtrlZ;
  return cr != nullptr ? FirstMark::Return : FirstMark::None;
}

}  // namespace

AnsiReader::AnsiReader(std::size_t bufferSize) : capacity_(bufferSize > 0 ? bufferSize : 1) {}

AnsiReader::~AnsiReader() { Close(); }

bool AnsiReader::Open(const std::string& path) {
  Close();
  const int fd = OpenForReading(path, FileKind::Regular, openError_);
  if (fd < 0) return false;
  if (!buffer_) buffer_ = std::make_unique<std::uint8_t[]>(capacity_);
  fd_ = fd;
  open_ = true;
  ended_ = false;
  // The record is read once, through the descriptor that is then read, so
  // the end it gives is that of this very file.
  sauce_ = ReadSauceOfDescriptor(fd);
  dataEnd_ = sauce_ ? sauce_->dataEnd : UINT64_MAX;
  offset_ = 0;
  bufferOffset_ = 0;
  begin_ = next_ = end_ = buffer_.get();
  // Deciding may meet a read error; the file still counts as opened and
  // then reads as ended, with ReadFailed and ReadError set.
  DecideLineEnds();
  return true;
}

void AnsiReader::OpenMemory(std::string_view bytes) {
  Close();
  open_ = true;
  ended_ = true;  // there is nothing beyond the bytes to refill from
  sauce_ = ReadSauce(bytes);
  if (sauce_) bytes = bytes.substr(0, static_cast<std::size_t>(sauce_->dataEnd));
  bufferOffset_ = 0;
  begin_ = next_ = reinterpret_cast<const std::uint8_t*>(bytes.data());
  end_ = next_ + bytes.size();
  SetLineEnds(FindFirstMark(next_, bytes.size()) != FirstMark::Return);
}

void AnsiReader::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  open_ = false;
  ended_ = true;
  failed_ = false;
  error_ = 0;
  openError_ = 0;
  begin_ = next_ = end_ = nullptr;
  sauce_.reset();
  offset_ = 0;
  bufferOffset_ = 0;
  dataEnd_ = UINT64_MAX;
  SetLineEnds(false);
}

void AnsiReader::SetLineEnds(bool unix) {
  unixLineEnds_ = unix;
  std::memset(stops_, 0, sizeof stops_);
  stops_[kReturn] = true;
  stops_[kCtrlZ] = true;
  stops_[kLineFeed] = unix;
}

bool AnsiReader::Fill() {
  if (ended_ || fd_ < 0) return false;
  const std::uint64_t left = dataEnd_ > offset_ ? dataEnd_ - offset_ : 0;
  const std::size_t wanted = left < capacity_ ? static_cast<std::size_t>(left) : capacity_;
  ssize_t got = 0;
  while (wanted > 0) {
    got = ::read(fd_, buffer_.get(), wanted);
    if (got >= 0 || errno != EINTR) break;
  }
  bufferOffset_ += static_cast<std::uint64_t>(end_ - begin_);
  if (got <= 0) {
    ended_ = true;
    if (got < 0) {
      failed_ = true;
      error_ = errno;
    }
    begin_ = next_ = end_ = buffer_.get();
    return false;
  }
  offset_ += static_cast<std::uint64_t>(got);
  begin_ = next_ = buffer_.get();
  end_ = next_ + got;
  return true;
}

// A file whose readable part holds no CR was written with Unix line ends.
// The first buffer decides most files and is kept for reading; only a file
// whose first buffer holds neither a CR nor a Ctrl-Z is read on to the
// first of them and then read again from its start. Only regular files are
// opened; should one not seek all the same, the first buffer decides alone.
void AnsiReader::DecideLineEnds() {
  const off_t start = ::lseek(fd_, 0, SEEK_CUR);
  if (!Fill()) {
    SetLineEnds(true);
    return;
  }
  FirstMark mark = FindFirstMark(next_, static_cast<std::size_t>(end_ - next_));
  if (mark != FirstMark::None || start < 0) {
    SetLineEnds(mark != FirstMark::Return);
    return;
  }
  while (mark == FirstMark::None && Fill()) {
    mark = FindFirstMark(next_, static_cast<std::size_t>(end_ - next_));
  }
  SetLineEnds(mark != FirstMark::Return);
  if (failed_) return;
  if (::lseek(fd_, start, SEEK_SET) != start) {
    failed_ = true;
    error_ = errno != 0 ? errno : EIO;
    ended_ = true;
    bufferOffset_ = 0;
    begin_ = next_ = end_ = buffer_.get();
    return;
  }
  ended_ = false;
  offset_ = static_cast<std::uint64_t>(start);
  bufferOffset_ = 0;
  begin_ = next_ = end_ = buffer_.get();
}

void AnsiReader::SkipLineEnd() {
  for (;;) {
    if (next_ == end_ && !Fill()) return;
    const std::uint8_t b = *next_;
    if (b == kCtrlZ) return;
    ++next_;
    if (b == kReturn) break;
    if (b == kLineFeed && unixLineEnds_) return;
  }
  if (next_ == end_ && !Fill()) return;
  if (*next_ == kLineFeed) ++next_;
}
