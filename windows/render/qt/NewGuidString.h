// New GUIDs as text, for names nobody else picks: 36 characters, upper-case hexadecimal digits in
// groups of 8-4-4-4-12 joined by hyphens, no braces.
#pragma once

#include "CString.h"

CString NewGuidString();
