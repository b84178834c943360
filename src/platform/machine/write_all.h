// The one loop that writes a whole buffer to a descriptor: the terminal's
// frames, the restore bytes of a signal handler and capture files all go
// through it. It calls only write() and poll(), so a signal handler may use it.
#pragma once

#include <cstddef>

// Writes all `size` bytes, retrying after a signal and, on a descriptor that
// would block, waiting up to 100 ms at a time until it takes more. Returns 0,
// or the errno of the write that failed (ENOSPC when a write took nothing).
int WriteAll(int fd, const void* data, std::size_t size);
