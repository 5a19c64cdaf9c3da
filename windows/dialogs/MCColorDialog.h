// The colour chooser with the 16 custom colours shared by every use in a run and kept in the profile.
#pragma once

#include "CColorDialog.h"

extern COLORREF g_crCustomColors[16];
extern COLORREF g_crSavedColors[16];
extern bool g_bReadCustomColors;

class MCColorDialog : public CColorDialog
{
  public:
    MCColorDialog();
    // Runs the chooser, then stores the custom colours that changed, whatever the result.
    INT_PTR DoModal() override;
};
