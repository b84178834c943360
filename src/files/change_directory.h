// The change-directory dialog.
#pragma once

#include <string>

// Shows the start-up directory and the current one (read afresh into
// `currentDirectory`) and makes a typed directory current, asking again
// until the change succeeds; Enter alone keeps the current directory. An
// archive or a folder inside one is a directory here.
void ChangeDirectory(std::string startDirectory, std::string& currentDirectory);
