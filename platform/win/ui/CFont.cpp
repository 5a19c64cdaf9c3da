/*
 * Records what font was asked for as a GfxFont description, without making a system font. The
 * creating calls start from a fresh description, so nothing of an earlier font survives a second
 * call.
 */
#include "CFont.h"

BOOL CFont::CreateFont(int height, int, int, int, int weight, BYTE italic, BYTE underline, BYTE strikeOut,
                       BYTE charSet, BYTE, BYTE, BYTE, BYTE, LPCTSTR face)
{
    m_spec = GfxFont{};
    m_spec.face = face ? face : u"";
    m_spec.height = height;
    // A weight of 0 or less means "unspecified" and becomes 400, the normal weight.
    m_spec.weight = weight > 0 ? weight : 400;
    m_spec.italic = italic != 0;
    m_spec.underline = underline != 0;
    m_spec.strikeOut = strikeOut != 0;
    m_spec.charSet = charSet;
    m_bCreated = true;
    return TRUE;
}

BOOL CFont::CreatePointFont(int pointSize, LPCTSTR face)
{
    m_spec = GfxFont{};
    m_spec.face = face ? face : u"";
    // Size goes in as tenths of a point, 120 for 12 points, and the height keeps its default.
    m_spec.pointSize10 = pointSize;
    m_bCreated = true;
    return TRUE;
}

BOOL CFont::DeleteObject()
{
    // Read before the reset, so a second call in a row returns FALSE.
    const BOOL had = m_bCreated;
    m_bCreated = false;
    m_spec = GfxFont{};
    return had;
}

BOOL CFont::CreateFontIndirect(const LOGFONT* lf)
{
    // A null description fails without touching the font already held.
    if (!lf) return FALSE;
    return CreateFont(lf->lfHeight, lf->lfWidth, lf->lfEscapement, lf->lfOrientation, lf->lfWeight, lf->lfItalic,
                      lf->lfUnderline, lf->lfStrikeOut, lf->lfCharSet, lf->lfOutPrecision, lf->lfClipPrecision,
                      lf->lfQuality, lf->lfPitchAndFamily, lf->lfFaceName);
}
