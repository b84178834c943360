#include "platform/machine/exec_error.h"

#include <cerrno>

namespace {

struct Mapping {
  int error;
  int code;
};

// One row a failure: a name that is not there (a broken link too), a path
// through something that is no directory, a file that may not be run (no
// execute permission, a directory), too little memory or too many
// processes, and a file that is no program of this machine (a DOS program,
// a program for another processor, a broken interpreter).
constexpr Mapping kMappings[] = {
    {ENOENT, 2},  {ENOTDIR, 3}, {EACCES, 5},  {EPERM, 5},
    {ENOMEM, 8},  {EAGAIN, 8},  {ENOEXEC, 11}, {ELIBBAD, 11},
};

}  // namespace

int ProgramErrorCode(int error) {
  for (const Mapping& mapping : kMappings) {
    if (mapping.error == error) return mapping.code;
  }
  return error;
}
