#include "MCColorDialog.h"

#include "CWinApp.h"

COLORREF g_crCustomColors[16];
COLORREF g_crSavedColors[16];
bool g_bReadCustomColors = true;

namespace
{
const char16_t* const kSection = u"Custom Colors";
constexpr COLORREF kWhite = RGB(255, 255, 255);
} // namespace

MCColorDialog::MCColorDialog() : CColorDialog(0, 0, nullptr)
{
    if (g_bReadCustomColors)
    {
        for (int i = 0; i < 16; ++i)
        {
            CString name;
            name.Format(u"%d", i);
            const COLORREF c = AfxGetApp()->GetProfileInt(kSection, name, static_cast<int>(kWhite));
            g_crCustomColors[i] = c;
            g_crSavedColors[i] = c;
        }
        g_bReadCustomColors = false;
    }
    m_cc.lpCustColors = g_crCustomColors;
}

INT_PTR MCColorDialog::DoModal()
{
    const INT_PTR result = CColorDialog::DoModal();
    for (int i = 0; i < 16; ++i)
    {
        if (g_crCustomColors[i] == g_crSavedColors[i]) continue;
        CString name;
        name.Format(u"%d", i);
        if (g_crCustomColors[i] == kWhite)
            AfxGetApp()->WriteProfileString(kSection, name, nullptr);
        else
            AfxGetApp()->WriteProfileInt(kSection, name, static_cast<int>(g_crCustomColors[i]));
        g_crSavedColors[i] = g_crCustomColors[i];
    }
    return result;
}
