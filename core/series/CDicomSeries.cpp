/*
 * Owns the files of a series and the frames made from them, and moves the active frame through the
 * frame list and the volumes that divide it. The navigation calls end in ActiveFrameMoved, which
 * stamps the frame as used, queues its neighbours in the direction of travel for decoding, and
 * then drops the least recently used images above a memory budget. The decode queue refers to
 * files and the ahead list to frames by plain pointer, so StopDecodeAhead must run before either
 * is deleted. The constructors enter the series in a mutex-guarded list of live series, which the
 * destructor leaves first.
 */
#include "CDicomSeries.h"

#include "CDicom.h"
#include "CDicomDir.h"
#include "CDicomDirSeries.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CFrameDecodeAhead.h"
#include "COpenSeriesRegistry.h"
#include "MCImage.h"
#include "DeleteOwned.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unistd.h>

uint64_t CDicomSeries::m_nSeriesIDCount = 0;

namespace
{
// The series now alive, so that the keeper of directory trees deletes only trees no series uses.
class OpenSeriesList : public COpenSeriesRegistry
{
  public:
    void Add(CDicomSeries* series)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_series.push_back(series);
    }
    void Remove(CDicomSeries* series)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::erase(m_series, series);
    }
    unsigned long GetOpenSeriesCount() const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return (unsigned long)m_series.size();
    }
    // The count and this lookup lock separately, so a series may go between the two calls; an
    // index past the end then gives null. The lock is held during the call on the series, so its
    // destructor waits in Remove until that call is done.
    CDicomDir* GetDicomDir(unsigned long i) const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return i < m_series.size() ? m_series[i]->GetDicomDir() : nullptr;
    }

  private:
    mutable std::mutex m_mutex;
    std::vector<CDicomSeries*> m_series;
};

// Built on first use. A series with static lifetime completes its constructor after the list
// exists, so the list is destroyed after that series and its destructor can still call Remove.
OpenSeriesList& LiveSeries()
{
    static OpenSeriesList list;
    return list;
}
} // namespace

const COpenSeriesRegistry& CDicomSeries::GetOpenSeries()
{
    return LiveSeries();
}

// ---------------------------------------------------------------- lifecycle

CDicomSeries::CDicomSeries()
{
    InitializeValues();
    LiveSeries().Add(this);
}

// The directory and its record are only referred to; the destructor clears both pointers without
// deleting them.
CDicomSeries::CDicomSeries(CDicomDir* dir, CDicomDirSeries* record)
{
    InitializeValues();
    m_pDicomDir = dir;
    m_pDicomDirSeries = record;
    LiveSeries().Add(this);
}

CDicomSeries::CDicomSeries(CDicomFile* file, CDicomDir* dir)
{
    InitializeValues();
    LiveSeries().Add(this);
    if (file) CreateOneFileSeries(file, dir);
}

CDicomSeries::CDicomSeries(std::vector<CDicomFile*>& files)
{
    InitializeValues();
    LiveSeries().Add(this);
    CreateFromFiles(files);
}

CDicomSeries::~CDicomSeries()
{
    // Leaves the list before the teardown, so that a walk over the live series does not meet one
    // that is half destroyed.
    LiveSeries().Remove(this);
    CloseAllFiles();
    m_pDicomDir = nullptr;
    m_pDicomDirSeries = nullptr;
    // Removing a file needs write access to its folder only; a missing file is not an error.
    if (!m_strVideoFile.IsEmpty()) unlink(m_strVideoFile);
}

void CDicomSeries::InitializeValues()
{
    m_nSelectionTolerance = 100;
    m_bSelectionKept = false;
    m_nSelectionTool = 0;
    m_ptSelection = CPoint();
    m_nUnit = 0;
    m_nPalette = 0;
    // A corner of -1 lies outside any image and marks both crop rectangles as not set.
    m_rcCrop = m_rcPreviousCrop = CRect(-1, -1, -1, -1);
    m_strExportFolder.Empty();
    m_strVideoFile.Empty();
    m_bVOILUTEnabled = m_bCropEnabled = m_bFlippedCurvedMPR = false;
    m_bFromDatabase = m_bXZRotated = m_bYZRotated = m_bHadAnnotations = false;
    m_bDicomFile = m_bDicomSeries = m_bCreateSingleImage = false;
    m_nActiveFrame = 0;
    m_nCurrentPatient = m_nCurrentStudy = m_nCurrentSeries = 0;
    unsigned long id = 0;
    m_nSeriesID = CreateSeriesID(id);
}

