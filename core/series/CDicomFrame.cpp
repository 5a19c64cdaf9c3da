#include "CDicomFrame.h"

#include "CDicomFile.h"
#include "FrameFingerprint.h"
#include "FrontEndServices.h"
#include "MCImage.h"

#include <algorithm>

CDicomFrame::CDicomFrame(CDicomFile* file, CDicomHeader* header, int fileNumber, MCImage* image,
                         int frameNumber, bool keepImage)
{
    if (!file) return;
    m_pDicomFile = file;
    m_bCreateSingleImage = file->GetCreateSingleImage();
    m_pOriginalDicomHeader = header;
    m_nFrameNumber = frameNumber;
    if (image && keepImage)
    {
        file->SetFreeImages(false);
        if (!m_bCreateSingleImage)
        {
            m_pImage = image;
            AddToUndoBuffer(image, header);
        }
        else if (frameNumber == 0)
        {
            // The frame takes the image over: the file must not free or hand it out again.
            m_pImage = image;
            file->ReleaseImageSlot(0, image);
        }
    }
    else if (image)
        m_bCreateSingleImage = true;

    if (image)
    {
        m_nWidth = image->GetWidth();
        m_nHeight = image->GetHeight();
        TakeWindowFrom(image);
    }
    else
    {
        m_nWidth = (uint32_t)std::max(file->m_nColumns, 0);
        m_nHeight = (uint32_t)std::max(file->m_nRows, 0);
        if (file->IsPixelDataDeferred())
        {
            // The header's window until the image is first made, which then gives its own.
            SetWindow(file);
            m_bWindowFromFirstImage = true;
        }
        else if (MCImage* first = file->GetImage(0))
        {
            TakeWindowFrom(first);
            file->DiscardImage(0);
        }
        else
            SetWindow(file);
    }
    m_Annotations.SetImageSizes(m_nWidth, m_nHeight);
    m_Region.Create((int)m_nWidth, (int)m_nHeight);
    m_bMonochrome1 = file->IsMonochrome1();
    m_nPalette = 0;
    m_bEnableVOILUT = false;
    m_nVOILUT = 0;
    m_nDicomFileNumber = fileNumber;
    m_nFrameNumber = frameNumber;
    CreateAnnotationsFromFile();
}

CDicomFrame::CDicomFrame(MCImage* image)
{
    if (!image) return;
    m_pImage = image;
    AddToUndoBuffer(image, nullptr);
    m_nWidth = image->GetWidth();
    m_nHeight = image->GetHeight();
    TakeWindowFrom(image);
    m_Annotations.SetImageSizes(m_nWidth, m_nHeight);
    m_Region.Create((int)m_nWidth, (int)m_nHeight);
}

CDicomFrame::~CDicomFrame()
{
    ClearSingleImageUndo();
    // Every image a step or the display refers to is the frame's; each is freed once.
    std::vector<MCImage*> images;
    std::vector<CDicomHeader*> headers;
    for (const UndoStep& step : m_vUndo)
    {
        if (step.image && std::find(images.begin(), images.end(), step.image) == images.end())
            images.push_back(step.image);
        if (step.header && step.header != m_pOriginalDicomHeader &&
            std::find(headers.begin(), headers.end(), step.header) == headers.end())
            headers.push_back(step.header);
    }
    if (m_pImage && std::find(images.begin(), images.end(), m_pImage) == images.end())
        images.push_back(m_pImage);
    m_vUndo.clear();
    m_pImage = nullptr;
    for (MCImage* image : images)
        FreeImage(image);
    for (CDicomHeader* header : headers)
        delete header;
    ClearWindowBuffer();
    DiscardUIImage();
}

void CDicomFrame::InitializeFrame()
{
    m_nDicomFileNumber = -1;
    m_nFrameNumber = 0;
    m_pZoomedRegion.release();
    m_nWidth = m_nHeight = 0;
    m_vUndo.clear();
    m_nUndoPosition = -1;
    m_pDicomFile = nullptr;
    m_pImage = nullptr;
    m_pUIImage = nullptr;
    m_bMonochrome1 = false;
    m_nPalette = 0;
    m_bEnableVOILUT = false;
    m_nVOILUT = 0;
    m_nUndoWindowPosition = -1;
    m_bCreateSingleImage = false;
    m_vUndoWindow.clear();
}

// ---------------------------------------------------------------- the image

