// The values of a numeric element as the number list shows them: a title and one text per value.
#pragma once

#include "CString.h"

#include <vector>

class CDicomTag;

class NumberList
{
  public:
    // False for an element whose VR is none of SS, US, SL, UL, FL, OF, FD, IS and DS. The title is the
    // untranslated key ("Signed Short" ... "Decimal String"). Binary values are read little endian, a
    // remainder shorter than one value ignored; IS and DS values are split at their backslashes.
    static bool Items(const CDicomTag& tag, CString& title, std::vector<CString>& items);
};
