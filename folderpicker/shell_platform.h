// The shell, window and kernel operations of the folder chooser: Windows' own
// in the DLL, the stand-in shell's in the Linux build. Both spell them alike.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#include <shlobj.h>
#else
#include "standin/shell/shell_api.h"
#endif
