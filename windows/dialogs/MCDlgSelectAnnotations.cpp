/*
 * Works on its own copy of the layer flags and writes them to the global array on OK, so Cancel
 * leaves the last choice untouched.
 */
#include "MCDlgSelectAnnotations.h"

#include <algorithm>

int g_bDrawLayers[kDrawLayerCount] = {1, 1, 1, 1, 1};

MCDlgSelectAnnotations::MCDlgSelectAnnotations() : MCDialogEx(4489, nullptr, true)
{
    MapCommand(3356, [this]() { SetAll(1); });
    MapCommand(3357, [this]() { SetAll(0); });
}

void MCDlgSelectAnnotations::DoDataExchange(CDataExchange* pDX)
{
    // The check boxes need consecutive ids in layer order, 3196 to 3200.
    for (int i = 0; i < kDrawLayerCount; ++i)
        DDX_Check(pDX, 3196 + i, m_bDrawLayers[i]);
}

void MCDlgSelectAnnotations::SetAll(int value)
{
    std::fill(std::begin(m_bDrawLayers), std::end(m_bDrawLayers), value);
    UpdateData(FALSE);
}

void MCDlgSelectAnnotations::OnOK()
{
    if (!UpdateData(TRUE)) return;
    std::copy(std::begin(m_bDrawLayers), std::end(m_bDrawLayers), g_bDrawLayers);
    EndDialog(IDOK);
}
