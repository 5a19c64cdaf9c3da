// A font object as the Windows code creates it; windows and canvases read its description.
#pragma once

#include "GfxTypes.h"
#include "WinTypes.h"

class CFont
{
  public:
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                    BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                    BYTE quality, BYTE pitchAndFamily, LPCTSTR face);
    // pointSize is in tenths of a point.
    BOOL CreatePointFont(int pointSize, LPCTSTR face);
    BOOL DeleteObject();
    bool IsCreated() const { return m_bCreated; }
    const GfxFont& Spec() const { return m_spec; }

  private:
    GfxFont m_spec;
    bool m_bCreated = false;
};
