/*
 * Swaps filtered images into a frame and puts the unfiltered pixels back, tracking who owns each
 * image. After attach, show may run repeatedly; restore runs on request, on the next attach and on
 * destruction, so the frame must outlive its attachment.
 */
#include "FramePreview.h"

#include "CDicomFrame.h"
#include "MCImage.h"

FramePreview::FramePreview() = default;

FramePreview::~FramePreview()
{
    restore();
}

bool FramePreview::attach(CDicomFrame* frame)
{
    // Must come first, while m_frame and m_kept still describe the old frame.
    restore();
    m_frame = nullptr;
    m_original = nullptr;
    m_kept.reset();
    MCImage* image = frame ? frame->GetImage() : nullptr;
    if (!image) return false;
    m_frame = frame;
    m_original = image;
    m_kept = std::make_unique<MCImage>(image);
    m_kept->SetPalette(image->GetPalette());
    return true;
}

MCRegion* FramePreview::region() const
{
    return m_frame ? m_frame->GetRegion() : nullptr;
}

bool FramePreview::framesOwnImages() const
{
    return m_frame && m_frame->GetCreateSingleImage() && m_frame->GetDicomFile();
}

bool FramePreview::frameKeeps(const MCImage* image) const
{
    // Compares addresses only, so an image already freed is never read.
    for (int i = 0; i < m_frame->GetUndoCount(); ++i)
        if (const CDicomFrame::UndoStep* step = m_frame->GetUndoStep(i); step && step->image == image)
            return true;
    return false;
}

void FramePreview::show(MCImage* image)
{
    if (!m_frame || !image) return;
    if (framesOwnImages())
    {
        // The frame hands the image on to its file and frees it there.
        m_frame->SetNewImage(image);
        m_preview.reset();
    }
    else
    {
        m_frame->SetNewImage(image);
        // The earlier preview goes only once the frame no longer shows it.
        m_preview.reset(image);
    }
    m_shown = true;
}

void FramePreview::restore()
{
    if (!m_frame || !m_shown) return;
    // m_original may be dangling; it is used only when an undo step still holds it. Otherwise the
    // frame gets a fresh copy and m_kept stays usable.
    if (!framesOwnImages() && frameKeeps(m_original))
        m_frame->SetNewImage(m_original);
    else
        m_frame->SetNewImage(new MCImage(m_kept.get()));
    m_preview.reset();
    m_shown = false;
}
