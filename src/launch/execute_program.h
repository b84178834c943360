// The Execute program dialog: a choice between the EXE and the COM programs
// of the current directory; each program picked from the list runs as a
// child, and the list comes back on the same entry until it is left.
#pragma once

void ExecuteProgram();