unsigned long CDicomSeries::CreateSeriesID(unsigned long& id)
{
    CMutexLock lock(CDicom::m_hDicomMutex);
    // The counter is shared by all series, hence the lock. It is raised before it is read, so from
    // its start at 0 the first ID is 1. The same value goes out through the parameter and as the
    // result.
    id = (unsigned long)++m_nSeriesIDCount;
    return id;
}

// The derived series are owned here and are series themselves, so deleting one runs its own
// CloseAllFiles. Pointers got from GetXZSeries or GetYZSeries are invalid afterwards.
void CDicomSeries::DeleteDerivedSeries()
{
    for (CDicomSeries* s : m_vXZSeries)
        delete s;
    for (CDicomSeries* s : m_vYZSeries)
        delete s;
    m_vXZSeries.clear();
    m_vYZSeries.clear();
}

void CDicomSeries::CloseAllFiles()
{
    // Must come first: the queued jobs read from the files that are deleted below.
    StopDecodeAhead();
    m_bFromDatabase = m_bXZRotated = m_bYZRotated = false;
    m_nCurrentPatient = m_nCurrentStudy = m_nCurrentSeries = 0;
    m_FrameInfo.Clear();
    // Frames go first: each frees its images and empties the file slots that still point at them, so the
    // files can then free what no frame took.
    DeleteOwned(m_vFrames);
    DeleteOwned(m_vHeaders);
    m_bHeadersToTake = false;
    for (CDicomFile* file : m_vFiles)
    {
        if (!file) continue;
        file->SetFreeImages(true);
        delete file;
    }
    m_vFiles.clear();
    m_vVolumes.clear();
    m_nCurrentVolume = 0;
    m_nActiveFrame = 0;
    m_bDicomFile = m_bDicomSeries = false;
    delete m_pScoutSeries;
    m_pScoutSeries = nullptr;
    DeleteDerivedSeries();
    m_Panoramics.DeleteAllPanoramics();
}

// ---------------------------------------------------------------- accessors

CDicomDirSeries* CDicomSeries::GetActiveSeries() const
{
    return m_pDicomDir ? m_pDicomDir->GetCurrentSeries() : nullptr;
}

CDicomSeries* CDicomSeries::GetXZSeries() const
{
    // The derived series are indexed by volume. A volume without one gives null.
    return m_nCurrentVolume < m_vXZSeries.size() ? m_vXZSeries[m_nCurrentVolume] : nullptr;
}

CDicomSeries* CDicomSeries::GetYZSeries() const
{
    return m_nCurrentVolume < m_vYZSeries.size() ? m_vYZSeries[m_nCurrentVolume] : nullptr;
}

// Units 1 and 2 need pixel spacing and unit 3 needs ultrasound regions in the active frame's file
// or its equivalent lookup; when that is lacking the old unit stays and the result is false.
bool CDicomSeries::SetUnit(MC_UNIT unit)
{
    if ((unit == 1 || unit == 2) && !HasPixelSpacing()) return false;
    if (unit == 3 && !HasUSRegions()) return false;
    m_nUnit = unit;
    return true;
}

bool CDicomSeries::HasPixelSpacing()
{
    CDicomFile* file = GetDicomFile();
    return file && file->HasPixelSpacing();
}

bool CDicomSeries::HasUSRegions()
{
    CDicomFile* file = GetDicomFile();
    return file && file->HasUSRegions();
}

CStringA CDicomSeries::GetSeriesInstanceUID()
{
    CDicomFile* file = GetDicomFile(0);
    return file ? file->GetSeriesInstanceUID() : CStringA();
}

