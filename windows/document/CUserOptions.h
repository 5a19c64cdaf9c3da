// The viewer's user options: display, annotation and measurement colours and fonts, mouse settings and
// series options, read from the profile section "UserOptions" at start and written back at exit.
#pragma once

#include "CMouseOptions.h"
#include "CString.h"
#include "WinTypes.h"

class CWinApp;

// One font of the annotations or the measurements, as the profile keeps it.
struct CUserFont
{
    int nHeight = 12;
    int nWeight = 400;
    int nItalic = 0;
    int nUnderline = 0;
    int nStrikeOut = 0;
    int nCharSet = 0;
    CString strFace = u"Verdana"; // at most 31 characters
};

class CUserOptions : public CMouseOptions
{
  public:
    // Colours are Windows colour values: red in bits 0-7, green 8-15, blue 16-23.
    COLORREF m_clrAnnotation = 33023;
    COLORREF m_clrDistance = 33023;
    COLORREF m_clrAngle = 33023;
    COLORREF m_clrCobbAngle = 33023;
    COLORREF m_clrPolyline = 33023;
    COLORREF m_clrROI = 16769188;
    COLORREF m_clrOverlay = 0xFF80FF;

    CUserFont m_fontAnnotation;
    CUserFont m_fontMeasurement;
    int m_nLineWidth = 1;
    int m_nAnnotationFontFactor = 40;
    int m_nMeasurementFontFactor = 40;

    BOOL m_bShowAnnotationsInUS = FALSE;
    BOOL m_bShowAnnotationsInOT = TRUE;
    BOOL m_bAutoLoadSeries = FALSE;
    BOOL m_bApplyVOILUT = TRUE;
    BOOL m_bDrawShapeCenter = FALSE;
    BOOL m_bUseOptimizedMemory = TRUE;
    BOOL m_bApplyZoomToRange = TRUE;
    BOOL m_bApplyAnnotationsToRange = FALSE;

    // The mouse tool codes, wheel actions and sensitivity come from CMouseOptions.

    BOOL m_bUseSeriesTemplate = FALSE;
    CString m_strSeriesTemplateFile;

    // The roots of new SOP instance, series and study UIDs; empty keeps the core's own.
    CString m_strInstanceUIDRoot;
    CString m_strSeriesUIDRoot;
    CString m_strStudyUIDRoot;

    // An external dictionary file read at start over the built-in dictionary; off, or without a path, the
    // built-in one stays alone.
    BOOL m_bUseExtDictionary = FALSE;
    CString m_strExtDictionaryFile;

    // A value missing from the profile keeps its default; a font factor outside 12-80 reads as 40.
    void Read(CWinApp& app);
    void Write(CWinApp& app) const;
    // Hands the values the drawing layers read (text fitting, the overlay texts' switches and colour)
    // down to them; call after reading and after every change.
    void Publish() const;

    static constexpr const char16_t* kSection = u"UserOptions";
    static int ValidFontFactor(int nValue) { return nValue >= 12 && nValue <= 80 ? nValue : 40; }
};

// The application's one options record; null before the application reads it.
extern CUserOptions* g_pUserOptions;
