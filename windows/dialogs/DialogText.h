// The dialogs' way into the translation lookup, on the kit's text type.
#pragma once

#include "CString.h"

class DialogText
{
  public:
    // The text in the current interface language; the text itself when untranslated.
    static CString Load(const CString& key);
    // The text in the given locale.
    static CString Find(int locale, const CString& key);
    static int CurrentLocale();
};
