/*
 * One table of bit rates both fills the list and answers GetBitRate, so an index means the same
 * rate in both. The layer flags are edited in a copy and kept on OK; the bit rate index stays in
 * the dialog object.
 */
#include "MCDlgSelectVideoAnnotations.h"

#include <algorithm>

int g_bDrawVideoLayers[kDrawLayerCount] = {1, 1, 1, 1, 1};

namespace
{
// Reordering or inserting a rate changes what a stored index such as the default 2 means.
constexpr int kBitRates[] = {800000, 2000000, 4000000, 8000000, 12000000, 16000000};
}

MCDlgSelectVideoAnnotations::MCDlgSelectVideoAnnotations() : MCDialogEx(127, nullptr, true) {}

int MCDlgSelectVideoAnnotations::GetBitRate(int nIndex)
{
    return nIndex >= 0 && nIndex < int(std::size(kBitRates)) ? kBitRates[nIndex] : kBitRates[0];
}

BOOL MCDlgSelectVideoAnnotations::OnInitDialog()
{
    MCDialogEx::OnInitDialog();
    // The list's entries are part of the dialog's template: units, not words to translate.
    for (int rate : kBitRates)
    {
        CString entry;
        entry.Format(u"%d Kb/sec", rate / 1000);
        m_comboBitRate.AddString(entry);
    }
    // Selects m_nBitRate, which needs the entries added above.
    UpdateData(FALSE);
    return TRUE;
}

void MCDlgSelectVideoAnnotations::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, 3080, m_comboBitRate);
    DDX_CBIndex(pDX, 3080, m_nBitRate);
    for (int i = 0; i < kDrawLayerCount; ++i)
        DDX_Check(pDX, 3196 + i, m_bDrawLayers[i]);
}

void MCDlgSelectVideoAnnotations::OnOK()
{
    // A failed read keeps the dialog open and the last choice unchanged.
    if (!UpdateData(TRUE)) return;
    std::copy(std::begin(m_bDrawLayers), std::end(m_bDrawLayers), g_bDrawVideoLayers);
    EndDialog(IDOK);
}
