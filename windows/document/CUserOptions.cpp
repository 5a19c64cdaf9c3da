/*
 * Moves the user options between the record and the profile, and hands the drawing layers the
 * values they need. One template table pairs each profile key with its field; Reader and Writer
 * give that table its direction, so loading and saving walk the same list. Read then corrects font
 * factors and face names, which Publish passes on as they stand.
 */
#include "CUserOptions.h"

#include "BurnStyle.h"
#include "CWinApp.h"
#include "FontFitting.h"
#include "OverlayTextModel.h"

#include <string>

CUserOptions* g_pUserOptions = nullptr;

namespace
{

// Reads and writes one record through the same table of names, so the two can never disagree.
template <typename Profile> void Exchange(CUserOptions& o, Profile&& io)
{
    // The key texts are the stored format: after a rename, a value saved under the old key is no
    // longer found and the field keeps its default.
    io.Int(u"DAnnoColor", o.m_clrAnnotation);
    io.Int(u"DDistColor", o.m_clrDistance);
    io.Int(u"DAngleColor", o.m_clrAngle);
    io.Int(u"DROIColor", o.m_clrROI);
    io.Int(u"CobbAngleColor", o.m_clrCobbAngle);
    io.Int(u"PolylineColor", o.m_clrPolyline);
    io.Int(u"OverlayColor", o.m_clrOverlay);
    // Both fonts share one set of key endings, so the annotation height is stored as "AnnoHeight"
    // and the measurement height as "MeasHeight".
    for (const auto& [prefix, font] : {std::pair<std::u16string, CUserFont*>{u"Anno", &o.m_fontAnnotation},
                                       {u"Meas", &o.m_fontMeasurement}})
    {
        io.Int((prefix + u"Height").c_str(), font->nHeight);
        io.Int((prefix + u"Weight").c_str(), font->nWeight);
        io.Int((prefix + u"Italic").c_str(), font->nItalic);
        io.Int((prefix + u"Underline").c_str(), font->nUnderline);
        io.Int((prefix + u"StrikeOut").c_str(), font->nStrikeOut);
        io.Int((prefix + u"CharSet1").c_str(), font->nCharSet);
        io.String((prefix + u"CharFont").c_str(), font->strFace);
    }
    io.Int(u"LineWidth", o.m_nLineWidth);
    io.Int(u"Annotation Font Factor", o.m_nAnnotationFontFactor);
    io.Int(u"Measurement Font Factor", o.m_nMeasurementFontFactor);
    io.Int(u"Show Annotations In US", o.m_bShowAnnotationsInUS);
    io.Int(u"Show Annotations In OT", o.m_bShowAnnotationsInOT);
    io.Int(u"Automatically Load Series", o.m_bAutoLoadSeries);
    io.Int(u"Apply VOI LUT", o.m_bApplyVOILUT);
    io.Int(u"Draw Shape Center", o.m_bDrawShapeCenter);
    io.Int(u"Use Optimized Memory", o.m_bUseOptimizedMemory);
    io.Int(u"Apply Zoom To Range", o.m_bApplyZoomToRange);
    io.Int(u"Apply Annotations To Range", o.m_bApplyAnnotationsToRange);
    for (int i = 0; i < 3; ++i)
    {
        // Keys count from 1 while the arrays count from 0: index 0, the pan hand set, is stored as
        // "RightTool1", "MiddleTool1" and "MiddleScroll1".
        const std::u16string n(1, static_cast<char16_t>(u'1' + i));
        io.Int((u"RightTool" + n).c_str(), o.m_nRightTool[i]);
        io.Int((u"MiddleTool" + n).c_str(), o.m_nMiddleTool[i]);
        io.Int((u"MiddleScroll" + n).c_str(), o.m_nMiddleScrollSet[i]);
    }
    // Without a digit this is the wheel action for tools outside the three sets, a separate value
    // from the numbered keys above.
    io.Int(u"MiddleScroll", o.m_nMiddleScroll);
    io.Int(u"Mouse Sensitivity", o.m_nMouseSensitivity);
    io.Int(u"UseSeriesTemplate", o.m_bUseSeriesTemplate);
    io.String(u"SeriesTemplateFile", o.m_strSeriesTemplateFile);
    io.String(u"Instance UID Root", o.m_strInstanceUIDRoot);
    io.String(u"Series UID Root", o.m_strSeriesUIDRoot);
    io.String(u"Study UID Root", o.m_strStudyUIDRoot);
    io.Int(u"Use External Dictionary", o.m_bUseExtDictionary);
    io.String(u"External Dictionary", o.m_strExtDictionaryFile);
}

struct Reader
{
    CWinApp& app;
    template <typename T> void Int(LPCTSTR name, T& value)
    {
        // The field's current value goes in as the fallback, so a missing key leaves it unchanged.
        // The casts let colours, BOOLs and plain ints share this one path.
        value = static_cast<T>(app.GetProfileInt(CUserOptions::kSection, name, static_cast<int>(value)));
    }
    void String(LPCTSTR name, CString& value)
    {
        value = app.GetProfileString(CUserOptions::kSection, name, value);
    }
};

struct Writer
{
    CWinApp& app;
    template <typename T> void Int(LPCTSTR name, const T& value)
    {
        app.WriteProfileInt(CUserOptions::kSection, name, static_cast<int>(value));
    }
    void String(LPCTSTR name, const CString& value)
    {
        app.WriteProfileString(CUserOptions::kSection, name, value);
    }
};

} // namespace

