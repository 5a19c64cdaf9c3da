/*
 * Runs one modal dialog for each command. The dialog is filled from the active series or its
 * active frame, and after OK the values go into the series or its files; with nothing active to
 * work on, or on Cancel, nothing changes. The region command differs: its dialog gets the
 * document's region list itself, and the steps after it are the same however it closes. Except for
 * the frame time, the views are redrawn afterwards.
 */
#include "CDocumentCommands.h"

#include "CDicomDoc.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CommandIds.h"
#include "MCDlgMovieOptions.h"
#include "MCDlgPixelSpacingSliceThickness.h"
#include "MCDlgTagImageSize.h"
#include "MCDlgUSRegionDetails.h"
#include "MCImage.h"

#include <algorithm>
#include <charconv>

namespace
{
// A negative active frame is taken as frame 0; cast as it is, it would become a huge index. Null
// when there is no series or it has no frames.
CDicomFile* ActiveFile(CDicomSeries* pSeries)
{
    if (!pSeries || pSeries->GetFrameCount() == 0) return nullptr;
    CDicomFrame* pFrame =
        pSeries->GetFrame(static_cast<unsigned long>(std::max(pSeries->GetActiveFrame(), 0)));
    return pFrame ? pFrame->GetDicomFile() : nullptr;
}

// The frames a file's geometry is kept for: one per frame, at least one.
unsigned long FramesOf(const CDicomFile& file)
{
    // An m_nFrames of 0 or 1 gives 1, so a single-frame file still gets its values at index 0.
    return file.m_nFrames > 1 ? static_cast<unsigned long>(file.m_nFrames) : 1;
}
} // namespace

void CDocumentCommands::OnImageSize(CDicomDoc& doc)
{
    CDicomSeries* pSeries = doc.GetActiveSeries();
    if (!pSeries || pSeries->GetFrameCount() == 0) return;
    CDicomFrame* pFrame =
        pSeries->GetFrame(static_cast<unsigned long>(std::max(pSeries->GetActiveFrame(), 0)));
    MCImage* pImage = pFrame ? pFrame->GetImage() : nullptr;
    if (!pImage || pImage->GetWidth() == 0 || pImage->GetHeight() == 0) return;
    MCDlgTagImageSize dlg(0x10000 + ID_IMAGE_SIZE);
    dlg.m_size.m_nNewWidth = pImage->GetWidth();
    dlg.m_size.m_nNewHeight = pImage->GetHeight();
    // Dividing by 8.0 keeps part bytes: 16 bits give 2.0, 12 bits 1.5.
    dlg.m_size.m_dBytesPerPixel = pImage->GetImageBitCount() / 8.0;
    // Rows and Columns hold 16 bits: a larger size would not describe the pixels.
    const unsigned nMax = 65535;
    if (dlg.DoModal() != IDOK || dlg.m_size.m_nNewWidth == 0 || dlg.m_size.m_nNewHeight == 0 ||
        dlg.m_size.m_nNewWidth > nMax || dlg.m_size.m_nNewHeight > nMax)
        return;
    // The core resizes pixels and headers together, or leaves the series as it was.
    pSeries->ResizeImage(static_cast<int>(dlg.m_size.m_nNewWidth), static_cast<int>(dlg.m_size.m_nNewHeight),
                         dlg.m_nResampleMethod);
    for (CDicomDocView* pView : doc.GetViews())
        pView->OnSeriesChanged(true);
    doc.RedrawImageViews(true);
    if (doc.m_fnUpdateSeriesStatus) doc.m_fnUpdateSeriesStatus(false);
}

