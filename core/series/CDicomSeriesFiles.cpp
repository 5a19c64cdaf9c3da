// How the rest of the system reaches the files and decoded images behind a series.
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"

#include <algorithm>
#include <unordered_set>

namespace
{
// The distinct files of the visible frames in display order; a frame without a file adds one null
// entry the first time.
std::vector<CDicomFile*> DistinctFiles(const std::vector<CDicomFrame*>& frames)
{
    std::vector<CDicomFile*> files;
    // Looked up in a set: a search of the list so far made a series of thousands of files slow to ask.
    std::unordered_set<const CDicomFile*> seen;
    seen.reserve(frames.size());
    for (CDicomFrame* frame : frames)
    {
        CDicomFile* file = frame ? frame->GetDicomFile() : nullptr;
        if (seen.insert(file).second) files.push_back(file);
    }
    return files;
}
} // namespace

CStringA CDicomSeries::GetPath()
{
    if (!m_strPath.IsEmpty()) return m_strPath;
    CDicomFile* file = GetDicomFile();
    if (!file) return CStringA();
    CStringA full = file->GetPathFileName();
    CStringA folder = CDicomFile::GetPathFromFullName(full);
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != '/') folder += "/";
    return folder;
}

CDicomFile* CDicomSeries::GetDicomFile()
{
    if (CDicomFrame* frame = GetFrame()) return frame->GetDicomFile();
    return GetDicomFile(0);
}

CDicomFile* CDicomSeries::GetDicomFile(unsigned long n)
{
    // The frames are walked only as far as the file asked for: the first file is asked for all the
    // time, also of series of thousands of frames.
    std::unordered_set<const CDicomFile*> seen;
    const unsigned long count = m_FrameInfo.GetFrameCount();
    for (unsigned long k = 0; k < count; ++k)
    {
        CDicomFrame* frame = m_FrameInfo.GetFrame(k);
        CDicomFile* file = frame ? frame->GetDicomFile() : nullptr;
        if (!seen.insert(file).second) continue;
        if (seen.size() == size_t(n) + 1) return file;
    }
    return nullptr;
}

unsigned long CDicomSeries::GetDicomFileCount()
{
    return (unsigned long)DistinctFiles(m_FrameInfo.GetVisibleFrames()).size();
}

CDicomFile* CDicomSeries::GetDicomFileFromFrame(unsigned long n)
{
    CDicomFrame* frame = GetFrame(n);
    return frame ? frame->GetDicomFile() : nullptr;
}

// The frame knows its own number, which stays right when frames are hidden or reordered.
unsigned long CDicomSeries::GetDicomFrameFromFrame(unsigned long n)
{
    CDicomFrame* frame = GetFrame(n);
    return frame && frame->GetDicomFile() ? (unsigned long)frame->GetFrameNumber() : n;
}

CStringA CDicomSeries::GetDicomFileName(unsigned long p) const
{
    return p < m_vFiles.size() && m_vFiles[p] ? m_vFiles[p]->GetPathFileName() : CStringA();
}

MCImage* CDicomSeries::GetImage()
{
    CDicomFrame* frame = GetFrame();
    return frame ? frame->GetImage() : nullptr;
}

MCImage* CDicomSeries::GetImage(unsigned long n)
{
    CDicomFrame* frame = GetFrame(n);
    return frame ? frame->GetImage() : nullptr;
}

MCImage* CDicomSeries::Get24BitImage(unsigned long n)
{
    CDicomFrame* frame = GetFrame(n);
    if (!frame || !frame->GetDicomFile()) return nullptr;
    return frame->Get24BitImage((unsigned)frame->GetFrameNumber());
}

void CDicomSeries::RemoveAspectRatio()
{
    KeepOriginalHeaders();
    for (CDicomFile* file : DistinctFiles(m_FrameInfo.GetVisibleFrames()))
        if (file) file->RemoveAspectRatio();
}
