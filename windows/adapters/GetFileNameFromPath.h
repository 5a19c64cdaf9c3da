// The name part of a path as the viewer's exports name their files.
#pragma once

#include "CString.h"

// The text after the last '/' or '\' (paths here use '/', names from DICOMDIRs and older settings '\');
// the whole text when it has neither or nothing follows the last one.
CString GetFileNameFromPath(const CString& strPath);
