// Finds the file a password is tried on when a DICOMDIR lists protected series.
#pragma once

#include "CStringA.h"

class CDicomDir;

// The path of the first existing protected file of the first protected series; empty when the
// directory names none.
CStringA FirstProtectedFile(const CDicomDir& dir);
