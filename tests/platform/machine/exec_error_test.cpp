// The codes a failed start is reported with: the PC's numbers where the
// launcher names them, the error number itself otherwise.
#include "platform/machine/exec_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

struct Row {
  const char* name;
  int error;
  int code;
};

TEST(ProgramErrorCode, EachFailureHasItsCode) {
  const Row rows[] = {
      {"no such file, or a broken link", ENOENT, 2},
      {"a path through a file", ENOTDIR, 3},
      {"no execute permission, or a directory", EACCES, 5},
      {"not permitted", EPERM, 5},
      {"out of memory", ENOMEM, 8},
      {"too many processes", EAGAIN, 8},
      {"not a program of this machine", ENOEXEC, 11},
      {"a broken interpreter", ELIBBAD, 11},
      {"an input/output error keeps its number", EIO, EIO},
      {"a busy text file keeps its number", ETXTBSY, ETXTBSY},
      {"a name too long keeps its number", ENAMETOOLONG, ENAMETOOLONG},
      {"a loop of links keeps its number", ELOOP, ELOOP},
  };
  for (const Row& row : rows) EXPECT_EQ(ProgramErrorCode(row.error), row.code) << row.name;
}

}  // namespace