void CDicomFrame::TakeWindowFrom(MCImage* image)
{
    m_nCurrentCenter = m_nDefaultCenter = image->GetWindowCenter();
    m_nCurrentWidth = m_nDefaultWidth = (int)image->GetWindowWidth();
    m_nMinCenter = image->GetMinWindowCenter();
    m_nMaxCenter = image->GetMaxWindowCenter();
    m_nMinWidth = image->GetMinWindowWidth();
    m_nMaxWidth = image->GetMaxWindowWidth();
}

bool CDicomFrame::IsImageInUse(const MCImage* image) const
{
    if (!image) return false;
    if (image == m_pImage) return true;
    return std::any_of(m_vUndo.begin(), m_vUndo.end(),
                       [image](const UndoStep& s) { return s.image == image; });
}

void CDicomFrame::FreeImage(MCImage* image)
{
    if (!image) return;
    if (m_pDicomFile && m_nFrameNumber >= 0) m_pDicomFile->ReleaseImageSlot((unsigned)m_nFrameNumber, image);
    delete image;
}

void CDicomFrame::FreeImageIfUnused(MCImage* image)
{
    if (image && !IsImageInUse(image)) FreeImage(image);
}

MCImage* CDicomFrame::GetImage()
{
    if (m_pImage) return m_pImage;
    if (!m_pDicomFile) return nullptr;
    const unsigned frame = (unsigned)m_nFrameNumber;
    MCImage* image = m_pDicomFile->GetImage(frame);
    if (!image) return nullptr;
    m_pImage = image;
    if (m_bCreateSingleImage)
    {
        m_pDicomFile->SetImageNull(frame);
        // The image is the frame's now: pixels read from the file for it go until a write needs them.
        m_pDicomFile->ReleaseDeferredPixelData();
    }
    else if (m_vUndo.empty())
        // A frame built without an image owns the one it loads, as the first step of its undo.
        AddToUndoBuffer(image, m_pOriginalDicomHeader);
    else if (!ImageAt(m_nUndoPosition))
        m_vUndo.front().image = image;
    if (m_bWindowFromFirstImage)
    {
        m_bWindowFromFirstImage = false;
        // As a frame made with its image would have had it, unless the window was moved meanwhile; the
        // range the series settled for its frames stays.
        if (m_nCurrentCenter == m_nDefaultCenter && m_nCurrentWidth == m_nDefaultWidth)
        {
            m_nCurrentCenter = m_nDefaultCenter = image->GetWindowCenter();
            m_nCurrentWidth = m_nDefaultWidth = (int)image->GetWindowWidth();
        }
    }
    image->SetPalette(m_nPalette);
    image->SetWindow(m_nCurrentCenter, (unsigned)m_nCurrentWidth);
    return image;
}

size_t CDicomFrame::DecodedBytes() const
{
    return m_pImage ? (size_t)m_pImage->GetImageSize() : 0;
}

bool CDicomFrame::DropAheadImage()
{
    if (!m_pDicomFile || m_nFrameNumber < 0) return false;
    const unsigned frame = (unsigned)m_nFrameNumber;
    // An image an edit left in the slot is not one decoding made.
    MCImage* slot = m_pDicomFile->PeekImage(frame);
    if (!slot || IsImageInUse(slot) || !m_pDicomFile->IsImageAsDecoded(frame, slot) ||
        !m_pDicomFile->ReleaseImageSlot(frame, slot))
        return false;
    delete slot;
    m_pDicomFile->ReleaseDeferredPixelData();
    return true;
}

bool CDicomFrame::DropDecodedImage()
{
    if (!m_pDicomFile || m_nFrameNumber < 0) return false;
    if (!m_pImage) return DropAheadImage();
    // Only an image decoding the stored pixels gave, with no edit after it, can be had again.
    const unsigned frame = (unsigned)m_nFrameNumber;
    if (!m_pDicomFile->IsImageAsDecoded(frame, m_pImage)) return false;
    if (m_bCreateSingleImage)
    {
        // The file no longer holds the image; the pixels it was decoded from are still the file's.
        DiscardImage();
        DiscardUIImage();
        m_pDicomFile->ReleaseDeferredPixelData();
        return true;
    }
    if (m_pImage != m_pDicomFile->PeekImage(frame) || m_vUndo.size() > 1 ||
        (m_vUndo.size() == 1 && m_vUndo.front().image != m_pImage))
        return false;
    if (!m_vUndo.empty()) m_vUndo.front().image = nullptr;
    MCImage* image = m_pImage;
    m_pImage = nullptr;
    FreeImage(image);
    DiscardUIImage();
    m_pDicomFile->ReleaseDeferredPixelData();
    return true;
}