// With a file loaded, its tags decide, and a missing file means false without a look at the
// directory. Otherwise the current series of the directory decides by its modality text.
bool CDicomSeries::ModalityIs(bool (CTagArray::*test)() const, const char* code)
{
    if (m_bDicomFile)
    {
        CDicomFile* file = GetDicomFile();
        return file && (file->*test)();
    }
    if (CDicomDirSeries* record = GetActiveSeries())
    {
        const CStringA modality = record->GetModality();
        // The directory's text may carry its own quotation marks, so both CT and "CT" match the
        // code CT.
        return modality == CStringA(code) || modality == CStringA("\"") + code + "\"";
    }
    return false;
}

bool CDicomSeries::IsCTModality()
{
    return ModalityIs(&CTagArray::IsCTModality, "CT");
}
bool CDicomSeries::IsMRModality()
{
    return ModalityIs(&CTagArray::IsMRModality, "MR");
}
bool CDicomSeries::IsPTModality()
{
    return ModalityIs(&CTagArray::IsPTModality, "PT");
}
bool CDicomSeries::IsUSModality()
{
    return ModalityIs(&CTagArray::IsUSModality, "US");
}
bool CDicomSeries::IsMGModality()
{
    return ModalityIs(&CTagArray::IsMGModality, "MG");
}
bool CDicomSeries::IsOTModality()
{
    return ModalityIs(&CTagArray::IsOTModality, "OT");
}
bool CDicomSeries::IsRTDOSEModality()
{
    return ModalityIs(&CTagArray::IsRTDOSEModality, "RTDOSE");
}

bool CDicomSeries::IsEnhancedUSModality()
{
    CDicomFile* file = GetDicomFile(0);
    return IsUSModality() && file && file->IsEnhancedUSModality();
}

// A volume number past the end is ignored, but the active frame is still brought into the volume
// that stays current.
void CDicomSeries::SetCurrentVolume(unsigned long volume)
{
    if (m_vVolumes.empty()) return;
    if (volume < m_vVolumes.size()) m_nCurrentVolume = volume;
    if (m_nCurrentVolume >= m_vVolumes.size()) return;
    const _VOLINFO& range = m_vVolumes[m_nCurrentVolume];
    // Both ends belong to the range. With volumes 0 to 9 and 10 to 19 and frame 3 active, choosing
    // volume 1 makes frame 10 active; frame 12 would have stayed.
    if (m_nActiveFrame < range.nStartFrame || m_nActiveFrame > range.nEndFrame)
        m_nActiveFrame = range.nStartFrame;
}

unsigned long CDicomSeries::GetVolumeStartFrame(unsigned long volume) const
{
    return volume < m_vVolumes.size() ? (unsigned long)m_vVolumes[volume].nStartFrame : 0;
}

unsigned long CDicomSeries::GetVolumeEndFrame(unsigned long volume) const
{
    return volume < m_vVolumes.size() ? (unsigned long)m_vVolumes[volume].nEndFrame : 0;
}

void CDicomSeries::SetVolumeStartFrame(unsigned long frame)
{
    if (m_nCurrentVolume < m_vVolumes.size()) m_vVolumes[m_nCurrentVolume].nStartFrame = frame;
}

void CDicomSeries::SetVolumeEndFrame(unsigned long frame)
{
    if (m_nCurrentVolume < m_vVolumes.size()) m_vVolumes[m_nCurrentVolume].nEndFrame = frame;
}

void CDicomSeries::SetPalette(int palette)
{
    m_nPalette = palette;
    // Frames keep the number for images they decode later; loaded images take it now.
    auto apply = [palette](CDicomFrame* frame)
    {
        if (!frame) return;
        frame->SetPalette(palette);
        if (frame->HasImage())
        {
            frame->GetImage()->SetPalette(palette);
            frame->DiscardBitmap();
        }
    };
    const unsigned long count = GetFrameCount();
    if (count < 2)
        apply(GetFrame());
    else
        for (unsigned long n = 0; n < count; ++n)
            apply(GetFrame(n));
}

// ---------------------------------------------------------------- frame list and navigation

CDicomFrame* CDicomSeries::GetFrame()
{
    return GetFrame((unsigned long)GetActiveFrame());
}

CDicomFrame* CDicomSeries::GetFrame(unsigned long n)
{
    // The number counts in the order and selection held by the frame info, whereas GetFrameAt
    // takes a position in the owned list. The two can name different frames.
    return m_FrameInfo.GetFrame(n);
}

