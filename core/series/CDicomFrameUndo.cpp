// The image undo list of a frame. Steps may share an image (an edit that left it alone pushes it again)
// and the file may still point at one; an image is freed only once nothing refers to it any more.
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomHeader.h"
#include "MCImage.h"
#include "DeleteOwned.h"

#include <algorithm>

void CDicomFrame::FreeHeaderIfUnused(CDicomHeader* header)
{
    // The header of record belongs to the series.
    if (!header || header == m_pOriginalDicomHeader) return;
    if (std::any_of(m_vUndo.begin(), m_vUndo.end(),
                    [header](const UndoStep& s) { return s.header == header; }))
        return;
    delete header;
}

MCImage* CDicomFrame::ImageAt(int position) const
{
    for (int i = std::min(position, (int)m_vUndo.size() - 1); i >= 0; --i)
        if (m_vUndo[(size_t)i].image) return m_vUndo[(size_t)i].image;
    return nullptr;
}

CDicomHeader* CDicomFrame::HeaderAt(int position) const
{
    for (int i = std::min(position, (int)m_vUndo.size() - 1); i >= 0; --i)
        if (m_vUndo[(size_t)i].header) return m_vUndo[(size_t)i].header;
    return m_pOriginalDicomHeader;
}

bool CDicomFrame::AddToUndoBuffer(MCImage* image, CDicomHeader* header)
{
    // Without undo the caller keeps what it passed.
    if (m_bCreateSingleImage) return false;
    FreeExtraUndo();
    m_vUndo.push_back(UndoStep{image, header});
    m_nUndoPosition = (int)m_vUndo.size() - 1;
    while (m_vUndo.size() > kMaxUndoSteps)
        DropOldestUndoStep();
    return true;
}

// The oldest step goes; the next one takes over whatever the frame would show there, so that undoing
// to the new first step still brings back the right image and header.
void CDicomFrame::DropOldestUndoStep()
{
    if (m_vUndo.size() < 2) return;
    const UndoStep oldest = m_vUndo.front();
    UndoStep& next = m_vUndo[1];
    MCImage* dropImage = nullptr;
    CDicomHeader* dropHeader = nullptr;
    if (!next.image)
        next.image = oldest.image;
    else if (oldest.image != next.image)
        dropImage = oldest.image;
    if (!next.header)
        next.header = oldest.header;
    else
        dropHeader = oldest.header;
    m_vUndo.erase(m_vUndo.begin());
    --m_nUndoPosition;
    FreeImageIfUnused(dropImage);
    FreeHeaderIfUnused(dropHeader);
}

bool CDicomFrame::CanUndo() const
{
    if (m_bCreateSingleImage) return !m_vSingleUndo.empty();
    return m_nUndoPosition > 0;
}

bool CDicomFrame::CanRedo() const
{
    if (m_bCreateSingleImage) return !m_vSingleRedo.empty();
    return !m_vUndo.empty() && m_nUndoPosition < (int)m_vUndo.size() - 1;
}

namespace
{
size_t BytesOf(const MCImage* image)
{
    return image ? size_t(image->GetImageSize()) : 0;
}

// One step of single-image mode: the copy taken goes in as the frame's image, and a copy of what it
// replaces goes onto the other list.
void SwapSingleImageStep(CDicomFrame& frame, std::vector<MCImage*>& from, std::vector<MCImage*>& to)
{
    MCImage* step = from.back();
    from.pop_back();
    MCImage* present = step ? frame.GetImage() : nullptr;
    to.push_back(present ? new MCImage(present) : nullptr);
    // The frame's file takes the image over (or codes it and frees it).
    if (step) frame.SetNewImage(step);
}
} // namespace

void CDicomFrame::PushSingleImageUndo(MCImage* before)
{
    ClearSingleImageRedo();
    m_vSingleUndo.push_back(before);
}

void CDicomFrame::DropOldestSingleImageUndo()
{
    if (m_vSingleUndo.empty()) return;
    delete m_vSingleUndo.front();
    m_vSingleUndo.erase(m_vSingleUndo.begin());
}

