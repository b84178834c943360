// The file-mask dialog.
#pragma once

#include <string>

// Shows `mask` and returns the first 12 characters of a typed one, as
// typed; Enter alone returns `mask` unchanged.
std::string ChangeFileMask(std::string mask);
