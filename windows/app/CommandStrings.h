// The command strings of the main window, "description\ntip", as the status bar and tooltips show them.
#pragma once

#include "CString.h"
#include "WinTypes.h"

// The English string of the command; empty for a command without one.
CString LoadCommandString(UINT nID);