void CUserOptions::Read(CWinApp& app)
{
    Exchange(*this, Reader{app});
    // An out-of-range factor is replaced, not clamped: 81 becomes 40, not 80.
    m_nAnnotationFontFactor = ValidFontFactor(m_nAnnotationFontFactor);
    m_nMeasurementFontFactor = ValidFontFactor(m_nMeasurementFontFactor);
    // The face names are fixed-size fields of 32 wide characters with their terminator.
    for (CUserFont* pFont : {&m_fontAnnotation, &m_fontMeasurement})
        if (pFont->strFace.GetLength() > 31) pFont->strFace = pFont->strFace.Left(31);
}

void CUserOptions::Write(CWinApp& app) const
{
    // The shared table takes a mutable record because Reader fills it; Writer takes each value by
    // const reference, so the cast changes nothing here.
    Exchange(const_cast<CUserOptions&>(*this), Writer{app});
}

namespace
{
// Carries over face, weight, italic and underline only; the size travels as the factor, and the
// stored height, strike-out and character set are not passed on.
FontFitStyle FitStyle(const CUserFont& font, int factor)
{
    FontFitStyle style;
    style.face = font.strFace.str();
    style.weight = font.nWeight;
    style.italic = font.nItalic != 0;
    style.underline = font.nUnderline != 0;
    style.factor = factor;
    return style;
}
} // namespace

void CUserOptions::Publish() const
{
    // Annotation style first, measurement style second: both have the same type, so swapping them
    // would still compile.
    SetFontFitOptions({FitStyle(m_fontAnnotation, m_nAnnotationFontFactor),
                       FitStyle(m_fontMeasurement, m_nMeasurementFontFactor)});
    OverlayTextOptions overlay;
    overlay.showInUS = m_bShowAnnotationsInUS != FALSE;
    overlay.showInOT = m_bShowAnnotationsInOT != FALSE;
    overlay.textColor = m_clrAnnotation;
    SetOverlayTextOptions(overlay);
    // The values are matched by position, and the four colours share one type, so their order has
    // to follow the fields of the receiving struct.
    SetBurnOptions({m_clrOverlay, m_clrROI, m_clrCobbAngle, m_clrPolyline, m_bDrawShapeCenter != FALSE});
}
