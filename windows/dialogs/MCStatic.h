// An owner-drawn static text that wraps a text too wide for its control onto further lines.
#pragma once

#include "CStatic.h"

#include <vector>

class ICanvas;

class MCStatic : public CStatic
{
  public:
    void DrawItem(LPDRAWITEMSTRUCT drawItem) override;
    static void DrawTextFit(ICanvas& canvas, const CRect& client, const CString& text, bool enabled);

  protected:
    void PreSubclassWindow() override;
};

// The words of a text: each but the last keeps one trailing space.
void SplitWords(CString text, std::vector<CString>& words);
