/*
 * Advances through the buffer by whatever each write took; the poll's own result is ignored,
 * because the next write either gets through or reports the error itself.
 */
#include "platform/machine/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

int WriteAll(int fd, const void* data, std::size_t size) {
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, at, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd out{fd, POLLOUT, 0};
        poll(&out, 1, 100);
        continue;
      }
      return errno;
    }
    if (n == 0) return ENOSPC;
    at += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}
