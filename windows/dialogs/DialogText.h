// The dialogs' way into the translation lookup, on the kit's text type.
#pragma once

#include "CString.h"

// What the dialogs ask of the lookup; tests install their own.
class IDialogTranslator
{
  public:
    virtual ~IDialogTranslator() = default;
    virtual CString Find(int locale, const CString& key) = 0;
    virtual int CurrentLocale() = 0;
};

class DialogText
{
  public:
    // The text in the current interface language; the text itself when untranslated.
    static CString Load(const CString& key);
    // The text in the given locale.
    static CString Find(int locale, const CString& key);
    static int CurrentLocale();
    // Null puts the program's lookup back.
    static void SetTranslator(IDialogTranslator* translator);
};
