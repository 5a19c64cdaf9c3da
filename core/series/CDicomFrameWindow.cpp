// The window of a frame and its window undo list.
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "MCImage.h"

// Center and width are checked separately, so one may change while the other is ignored: with
// center limits 0 to 255, a call with center 300 and a valid width changes only the width.
void CDicomFrame::SetWindow(int center, int width)
{
    if (center == m_nCurrentCenter && width == m_nCurrentWidth) return;
    // The first change of a frame can always be undone.
    if (m_vUndoWindow.empty()) AddToUndoWindowBuffer();
    // A value outside its range is ignored, not clamped.
    if (m_nMinCenter <= center && center <= m_nMaxCenter) m_nCurrentCenter = center;
    if (m_nMinWidth <= width && width <= m_nMaxWidth) m_nCurrentWidth = width;
    if (m_pImage) m_pImage->SetWindow(m_nCurrentCenter, (unsigned)m_nCurrentWidth);
    DiscardUIImage();
}

void CDicomFrame::SetWindow(MCImage* image)
{
    if (image) TakeWindowFrom(image);
}

void CDicomFrame::SetWindow(CDicomFile* file)
{
    if (!file) return;
    const unsigned long frame = (unsigned long)m_nFrameNumber;
    // The file's getters answer in display units while the frame has rescale values.
    const bool rescale = file->HasRescale(frame);
    // The flag is off only while the values are read, so that the frame keeps its window in stored
    // units. It has to be put back at the end, so an early return must not come after this point.
    file->SetHasRescale(frame, false);
    m_nCurrentCenter = m_nDefaultCenter = file->GetWindowCenter(frame);
    m_nCurrentWidth = m_nDefaultWidth = file->GetWindowWidth(frame);
    m_nMinCenter = file->GetMinWindowCenter(frame);
    m_nMaxCenter = file->GetMaxWindowCenter(frame);
    m_nMinWidth = file->GetMinWindowWidth(frame);
    m_nMaxWidth = file->GetMaxWindowWidth(frame);
    file->SetHasRescale(frame, rescale);
}

// Hands the file's window to the image alone; the frame's current values, defaults and limits stay
// as they are.
void CDicomFrame::SetImageWindow(CDicomFile* file)
{
    if (!file || !m_pImage) return;
    const unsigned long frame = (unsigned long)m_nFrameNumber;
    const bool rescale = file->HasRescale(frame);
    file->SetHasRescale(frame, false);
    m_pImage->SetWindow(file->GetWindowCenter(frame), (unsigned)file->GetWindowWidth(frame));
    file->SetHasRescale(frame, rescale);
}

long long CDicomFrame::AddToUndoWindowBuffer()
{
    // Records past the position are dropped first, so a new record ends the redo path and becomes
    // the last one.
    FreeExtraUndoWindow();
    m_vUndoWindow.push_back(WindowRecord{m_nCurrentCenter, m_nDefaultCenter, m_nMinCenter, m_nMaxCenter,
                                         m_nCurrentWidth, m_nDefaultWidth, m_nMinWidth, m_nMaxWidth});
    m_nUndoWindowPosition = (int64_t)m_vUndoWindow.size() - 1;
    return m_nUndoWindowPosition;
}

void CDicomFrame::FreeExtraUndoWindow()
{
    // The record at the position stays: with 4 records and position 1, two are kept and two go.
    // Position -1 keeps none.
    const size_t keep = m_nUndoWindowPosition < 0 ? 0 : (size_t)m_nUndoWindowPosition + 1;
    if (m_vUndoWindow.size() > keep) m_vUndoWindow.resize(keep);
}

bool CDicomFrame::UndoWindow()
{
    if (!CanUndoWindow()) return false;
    // The reference stays valid through SetWindow, which appends a record only when the list is
    // empty.
    const WindowRecord& r = m_vUndoWindow[(size_t)--m_nUndoWindowPosition];
    SetWindow(r.currentCenter, r.currentWidth);
    return true;
}

bool CDicomFrame::RedoWindow()
{
    if (!CanRedoWindow()) return false;
    const WindowRecord& r = m_vUndoWindow[(size_t)++m_nUndoWindowPosition];
    SetWindow(r.currentCenter, r.currentWidth);
    return true;
}

bool CDicomFrame::CanUndoWindow() const
{
    // Position 0 is the oldest recorded window, with nothing before it to return to.
    return !m_vUndoWindow.empty() && m_nUndoWindowPosition > 0;
}

bool CDicomFrame::CanRedoWindow() const
{
    return !m_vUndoWindow.empty() && m_nUndoWindowPosition < (int64_t)m_vUndoWindow.size() - 1;
}

void CDicomFrame::ClearWindowBuffer()
{
    m_vUndoWindow.clear();
    m_nUndoWindowPosition = -1;
}
