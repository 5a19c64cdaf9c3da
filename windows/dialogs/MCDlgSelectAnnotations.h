// Asks which overlay layers are burnt into exported pictures and the annotated copy; remembers the
// choice for the rest of the program run.
#pragma once

#include "MCDialogEx.h"

// The five layers in the order every export passes them: annotations (corner texts and rulers), texts and
// arrows, measurements, kept selections, overlays. 1 draws the layer.
constexpr int kDrawLayerCount = 5;
// The last choice of the still-picture exports; all on at start, changed only by OK.
extern int g_bDrawLayers[kDrawLayerCount];

class MCDlgSelectAnnotations : public MCDialogEx
{
  public:
    MCDlgSelectAnnotations();
    // Reads the boxes and keeps them as the choice of the next export.
    void OnOK() override;

    int m_bDrawLayers[kDrawLayerCount] = {1, 1, 1, 1, 1};

  protected:
    void DoDataExchange(CDataExchange* pDX) override;

  private:
    void SetAll(int value);
};