unsigned long CDicomSeries::GetFrameCount()
{
    return m_FrameInfo.GetFrameCount();
}

int CDicomSeries::GetActiveFrame()
{
    return (int)m_nActiveFrame;
}

unsigned long CDicomSeries::GetFrameRangeFrom()
{
    return m_FrameInfo.GetFrameRangeFrom();
}

unsigned long CDicomSeries::GetFrameRangeTo()
{
    return m_FrameInfo.GetFrameRangeTo();
}

CDicomFrame* CDicomSeries::GetFrameAt(unsigned long position) const
{
    return position < m_vFrames.size() ? m_vFrames[position] : nullptr;
}

void CDicomSeries::InvertFrameOrder()
{
    m_FrameInfo.InvertFrameOrder();
    // Deleted along with the change of order, so GetXZSeries and GetYZSeries give null until new
    // ones are made.
    DeleteDerivedSeries();
}

// The first volume that holds the frame wins. If none does, the current volume stays.
void CDicomSeries::SelectVolumeOf(unsigned long frame)
{
    for (size_t v = 0; v < m_vVolumes.size(); ++v)
        if (m_vVolumes[v].nStartFrame <= frame && frame <= m_vVolumes[v].nEndFrame)
        {
            m_nCurrentVolume = v;
            return;
        }
}

void CDicomSeries::SetActiveFrame(unsigned long n)
{
    // A number past the end, or the frame already active, changes nothing. Unlike the stepping
    // calls below, this one leaves decoded images in place and lets the budget decide.
    if (n >= GetFrameCount() || n == (unsigned long)GetActiveFrame()) return;
    const unsigned long previous = (unsigned long)m_nActiveFrame;
    m_nActiveFrame = n;
    SelectVolumeOf(n);
    ActiveFrameMoved(previous);
}

void CDicomSeries::FirstFrame()
{
    if (GetActiveFrame() == 0) return;
    // Discarding also stops the decoding ahead and empties its list, so it has to precede
    // ActiveFrameMoved, which fills the queue anew.
    DiscardAllImages();
    const unsigned long previous = (unsigned long)m_nActiveFrame;
    m_nActiveFrame = 0;
    for (size_t v = 0; v < m_vVolumes.size(); ++v)
        if (m_vVolumes[v].nStartFrame == 0)
        {
            m_nCurrentVolume = v;
            break;
        }
    ActiveFrameMoved(previous);
}

void CDicomSeries::PreviousFrame()
{
    if (GetActiveFrame() == 0) return;
    DiscardAllImages();
    const unsigned long previous = (unsigned long)m_nActiveFrame;
    --m_nActiveFrame;
    SelectVolumeOf((unsigned long)m_nActiveFrame);
    ActiveFrameMoved(previous);
}

void CDicomSeries::NextFrame()
{
    const unsigned long count = GetFrameCount();
    // The test for an empty series comes first because count - 1 would wrap round to the largest
    // unsigned value.
    if (count == 0 || (unsigned long)GetActiveFrame() >= count - 1) return;
    DiscardAllImages();
    const unsigned long previous = (unsigned long)m_nActiveFrame;
    ++m_nActiveFrame;
    SelectVolumeOf((unsigned long)m_nActiveFrame);
    ActiveFrameMoved(previous);
}

void CDicomSeries::LastFrame()
{
    const unsigned long count = GetFrameCount();
    if (count == 0 || (unsigned long)GetActiveFrame() == count - 1) return;
    DiscardAllImages();
    const unsigned long previous = (unsigned long)m_nActiveFrame;
    m_nActiveFrame = count - 1;
    SelectVolumeOf((unsigned long)m_nActiveFrame);
    ActiveFrameMoved(previous);
}

bool CDicomSeries::ExistPreviousFrame()
{
    return GetActiveFrame() != 0;
}

bool CDicomSeries::ExistNextFrame()
{
    const unsigned long count = GetFrameCount();
    return count > 0 && (unsigned long)GetActiveFrame() < count - 1;
}

