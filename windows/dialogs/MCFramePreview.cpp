/*
 * Swaps filter results into a frame and later puts the original image back. ShowFiltered computes
 * a result from the source and passes it to Show, which replaces the displayed image; Restore,
 * also run by the destructor, undoes this. Who owns each image depends on m_bSingleImage, and both
 * paths must keep the displayed image alive.
 */
#include "MCFramePreview.h"

#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CImageProc.h"
#include "CWaitCursor.h"
#include "MCImage.h"
#include "MCRegion.h"

MCFramePreview::MCFramePreview(CDicomSeries* pSeries)
{
    CDicomFrame* pFrame = pSeries ? pSeries->GetFrame() : nullptr;
    MCImage* pImage = pFrame ? pFrame->GetImage() : nullptr;
    // Leaving m_pFrame and m_pSource null here makes Show refuse, Restore do nothing and HasImage
    // return false.
    if (!pImage) return;
    m_pFrame = pFrame;
    m_bSingleImage = pFrame->GetCreateSingleImage() && pFrame->GetDicomFile();
    if (m_bSingleImage)
    {
        m_pCopy = std::make_unique<MCImage>(pImage);
        m_pSource = m_pCopy.get();
    }
    else
        m_pSource = pImage;
}

MCFramePreview::~MCFramePreview()
{
    Restore();
}

bool MCFramePreview::HasImage() const
{
    return m_pSource && m_pSource->GetImage();
}

MCImage* MCFramePreview::GetSource() const
{
    return m_pSource;
}

MCRegion* MCFramePreview::GetSelection() const
{
    MCRegion* pRegion = m_pFrame ? m_pFrame->GetRegion() : nullptr;
    return pRegion && !pRegion->IsAllSelected() ? pRegion : nullptr;
}

bool MCFramePreview::Show(MCImage* pResult)
{
    // Ownership is taken at once, so a result refused by the next check is freed.
    std::unique_ptr<MCImage> result(pResult);
    if (!m_pFrame || !result) return false;
    MCImage* pShown = result.get();
    if (m_bSingleImage)
    {
        // The frame takes the result and frees what it showed.
        if (!m_pFrame->SetNewImage(result.release())) return false;
    }
    else
    {
        if (!m_pFrame->SetNewImage(pShown)) return false;
        // The frame shows the new one; the earlier preview can go.
        m_pOwnedPreview = std::move(result);
    }
    m_pShown = pShown;
    m_bShowing = true;
    return true;
}

void MCFramePreview::Restore()
{
    if (!m_bShowing || !m_pFrame) return;
    m_bShowing = false;
    m_pShown = nullptr;
    if (m_bSingleImage)
    {
        // The copy goes to the frame; a fresh one serves any later preview.
        MCImage* pBack = m_pCopy.release();
        m_pFrame->SetNewImage(pBack);
        MCImage* pNow = m_pFrame->GetImage();
        // In this mode the source becomes a different object, so a pointer from GetSource must not
        // be kept across Restore.
        m_pCopy = pNow ? std::make_unique<MCImage>(pNow) : nullptr;
        m_pSource = m_pCopy.get();
    }
    else
    {
        // The frame gets its own image back before the preview is freed; the other order would
        // leave it pointing at a deleted image.
        m_pFrame->SetNewImage(m_pSource);
        m_pOwnedPreview.reset();
    }
}

std::optional<bool> MCFramePreview::ShowFiltered(const std::function<MCImage*(CImageProc&)>& run)
{
    MCImage* pSource = GetSource();
    if (!pSource || !pSource->GetImage()) return std::nullopt;
    CWaitCursor wait;
    CImageProc proc(pSource, GetSelection());
    // The right and bottom edges are the last pixel, not one past it: a 512 by 512 image gives (0,
    // 0, 511, 511).
    proc.SetRect(
        CRect(0, 0, static_cast<int>(pSource->GetWidth()) - 1, static_cast<int>(pSource->GetHeight()) - 1));
    const bool bShown = Show(run(proc));
    wait.Restore();
    return bShown;
}