void CDicomFrame::SetImageSize(unsigned int width, unsigned int height)
{
    m_vRois.clear();
    m_nWidth = width;
    m_nHeight = height;
    m_Annotations.SetImageSizes(width, height);
    m_Region.Create((int)width, (int)height);
    m_pZoomedRegion.reset();
    m_vSelections.clear();
}

uint64_t CDicomFrame::ImageFingerprint(MCImage* image)
{
    if (!image || !image->GetImage()) return 0;
    const size_t bytes = (size_t)image->GetLineWidth() * image->GetHeight();
    uint64_t sum = FrameFingerprint::Of(image->GetImageBits(), bytes);
    sum ^= ((uint64_t)image->GetWidth() << 40) ^ ((uint64_t)image->GetHeight() << 16) ^ image->GetImageBitCount();
    return sum ? sum : 1;
}

void CDicomFrame::NoteProcessing(const char* operation, uint64_t before)
{
    // Steps after the one that left the image worked on were undone.
    size_t keep = 0;
    for (size_t i = m_vProcessing.size(); i > 0; --i)
        if (m_vProcessing[i - 1].image == before)
        {
            keep = i;
            break;
        }
    m_vProcessing.resize(keep);
    // A bounded account: the oldest steps go first.
    if (m_vProcessing.size() >= kMaxUndoSteps) m_vProcessing.erase(m_vProcessing.begin());
    m_vProcessing.push_back({ImageFingerprint(GetImage()), operation ? operation : "Image processing"});
}

std::string CDicomFrame::GetProcessing()
{
    if (m_vProcessing.empty()) return {};
    const uint64_t now = ImageFingerprint(GetImage());
    std::string text;
    for (size_t i = m_vProcessing.size(); i > 0; --i)
        if (m_vProcessing[i - 1].image == now)
        {
            for (size_t k = 0; k < i; ++k)
                text += (k ? ", " : "") + m_vProcessing[k].operation;
            break;
        }
    return text;
}

bool CDicomFrame::SetNewImage(MCImage* image)
{
    if (!image) return false;
    MCImage* old = GetImage();
    if (old) image->SetPalette(old->GetPalette());
    const unsigned width = image->GetWidth(), height = image->GetHeight();
    if (m_bCreateSingleImage && m_pDicomFile)
    {
        const unsigned frame = (unsigned)m_nFrameNumber;
        if (m_pDicomFile->GetCreateSingleImage() && !m_pDicomFile->IsImageNull(frame))
        {
            MCImage* held = m_pDicomFile->GetImage(frame);
            m_pDicomFile->DiscardImage(frame);
            if (held == old) old = nullptr;
        }
        m_pImage = nullptr;
        if (old && old != image)
        {
            for (UndoStep& step : m_vUndo)
                if (step.image == old) step.image = nullptr;
            FreeImage(old);
        }
        m_pDicomFile->ReplaceImage(frame, image, false, false);
        // Coded straight into the pixel data: the file keeps no pointer and the image is ours to free.
        if (m_pDicomFile->IsImageNull(frame)) delete image;
    }
    else
        m_pImage = image;

    if (width != m_nWidth || height != m_nHeight) SetImageSize(width, height);
    DiscardUIImage();
    return true;
}

void CDicomFrame::DiscardImage()
{
    if (!m_bCreateSingleImage || !m_pDicomFile) return;
    const unsigned frame = (unsigned)m_nFrameNumber;
    // A decoded image the frame took from its file is the frame's alone (the slot was emptied): it goes
    // too, or every frame ever shown would stay decoded.
    MCImage* held = m_pDicomFile->IsImageNull(frame) ? nullptr : m_pDicomFile->GetImage(frame);
    if (held) m_pDicomFile->DiscardImage(frame);
    if (m_pImage && m_pImage != held)
    {
        MCImage* own = m_pImage;
        m_pImage = nullptr;
        for (UndoStep& step : m_vUndo)
            if (step.image == own) step.image = nullptr;
        FreeImage(own);
    }
    m_pImage = nullptr;
    // The pixels read for the image go with it; the next decode reads them again.
    m_pDicomFile->ReleaseDeferredPixelData();
}

