/*
 * Connects the filter and palette commands to a document and carries them out. Map registers a
 * handler and an enable rule for each command; the rules call CanFilter and GetPaletteImage, so a
 * menu item follows the active frame. RunFilter finds the dialog for a command id, and an accepted
 * dialog leaves a closure with the chosen parameters, which runs once at the end on the series
 * that was active at the start. ViewPalette looks its image up again rather than relying on the
 * enable rule.
 */
#include "CImageDialogCommands.h"

#include "CDicomDoc.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CDlgAmount.h"
#include "CDlgRadius.h"
#include "CDlgRadiusAmountThreshold.h"
#include "CDlgRadiusThreshold.h"
#include "CDlgSimpleMask.h"
#include "CKelmoDicomApp.h"
#include "CLocale.h"
#include "CWaitCursor.h"
#include "CommandIds.h"
#include "MCDlgPalette.h"
#include "DisplayColourMaps.h"
#include "MCImage.h"
#include "WinServices.h"

#include <functional>
#include <memory>

namespace
{
// Map gives every id here the same handler, so each one needs a kRadiusFilters entry or its own
// branch in RunFilter; an id with neither would only redraw the views.
constexpr UINT kFilterCommands[] = {ID_FILTER_SMOOTHING,    ID_FILTER_LOCAL_AVERAGING,
                                    ID_FILTER_UNSHARP_MASK, ID_FILTER_ADJUST_EDGE_ENHANCEMENT,
                                    ID_FILTER_MIN_MASK,     ID_FILTER_MEDIAN_MASK,
                                    ID_FILTER_MAX_MASK,     ID_FILTER_DUST_AND_SCRATCHES,
                                    ID_FILTER_SIMPLE_MASK};

CString Text(const char16_t* key)
{
    return CString(CLocale::LoadText(key));
}

// The colour map Apply Palette draws a grey image through; null for the grey map and for an image whose
// own palette gives its colours.
const tagINVRGBQUAD* DisplayMapOf(const MCImage& image)
{
    return image.GetPalette() > 0 && !image.IsPaletteColor() ? GetDisplayColourMap(image.GetPalette())
                                                             : nullptr;
}

// Adds 0x10000 to the command id: 33228 gives 98764, or 0x181CC. The palette viewer's 0x1806D
// follows the same pattern for command 32877.
int HelpContext(UINT nID)
{
    return static_cast<int>(0x10000 + nID);
}

// The radius dialog's modes and titles by command; Max is mode 2, Median 3.
struct RadiusFilter
{
    UINT id;
    int mode;
    const char16_t* title;
    // Filters that take only a radius fit this signature, which lets one loop in RunFilter serve
    // them all. Those with a threshold, amount or mask have their own branches.
    void (CDicomSeries::*run)(int);
};
constexpr RadiusFilter kRadiusFilters[] = {
    {ID_FILTER_SMOOTHING, 0, u"Smoothing", &CDicomSeries::FilterSmoothing},
    {ID_FILTER_MIN_MASK, 1, u"Min Mask", &CDicomSeries::FilterMinMask},
    {ID_FILTER_MAX_MASK, 2, u"Max Mask", &CDicomSeries::FilterMaxMask},
    {ID_FILTER_MEDIAN_MASK, 3, u"Median Mask", &CDicomSeries::FilterMedianMask}};
} // namespace

void CImageDialogCommands::Map(CDicomDoc& doc)
{
    // The handlers keep this pointer after Map returns, so it must stay valid for as long as they
    // can be called.
    CDicomDoc* pDoc = &doc;
    for (UINT nID : kFilterCommands)
    {
        // The id is captured by value because the loop variable is gone by the time the command
        // runs.
        doc.MapCommand(nID, [pDoc, nID]() { RunFilter(*pDoc, nID); });
        doc.MapUpdateCommandUI(nID, [pDoc](CCmdUI* pUI) { pUI->Enable(CanFilter(*pDoc)); });
    }
    doc.MapCommand(ID_VIEW_PALETTE, [pDoc]() { ViewPalette(*pDoc); });
    doc.MapUpdateCommandUI(ID_VIEW_PALETTE,
                           [pDoc](CCmdUI* pUI) { pUI->Enable(GetPaletteImage(*pDoc) != nullptr); });
}

MCImage* CImageDialogCommands::GetPaletteImage(CDicomDoc& doc)
{
    CDicomSeries* pSeries = doc.GetActiveSeries();
    CDicomFrame* pFrame = pSeries ? pSeries->GetFrame() : nullptr;
    MCImage* pImage = pFrame ? pFrame->GetImage() : nullptr;
    // A frame can have an MCImage object with nothing in it, which counts as no image here.
    if (!pImage || !pImage->GetImage()) return nullptr;
    // An image drawn through an applied colour map shows that map; otherwise its own palette.
    return DisplayMapOf(*pImage) || pImage->GetPaletteSize() > 0 ? pImage : nullptr;
}

