// Asks which overlay layers are burnt into a movie and at which bit rate it is written; remembers the
// layers for the rest of the program run, apart from the still-picture choice.
#pragma once

#include "CComboBox.h"
#include "MCDialogEx.h"
#include "MCDlgSelectAnnotations.h"

// The last choice of the movie export; all on at start, changed only by OK.
extern int g_bDrawVideoLayers[kDrawLayerCount];

class MCDlgSelectVideoAnnotations : public MCDialogEx
{
  public:
    MCDlgSelectVideoAnnotations();
    BOOL OnInitDialog() override;
    void OnOK() override;

    // Bits per second of a list index: 800 kb/s to 16 Mb/s; an index outside the list gives 800 kb/s.
    static int GetBitRate(int nIndex);

    int m_bDrawLayers[kDrawLayerCount] = {1, 1, 1, 1, 1};
    // Index in the bit-rate list; the movie command sets 2 (4000 kb/s) every time.
    int m_nBitRate = 2;
    CComboBox m_comboBitRate;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