MCImage* CDicomFrame::Get24BitImage(unsigned int frame)
{
    if (!m_pDicomFile) return nullptr;
    return m_pDicomFile->Get24BitImage(frame, m_bMonochrome1, m_bEnableVOILUT, m_nVOILUT);
}

void CDicomFrame::SetCreateSingleImage(bool on)
{
    // The copies belong to the mode that made them.
    if (on != m_bCreateSingleImage) ClearSingleImageUndo();
    if (on && !m_bCreateSingleImage)
    {
        std::vector<MCImage*> images;
        for (UndoStep& step : m_vUndo)
        {
            if (step.image && step.image != m_pImage &&
                std::find(images.begin(), images.end(), step.image) == images.end())
                images.push_back(step.image);
            step.image = nullptr;
        }
        for (MCImage* image : images)
            FreeImage(image);
    }
    m_bCreateSingleImage = on;
}

bool CDicomFrame::GetOrigSpacing(double& horizontal, double& vertical) const
{
    horizontal = vertical = 0;
    const bool ok =
        m_pDicomFile && m_pDicomFile->GetPixelSpacing((unsigned long)m_nFrameNumber, horizontal, vertical);
    if (horizontal == 0) horizontal = 1;
    if (vertical == 0) vertical = 1;
    return ok;
}

bool CDicomFrame::HasVOILUT() const
{
    return m_pDicomFile && m_pDicomFile->HasVOILUT();
}

int CDicomFrame::GetVOILUTCount() const
{
    return m_pDicomFile ? (int)m_pDicomFile->GetVOILUTCount() : 0;
}

// ---------------------------------------------------------------- the platform image

void* CDicomFrame::GetUIImage(bool)
{
    if (!m_pUIImage)
    {
        MCImage* image = GetImage();
        m_pUIImage = FillUIImage(m_pDicomFile, image, (unsigned long)m_nFrameNumber, GetViewOverlays(),
                                 GetOverlayColor(), m_bMonochrome1, m_bEnableVOILUT, m_nVOILUT);
    }
    return m_pUIImage;
}

void* CDicomFrame::GetUIImageCopy(bool)
{
    MCImage* image = GetImage();
    return FillUIImage(m_pDicomFile, image, (unsigned long)m_nFrameNumber, GetViewOverlays(),
                       GetOverlayColor(), m_bMonochrome1, m_bEnableVOILUT, m_nVOILUT);
}

void* CDicomFrame::GetEmptyUIImage(bool)
{
    MCImage* image = GetImage();
    return CreateEmptyUIImage(m_pDicomFile, image, (unsigned long)m_nFrameNumber, GetViewOverlays(),
                              GetOverlayColor());
}

bool CDicomFrame::CreateUIImage(bool)
{
    if (m_pUIImage) return true;
    // An image the frame holds apart from its file's (a filter, resize or undo step made it) is what the
    // frame shows: it goes to the bitmap as it is, not the file's rendering of its stored pixels. So does
    // the image a single-image frame took from its file: it carries the frame's palette and window, and
    // asking the file again would decode the frame a second time, pixels read anew and kept.
    if (m_pImage && m_pDicomFile &&
        (m_bCreateSingleImage || m_pImage != m_pDicomFile->GetImage((unsigned)m_nFrameNumber)))
    {
        m_pUIImage =
            FillProcessedUIImage(m_pDicomFile, m_pImage, (unsigned long)m_nFrameNumber, GetViewOverlays(),
                                 GetOverlayColor(), m_bMonochrome1, m_bEnableVOILUT, m_nVOILUT);
        return m_pUIImage != nullptr;
    }
    std::unique_ptr<MCImage> rendering;
    if (m_pDicomFile)
        rendering.reset(m_pDicomFile->Get24BitImage((unsigned)m_nFrameNumber, m_bMonochrome1, m_bEnableVOILUT,
                                                    m_nVOILUT));
    else if (MCImage* image = GetImage())
    {
        rendering = std::make_unique<MCImage>(image);
        if (rendering->GetImageBitCount() != 24 && !rendering->ConvertTo24Bit()) rendering.reset();
    }
    if (!rendering) return false;
    m_pUIImage = FillUIImage(m_pDicomFile, rendering.get(), (unsigned long)m_nFrameNumber, GetViewOverlays(),
                             GetOverlayColor(), m_bMonochrome1, m_bEnableVOILUT, m_nVOILUT);
    return m_pUIImage != nullptr;
}

void CDicomFrame::DiscardUIImage()
{
    ::DiscardUIImage(m_pUIImage);
}