void CImageDialogCommands::ViewPalette(CDicomDoc& doc)
{
    MCImage* pImage = GetPaletteImage(doc);
    if (!pImage) return;
    MCDlgPalette dlg;
    dlg.m_nHelpContext = 0x1806D;
    dlg.m_pImage = pImage;
    dlg.m_pDisplayMap = DisplayMapOf(*pImage);
    dlg.DoModal();
}

bool CImageDialogCommands::CanFilter(CDicomDoc& doc)
{
    // Tested before the series and frame are looked at, so a running load disables the filters
    // whatever is shown.
    if (CKelmoDicomApp* pApp = GetKelmoApp(); pApp && pApp->AreSeriesThreadsRunning()) return false;
    CDicomSeries* pSeries = doc.GetActiveSeries();
    CDicomFrame* pFrame = pSeries ? pSeries->GetFrame() : nullptr;
    MCImage* pImage = pFrame ? pFrame->GetImage() : nullptr;
    // Pixels of a palette-colour image are indexes, not intensities: averaging entries 10 and 20
    // gives 15, whose colour may be unrelated to both.
    return pImage && !pImage->IsPaletteColor();
}

void CImageDialogCommands::RunFilter(CDicomDoc& doc, UINT nID)
{
    CDicomSeries* pSeries = doc.GetActiveSeries();
    if (!pSeries) return;
    if (doc.IsActiveFrameOutOfRange())
    {
        AfxMessageBox(Text(u"This frame is out of frame range"), MB_OK | MB_ICONERROR);
        return;
    }
    CWnd* pParent = AfxGetMainWnd();
    // Stays empty unless a dialog ends with IDOK, which is how Cancel skips the filter.
    std::function<void()> run;
    for (const RadiusFilter& f : kRadiusFilters)
        if (f.id == nID)
        {
            CDlgRadius dlg(HelpContext(nID), &doc, pSeries, pParent);
            dlg.m_strTitle = Text(f.title);
            dlg.m_nMode = f.mode;
            // The radius is copied into the closure because dlg is destroyed at the end of this
            // block, before run is called.
            if (dlg.DoModal() == IDOK)
                run = [pSeries, f, radius = dlg.m_nRadius]() { (pSeries->*f.run)(radius); };
        }
    if (nID == ID_FILTER_LOCAL_AVERAGING || nID == ID_FILTER_DUST_AND_SCRATCHES)
    {
        const bool bLocal = nID == ID_FILTER_LOCAL_AVERAGING;
        CDlgRadiusThreshold dlg(HelpContext(nID), &doc, pSeries, pParent);
        dlg.m_strTitle = Text(bLocal ? u"Local Averaging" : u"Dust And Scratches");
        // The dialog class serves both filters; the mode and title tell it which one it is asking
        // for.
        dlg.m_nMode = bLocal ? 0 : 1;
        if (dlg.DoModal() == IDOK)
            run = [pSeries, bLocal, r = dlg.m_nRadius, t = dlg.m_nThreshold]()
            {
                if (bLocal)
                    pSeries->FilterLocalAveraging(r, t);
                else
                    pSeries->FilterDustAndScratches(r, t);
            };
    }
    if (nID == ID_FILTER_UNSHARP_MASK)
    {
        CDlgRadiusAmountThreshold dlg(&doc, pSeries, pParent);
        dlg.m_strTitle = Text(u"Unsharp Mask");
        dlg.m_nMode = 0;
        if (dlg.DoModal() == IDOK)
            run = [pSeries, r = dlg.m_nRadius, a = dlg.m_nAmount, t = dlg.m_nThreshold]()
            { pSeries->FilterUnsharpMask(r, a, t); };
    }
    if (nID == ID_FILTER_ADJUST_EDGE_ENHANCEMENT)
    {
        CDlgAmount dlg(&doc, pSeries, pParent);
        dlg.m_strTitle = Text(u"Adjust Edge Enhancement");
        dlg.m_nMode = 0;
        if (dlg.DoModal() == IDOK)
            run = [pSeries, a = dlg.m_nAmount]() { pSeries->FilterAdjustEdgeEnhancement(a); };
    }
    // The mask's arrays belong to the dialog, which lives until the mask has run.
    std::unique_ptr<CDlgSimpleMask> pMask;
    if (nID == ID_FILTER_SIMPLE_MASK)
    {
        pMask = std::make_unique<CDlgSimpleMask>(&doc, pSeries, pParent);
        // Unlike the other closures, this one holds a pointer and reads m_maskList only when it
        // runs, so pMask must not be reset before then.
        if (pMask->DoModal() == IDOK)
            run = [pSeries, p = pMask.get()]() { pSeries->FilterMask(p->m_maskList); };
    }
    if (run)
    {
        // Created after the dialog has closed, so the wait cursor covers the filter alone.
        CWaitCursor wait;
        run();
    }
    // Reached after Cancel as well as after a filter; only the two early returns above skip it.
    doc.RedrawImageViews(false);
}
