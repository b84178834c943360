// How a child that could not be started is reported: the error number of
// the failed call, turned into the code that the launcher prints, in the
// numbering of the PC's program-execution service where one fits.
#pragma once

// 2 not found, 3 path not found, 5 access denied, 8 not enough memory,
// 11 invalid format; any other error number is given as it is.
int ProgramErrorCode(int error);