void CDocumentCommands::OnMovieOptions(CDicomDoc& doc)
{
    CDicomSeries* pSeries = doc.GetActiveSeries();
    CDicomFile* pActive = ActiveFile(pSeries);
    if (!pActive) return;
    MCDlgMovieOptions dlg;
    dlg.m_nHelpContext = 0x18156;
    dlg.m_bUpdateHeader = 0;
    dlg.m_dOriginalFrameTime = 66.7;
    // A frame time of 0 counts as not set and is offered as 66.7 ms, about 15 frames a second.
    dlg.m_dFrameTime = pActive->m_dFrameTime != 0 ? pActive->m_dFrameTime : 66.7;
    if (dlg.DoModal() != IDOK) return;
    const unsigned long nFiles = pSeries->GetDicomFileCount();
    if (nFiles == 1)
    {
        // "%.2f" with a point whatever the user's locale: the element is a decimal string.
        char text[64] = {};
        // to_chars writes no terminator, so one byte is held back for it. 66.7 becomes "66.70"; if
        // the conversion fails, the element is left alone and m_dFrameTime is still set below.
        const auto written =
            std::to_chars(text, text + sizeof text - 1, dlg.m_dFrameTime, std::chars_format::fixed, 2);
        if (written.ec == std::errc())
        {
            *written.ptr = '\0';
            CDicomTag frameTime(static_cast<unsigned short>(0x0018), static_cast<unsigned short>(0x1063),
                                text);
            frameTime.ValidateTag(nullptr);
            pSeries->GetDicomFile(0)->AddTag(&frameTime);
        }
    }
    // Set after the element: the cine speed is the value chosen, not the one read back from the text.
    for (unsigned long i = 0; i < nFiles; ++i)
        if (CDicomFile* pFile = pSeries->GetDicomFile(i)) pFile->m_dFrameTime = dlg.m_dFrameTime;
}

void CDocumentCommands::OnSetActiveUSRegion(CDicomDoc& doc)
{
    CUSRegions* pRegions = doc.GetActiveUSRegions();
    if (!pRegions) return;
    // The views draw the regions' outlines while the region tool is the current one.
    const int nPrevious = doc.m_fnGetMouseTool ? doc.m_fnGetMouseTool() : 0;
    if (doc.m_fnSetMouseTool) doc.m_fnSetMouseTool(13);
    doc.RedrawImageViews(false);
    MCDlgUSRegionDetails dlg(pRegions, dynamic_cast<CWnd*>(doc.GetActiveView()));
    dlg.DoModal();
    // The earlier tool comes back after OK and Cancel alike, so the dialog's result is not looked
    // at.
    if (doc.m_fnSetMouseTool) doc.m_fnSetMouseTool(nPrevious);
    doc.RedrawImageViews(false);
}

void CDocumentCommands::OnPixelSpacingSliceThickness(CDicomDoc& doc)
{
    CDicomSeries* pSeries = doc.GetActiveSeries();
    CDicomFile* pActive = ActiveFile(pSeries);
    if (!pActive) return;
    const unsigned long nFrame = static_cast<unsigned long>(std::max(pSeries->GetActiveFrame(), 0));
    MCDlgPixelSpacingSliceThickness dlg;
    dlg.m_nHelpContext = 0x181B6;
    double x = 1, y = 1, t = 0.5;
    if (!pSeries->GetPixelSpacing(nFrame, x, y)) x = y = 1;
    if (!pSeries->GetSliceThickness(nFrame, t)) t = 0.5;
    dlg.m_dSpacingX = x;
    dlg.m_dSpacingY = y;
    dlg.m_dThickness = t;
    x = y = 1;
    t = 0.5;
    // The original values, with the same defaults, go into the dialog's header fields; they are
    // kept apart from the current ones and are not written back on OK.
    if (!pSeries->GetOrgPixelSpacing(nFrame, x, y)) x = y = 1;
    if (!pSeries->GetOrgSliceThickness(nFrame, t)) t = 0.5;
    dlg.m_dHeaderSpacingX = x;
    dlg.m_dHeaderSpacingY = y;
    dlg.m_dHeaderThickness = t;
    if (dlg.DoModal() != IDOK) return;
    for (unsigned long i = 0, n = pSeries->GetDicomFileCount(); i < n; ++i)
        if (CDicomFile* pFile = pSeries->GetDicomFile(i))
            for (unsigned long f = 0; f < FramesOf(*pFile); ++f)
            {
                // The values offered came from the active frame alone; OK makes them the same for
                // the whole series. f counts within its file, while nFrame counts within the
                // series.
                pFile->SetPixelSpacing(f, dlg.m_dSpacingX, dlg.m_dSpacingY);
                pFile->SetSliceThickness(f, dlg.m_dThickness);
            }
    doc.RedrawImageViews(false);
}
