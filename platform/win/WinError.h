#pragma once
// Win32 error codes as the program's error numbers.
#include "model/Error.h"

// The error number for a GetLastError() code of a failed file or device call.
Error errorFromWin32(unsigned long code);