void CDicomSeries::DiscardAllImages()
{
    StopDecodeAhead();
    const unsigned long count = GetFrameCount();
    for (unsigned long n = 0; n < count; ++n)
    {
        CDicomFrame* frame = GetFrame(n);
        if (!frame) break;
        frame->DiscardImage();
        frame->DiscardBitmap();
    }
}

// Deletes the frame, so the caller's pointer is invalid afterwards; a frame that is not in the
// list is left alone. The frame info is not rebuilt here: RemoveFrames does that once, after the
// last removal.
void CDicomSeries::RemoveFrame(CDicomFrame* frame)
{
    auto it = std::find(m_vFrames.begin(), m_vFrames.end(), frame);
    if (it == m_vFrames.end()) return;
    StopDecodeAhead();
    m_vFrames.erase(it);
    delete frame;
}

void CDicomSeries::RemoveFrames(std::vector<unsigned long> positions)
{
    StopDecodeAhead();
    const unsigned long all = GetActualFrameCount();
    for (unsigned long p = 0; p < all; ++p)
        m_FrameInfo.SetFrameVisibility(p, true);
    // Positions are turned into pointers before anything is erased, because each removal shifts
    // those behind it: taking out 2 and then 3 one by one would remove the frames first at 2 and
    // 4. Duplicates and positions past the end are skipped.
    std::vector<CDicomFrame*> doomed;
    for (unsigned long p : positions)
        if (p < m_vFrames.size() && std::find(doomed.begin(), doomed.end(), m_vFrames[p]) == doomed.end())
            doomed.push_back(m_vFrames[p]);
    for (CDicomFrame* frame : doomed)
        RemoveFrame(frame);
    BuildFrameList();
    // The active frame and the volume ranges must still name frames that exist.
    const bool hadVolumes = !m_vVolumes.empty();
    const unsigned long count = GetFrameCount();
    if (count == 0)
    {
        m_nActiveFrame = 0;
        m_vVolumes.clear();
        m_nCurrentVolume = 0;
        return;
    }
    // The active frame falls back to the new last one. With 20 frames cut to 15, active frame 17
    // becomes 14.
    if (m_nActiveFrame >= count) m_nActiveFrame = count - 1;
    for (auto it = m_vVolumes.begin(); it != m_vVolumes.end();)
    {
        // A volume that starts past the new end goes, and one that reaches past it is shortened:
        // with 15 frames left, 10 to 19 becomes 10 to 14; with 8 left it is erased.
        if (it->nStartFrame >= count)
        {
            it = m_vVolumes.erase(it);
            continue;
        }
        it->nEndFrame = std::min<uint64_t>(it->nEndFrame, count - 1);
        ++it;
    }
    // A series that had volumes keeps at least one, which then spans all frames.
    if (hadVolumes && m_vVolumes.empty()) m_vVolumes.push_back(_VOLINFO{0, count - 1});
    if (!m_vVolumes.empty() && m_nCurrentVolume >= m_vVolumes.size())
        m_nCurrentVolume = m_vVolumes.size() - 1;
}

// ---------------------------------------------------------------- decoded frames

namespace
{
// Shared by all series and read at each move, so a change takes effect with the next one. At 0
// nothing is queued.
std::atomic<unsigned int> g_nDecodeAheadFrames{12};
// 384 shifted by 20 bits is 402,653,184 bytes, or 384 MiB. Each series measures only its own
// frames against it, so two open series may together hold twice that.
std::atomic<size_t> g_nDecodedImageBudget{size_t(384) << 20};
} // namespace

void CDicomSeries::SetDecodeAheadFrames(unsigned int frames)
{
    g_nDecodeAheadFrames = frames;
}

unsigned int CDicomSeries::GetDecodeAheadFrames()
{
    return g_nDecodeAheadFrames;
}

void CDicomSeries::SetDecodedImageBudget(size_t bytes)
{
    g_nDecodedImageBudget = bytes;
}

size_t CDicomSeries::GetDecodedImageBudget()
{
    return g_nDecodedImageBudget;
}

size_t CDicomSeries::GetDecodedImageBytes() const
{
    size_t total = 0;
    for (const CDicomFrame* frame : m_vFrames)
        if (frame) total += frame->DecodedBytes();
    return total;
}

