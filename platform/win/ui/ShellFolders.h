// The user's folders the programs keep files in: the per-user data folder of the program and the desktop.
#pragma once

#include "CString.h"
#include "WinTypes.h"

// The program's own data folder (under $TARNWICK_HOME when set, else the user's local data folder), named
// after g_strAppTitle, with a trailing '/'; created when missing. False, with the path untouched, when
// there is no data folder or it cannot be made: callers must then not fall back to the current folder.
bool GetAppDataFolder(CString& strPath);
// The user's desktop folder with a trailing '/'; false when there is none.
bool GetDesktopFolder(CString& strPath);
