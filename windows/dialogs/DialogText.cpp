#include "DialogText.h"

#if __has_include("CLocale.h")
#include "CLocale.h"

CString DialogText::Load(const CString& key)
{
    return CString(CLocale::LoadText(key.str()));
}

CString DialogText::Find(int locale, const CString& key)
{
    return CString(CLocale::FindText(locale, key.str()));
}

int DialogText::CurrentLocale()
{
    return CLocale::m_currentLC;
}
#else
// Without the lookup every text shows as its key.
CString DialogText::Load(const CString& key)
{
    return key;
}

CString DialogText::Find(int, const CString& key)
{
    return key;
}

int DialogText::CurrentLocale()
{
    return 0;
}
#endif