// The worker object is kept for the next move. The frames it was working for are only forgotten
// here, not asked to drop their images.
void CDicomSeries::StopDecodeAhead()
{
    if (m_pDecodeAhead) m_pDecodeAhead->Stop();
    m_vAheadFrames.clear();
}

// Expects the active frame to be set already; the previous number serves only to find the
// direction.
void CDicomSeries::ActiveFrameMoved(unsigned long previous)
{
    const unsigned long count = GetFrameCount();
    const unsigned long active = (unsigned long)m_nActiveFrame;
    if (active >= count) return;
    if (CDicomFrame* shown = GetFrame(active)) shown->SetLastUse(++m_nUseCount);
    // Frames of this series only, each once: a few worker threads, never one per frame.
    const long step = active >= previous ? 1 : -1;
    const unsigned int ahead = GetDecodeAheadFrames();
    std::vector<CFrameDecodeAhead::Job> jobs;
    std::vector<CDicomFrame*> queued;
    // Going from frame 5 to 6 of 20 with 12 ahead looks at 7 to 18; going from 4 to 3 looks at 2,
    // 1 and 0 and stops there. Frames passed over below still use up one of the 12.
    for (unsigned int k = 1; k <= ahead; ++k)
    {
        // Signed, so that a step back from frame 0 gives -1 and ends the loop instead of wrapping.
        const long n = (long)active + step * (long)k;
        if (n < 0 || (unsigned long)n >= count) break;
        CDicomFrame* frame = GetFrame((unsigned long)n);
        if (!frame || frame->HasImage() || !frame->GetDicomFile() || frame->GetFrameNumber() < 0) continue;
        // Stamped now, so that the budget does not drop what was just asked for.
        frame->SetLastUse(++m_nUseCount);
        jobs.emplace_back(frame->GetDicomFile(), (unsigned)frame->GetFrameNumber());
        queued.push_back(frame);
    }
    // Images decoded ahead on a way the user did not go stay in their files' slots: they go now.
    // The active frame's is about to be shown.
    CDicomFrame* shownNext = GetFrame(active);
    for (CDicomFrame* frame : m_vAheadFrames)
        if (frame != shownNext && std::find(queued.begin(), queued.end(), frame) == queued.end())
            frame->DropAheadImage();
    // Remembered so that the next move can tell which of these frames it no longer wants.
    m_vAheadFrames = queued;
    if (!jobs.empty())
    {
        if (!m_pDecodeAhead) m_pDecodeAhead = std::make_unique<CFrameDecodeAhead>();
        m_pDecodeAhead->Replace(std::move(jobs));
    }
    else if (m_pDecodeAhead)
        m_pDecodeAhead->Replace({});
    KeepDecodedImagesInBudget();
}

// The active frame counts towards the total but is never a candidate for dropping, so the total
// may stay above the budget.
void CDicomSeries::KeepDecodedImagesInBudget()
{
    CDicomFrame* active = GetFrame();
    size_t total = 0, largest = 0;
    std::vector<CDicomFrame*> held;
    for (CDicomFrame* frame : m_vFrames)
        if (const size_t bytes = frame ? frame->DecodedBytes() : 0)
        {
            total += bytes;
            largest = std::max(largest, bytes);
            if (frame != active) held.push_back(frame);
        }
    // Room for the active frame, which is decoded when it is shown, right after this.
    const size_t budget = GetDecodedImageBudget();
    // Its size is not known yet, so the largest image held stands for it. With a budget of 100 MB
    // and three images of 30 MB, 90 becomes 120, and one image is dropped.
    if (active && !active->HasImage()) total += largest;
    if (total <= budget) return;
    // Oldest stamp first, so the frames just queued, stamped moments ago, are the last to go.
    std::sort(held.begin(), held.end(),
              [](const CDicomFrame* a, const CDicomFrame* b) { return a->GetLastUse() < b->GetLastUse(); });
    for (CDicomFrame* frame : held)
    {
        if (total <= budget) break;
        // Read before the drop, since afterwards the frame no longer holds the image to be
        // measured.
        const size_t bytes = frame->DecodedBytes();
        // An edited frame cannot be made again from its file and stays.
        if (frame->DropDecodedImage()) total -= std::min(total, bytes);
    }
}