void CDicomFrame::ClearSingleImageRedo()
{
    DeleteOwned(m_vSingleRedo);
}

void CDicomFrame::ClearSingleImageUndo()
{
    DeleteOwned(m_vSingleUndo);
    ClearSingleImageRedo();
}

size_t CDicomFrame::GetSingleImageUndoBytes() const
{
    size_t bytes = 0;
    for (const MCImage* image : m_vSingleUndo)
        bytes += BytesOf(image);
    for (const MCImage* image : m_vSingleRedo)
        bytes += BytesOf(image);
    return bytes;
}

void CDicomFrame::FreeExtraUndo()
{
    if (m_bCreateSingleImage || m_vUndo.empty()) return;
    while ((int)m_vUndo.size() > m_nUndoPosition + 1)
    {
        const UndoStep step = m_vUndo.back();
        m_vUndo.pop_back();
        FreeImageIfUnused(step.image);
        FreeHeaderIfUnused(step.header);
    }
}

void CDicomFrame::Undo()
{
    if (!CanUndo()) return;
    if (m_bCreateSingleImage)
        SwapSingleImageStep(*this, m_vSingleUndo, m_vSingleRedo);
    else
        MoveUndoPosition(m_nUndoPosition - 1);
}

void CDicomFrame::Redo()
{
    if (!CanRedo()) return;
    if (m_bCreateSingleImage)
        SwapSingleImageStep(*this, m_vSingleRedo, m_vSingleUndo);
    else
        MoveUndoPosition(m_nUndoPosition + 1);
}

// An empty step, or one that changed only the header or only the image, leaves the other half as the
// nearest earlier step made it.
void CDicomFrame::MoveUndoPosition(int position)
{
    CDicomHeader* headerBefore = HeaderAt(m_nUndoPosition);
    m_nUndoPosition = position;
    MCImage* image = ImageAt(position);
    if (image && image != m_pImage)
    {
        SetNewImage(image);
        SetWindow(image);
    }
    CDicomHeader* header = HeaderAt(position);
    if (m_pDicomFile && header && header != headerBefore) RestoreHeader(header);
}

void CDicomFrame::RestoreHeader(CDicomHeader* header)
{
    CDicomFile* file = m_pDicomFile;
    file->SetHasPreable(header->GetHasPreable());
    for (CDicomTag* element : *header)
    {
        if (!element) continue;
        file->AddTag(element);
        if (CDicomTag* added = file->GetTag(element->GetGroup(), element->GetElement()))
            file->UpdatePixelModule(added);
    }
    file->UpdateWindowModule(*file);
    // Elements the undone edit added go; the pixel data stays.
    for (unsigned long i = file->GetTagCount(); i-- > 0;)
    {
        CDicomTag* element = file->GetTag(i);
        if (!element || element->GetGroup() == 0x7FE0) continue;
        if (!header->GetTag(element->GetGroup(), element->GetElement())) file->RemoveTag(i);
    }
}

void CDicomFrame::ClearUndoBuffer()
{
    if (m_bCreateSingleImage)
    {
        ClearSingleImageUndo();
        return;
    }
    MCImage* present = GetImage();
    // The header the frame now shows stays as the first step's, so a later undo returns to it.
    CDicomHeader* header = HeaderAt(m_nUndoPosition);
    std::vector<MCImage*> images;
    std::vector<CDicomHeader*> headers;
    for (const UndoStep& step : m_vUndo)
    {
        if (step.image && step.image != present &&
            std::find(images.begin(), images.end(), step.image) == images.end())
            images.push_back(step.image);
        if (step.header && step.header != header && step.header != m_pOriginalDicomHeader &&
            std::find(headers.begin(), headers.end(), step.header) == headers.end())
            headers.push_back(step.header);
    }
    m_vUndo.clear();
    m_nUndoPosition = -1;
    for (MCImage* image : images)
        FreeImage(image);
    for (CDicomHeader* h : headers)
        delete h;
    AddToUndoBuffer(present, header == m_pOriginalDicomHeader ? nullptr : header);
}
