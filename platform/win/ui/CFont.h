// A font object as the Windows code creates it; windows and canvases read its description.
#pragma once

#include "GfxTypes.h"
#include "WinTypes.h"

constexpr int LF_FACESIZE = 32;

// A font description as the system's font functions take it; heights are in device units, negative for the
// character height without the internal leading.
struct LOGFONT
{
    int lfHeight = 0;
    int lfWidth = 0;
    int lfEscapement = 0;
    int lfOrientation = 0;
    int lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    WCHAR lfFaceName[LF_FACESIZE] = {};
};

class CFont
{
  public:
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                    BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                    BYTE quality, BYTE pitchAndFamily, LPCTSTR face);
    BOOL CreateFontIndirect(const LOGFONT* lf);
    // pointSize is in tenths of a point.
    BOOL CreatePointFont(int pointSize, LPCTSTR face);
    BOOL DeleteObject();
    bool IsCreated() const { return m_bCreated; }
    const GfxFont& Spec() const { return m_spec; }

  private:
    GfxFont m_spec;
    bool m_bCreated = false;
};
