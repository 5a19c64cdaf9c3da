#include "DialogText.h"

#if __has_include("CLocale.h")
#include "CLocale.h"
#endif

namespace
{
// The program's lookup. Until the translation tables are part of the build
// every text shows as its key.
class LocaleTranslator : public IDialogTranslator
{
  public:
    CString Find(int locale, const CString& key) override
    {
#if __has_include("CLocale.h")
        return CString(CLocale::FindText(locale, key.str()));
#else
        return key;
#endif
    }
    int CurrentLocale() override
    {
#if __has_include("CLocale.h")
        return CLocale::m_currentLC;
#else
        return 0;
#endif
    }
};

IDialogTranslator* g_translator = nullptr;

IDialogTranslator& Translator()
{
    static LocaleTranslator program;
    return g_translator ? *g_translator : program;
}
} // namespace

CString DialogText::Load(const CString& key)
{
    return Translator().Find(Translator().CurrentLocale(), key);
}

CString DialogText::Find(int locale, const CString& key)
{
    return Translator().Find(locale, key);
}

int DialogText::CurrentLocale()
{
    return Translator().CurrentLocale();
}

void DialogText::SetTranslator(IDialogTranslator* translator)
{
    g_translator = translator;
}
