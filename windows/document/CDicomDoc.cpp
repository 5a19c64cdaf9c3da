/*
 * Keeps the open series, their directories and the registered views, and turns menu commands into
 * changes the views then show. A command handler asks GetActiveSeries for its target, changes it,
 * and reports through ShowActiveFrame or RedrawImageViews and the m_fn callbacks, which may be
 * unset. Series and directories are owned and deleted here; views are only borrowed. The 3D view
 * holds a bare pointer to the series it models, so Clear3DModelOf has to run before that series is
 * deleted.
 */
#include "CDicomDoc.h"

#include "C3DViewBase.h"

#include "CDicomDir.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CDisplaySwitches.h"
#include "CLocale.h"
#include "CommandIds.h"
#include "FrameComposition.h"

#include <algorithm>
#include <cmath>
#include <string>

std::atomic<CDicomDoc*> g_pDicomDoc{nullptr};

CDicomDoc::CDicomDoc()
{
    CDicomDoc* pExpected = nullptr;
    // Only the first document registers itself; while it lives, a further one finds the pointer
    // taken and leaves it alone.
    g_pDicomDoc.compare_exchange_strong(pExpected, this);
    MapCommand(ID_FIRST_FRAME, [this] { FirstFrame(); });
    MapCommand(ID_PREVIOUS_FRAME, [this] { PreviousFrame(); });
    MapCommand(ID_NEXT_FRAME, [this] { NextFrame(); });
    MapCommand(ID_LAST_FRAME, [this] { LastFrame(); });
    MapCommand(ID_FIRST_VOLUME, [this] { FirstVolume(); });
    MapCommand(ID_PREVIOUS_VOLUME, [this] { PreviousVolume(); });
    MapCommand(ID_NEXT_VOLUME, [this] { NextVolume(); });
    MapCommand(ID_LAST_VOLUME, [this] { LastVolume(); });
    MapCommand(ID_CREATE_3D_MODEL, [this] { OnCreate3DModel(); });
    MapUpdateCommandUI(ID_CREATE_3D_MODEL,
                       [this](CCmdUI* pUI) { pUI->Enable(GetActiveSeries() != nullptr); });
    // Shared by the frame commands and the cine commands: with a single frame there is nothing to
    // step through or play.
    const auto hasFrames = [this](CCmdUI* pUI)
    {
        CDicomSeries* p = GetActiveSeries();
        pUI->Enable(p && p->GetFrameCount() > 1);
    };
    MapUpdateCommandUIRange(ID_FIRST_FRAME, ID_LAST_FRAME, hasFrames);
    MapUpdateCommandUIRange(ID_FIRST_VOLUME, ID_LAST_VOLUME,
                            [this](CCmdUI* pUI)
                            {
                                CDicomSeries* p = GetActiveSeries();
                                pUI->Enable(p && p->GetVolumeCount() > 1);
                            });
    MapUpdateCommandUI(ID_FILE_INFORMATION,
                       [this](CCmdUI* pUI) { pUI->Enable(GetActiveSeries() != nullptr); });
    // The palette number is the command's offset in the range, so ID_PALETTE_FIRST applies palette
    // 0. The check mark below uses the same subtraction.
    MapCommandRange(ID_PALETTE_FIRST, ID_PALETTE_LAST,
                    [this](UINT nID) { ApplyPalette(static_cast<int>(nID - ID_PALETTE_FIRST)); });
    MapUpdateCommandUIRange(
        ID_PALETTE_FIRST, ID_PALETTE_LAST,
        [this](CCmdUI* pUI)
        {
            CDicomSeries* p = GetActiveSeries();
            pUI->Enable(p != nullptr);
            pUI->SetCheck(p && p->GetPalette() == static_cast<int>(pUI->m_nID - ID_PALETTE_FIRST) ? 1 : 0);
        });
    MapUpdateCommandUI(ID_SET_ACTIVE_US_REGION,
                       [this](CCmdUI* pUI) { pUI->Enable(GetActiveUSRegions() != nullptr); });
    MapCommand(ID_PLAY, [this] { PlayCine(CineMode::Play); });
    MapCommand(ID_PLAY_REVERSE, [this] { PlayCine(CineMode::Reverse); });
    MapCommand(ID_PLAY_LOOP, [this] { PlayCine(CineMode::Loop); });
    MapCommand(ID_PLAY_SWEEP, [this] { PlayCine(CineMode::Sweep); });
    MapCommand(ID_PLAY_FAST_FORWARD, [this] { PlayCine(CineMode::FastForward); });
    for (UINT nID : {ID_PLAY, ID_PLAY_REVERSE, ID_PLAY_LOOP, ID_PLAY_SWEEP, ID_PLAY_FAST_FORWARD})
        MapUpdateCommandUI(nID, hasFrames);
    MapCommand(ID_EDIT_UNDO, [this] { OnEditUndo(); });
    MapCommand(ID_EDIT_REDO, [this] { OnEditRedo(); });
    // Captured by value in the two handlers below, because they outlive this constructor's locals.
    const auto canStep = [this](bool bRedo)
    {
        CDicomSeries* p = GetActiveSeries();
        CDicomFrame* pFrame = p ? p->GetFrame() : nullptr;
        return pFrame && (bRedo ? pFrame->CanRedo() : pFrame->CanUndo());
    };
    MapUpdateCommandUI(ID_EDIT_UNDO, [canStep](CCmdUI* pUI) { pUI->Enable(canStep(false)); });
    MapUpdateCommandUI(ID_EDIT_REDO, [canStep](CCmdUI* pUI) { pUI->Enable(canStep(true)); });
    MapUpdateCommandUI(ID_IMAGE_SIZE,
                       [this](CCmdUI* pUI)
                       {
                           CDicomSeries* p = GetActiveSeries();
                           pUI->Enable(p && p->GetFrameCount() > 0);
                       });
}

CDicomDoc::~CDicomDoc()
{
    CloseAllSeries();
    for (CDicomDir* pDir : m_vDirs)
        delete pDir;
    // Unregisters only if this document is the registered one, so destroying another document
    // leaves the pointer intact.
    CDicomDoc* pExpected = this;
    g_pDicomDoc.compare_exchange_strong(pExpected, nullptr);
}

// Takes ownership: the series is deleted when it is closed. Returns its index, or -1 for null. The
// new series becomes active only if there was no active one, so adding more series does not move
// the user away from the current one.
int CDicomDoc::AddSeries(CDicomSeries* pSeries)
{
    if (!pSeries) return -1;
    m_vOpenSeries.push_back(pSeries);
    const int nIndex = GetSeriesCount() - 1;
    if (!GetActiveSeries()) SetActiveSeries(nIndex, true);
    return nIndex;
}

// Gives null for an index outside the list, which lets an m_nActiveSeries of -1 read as "no
// series" without a separate test.
CDicomSeries* CDicomDoc::GetSeries(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetSeriesCount() ? m_vOpenSeries[static_cast<size_t>(nIndex)] : nullptr;
}

// Also looks into the scout and the XZ and YZ series that hang off an open series. The result
// therefore need not be an entry of m_vOpenSeries.
CDicomSeries* CDicomDoc::FindSeriesByID(uint64_t nID) const
{
    for (CDicomSeries* pSeries : m_vOpenSeries)
    {
        if (!pSeries) continue;
        for (CDicomSeries* p :
             {pSeries, pSeries->GetScoutSeries(), pSeries->GetXZSeries(), pSeries->GetYZSeries()})
            if (p && p->GetSeriesID() == nID) return p;
    }
    return nullptr;
}

// Matches list entries only. The id of a scout or reconstruction gives -1 here although
// FindSeriesByID finds it, and SetActiveSeriesByID then does nothing.
int CDicomDoc::FindSeriesIndex(uint64_t nID) const
{
    for (int i = 0; i < GetSeriesCount(); ++i)
        if (m_vOpenSeries[static_cast<size_t>(i)] &&
            m_vOpenSeries[static_cast<size_t>(i)]->GetSeriesID() == nID)
            return i;
    return -1;
}

// Takes ownership. Several series may share one directory, so a repeated pointer is dropped;
// stored twice, it would be deleted twice.
void CDicomDoc::AddDicomDir(CDicomDir* pDir)
{
    if (pDir && std::find(m_vDirs.begin(), m_vDirs.end(), pDir) == m_vDirs.end()) m_vDirs.push_back(pDir);
}

// Deletes the directories no open series refers to. It reads GetDicomDir from the listed series,
// so a closed series must have left m_vOpenSeries before this is called.
void CDicomDoc::FreeUnusedDirs()
{
    std::erase_if(m_vDirs,
                  [this](CDicomDir* pDir)
                  {
                      const bool bUsed =
                          std::any_of(m_vOpenSeries.begin(), m_vOpenSeries.end(),
                                      [pDir](CDicomSeries* p) { return p && p->GetDicomDir() == pDir; });
                      if (!bUsed) delete pDir;
                      return !bUsed;
                  });
}

// Closes one series; an index outside the list does nothing. The order matters: the id is noted
// and the 3D model cleared while the series still exists, then it leaves the list, and only then
// is it deleted and its directory given up if no other series needs it.
void CDicomDoc::CloseSeries(int nIndex)
{
    CDicomSeries* pSeries = GetSeries(nIndex);
    if (nIndex < 0 || nIndex >= GetSeriesCount()) return;
    CDicomSeries* pActive = GetActiveSeries();
    const uint64_t nID = pSeries ? pSeries->GetSeriesID() : 0;
    Clear3DModelOf(pSeries);
    m_vOpenSeries.erase(m_vOpenSeries.begin() + nIndex);
    // The active series keeps its place in the list; closing it hands over to its neighbour.
    if (pActive == pSeries)
        m_nActiveSeries = std::min(nIndex, GetSeriesCount() - 1);
    else if (m_nActiveSeries > nIndex)
        --m_nActiveSeries;
    delete pSeries;
    FreeUnusedDirs();
    // Views that hold the series by id let it go before they are told of the change.
    const std::vector<CDicomDocView*> vViews = m_vViews;
    // Walks a copy, so a view that registers or leaves during the call cannot invalidate the loop.
    for (CDicomDocView* pView : vViews)
        pView->RemoveSeries(nID);
    for (CDicomDocView* pView : m_vViews)
        pView->OnSeriesChanged(true);
    ShowActiveFrame();
    if (m_fnUpdateSeriesStatus) m_fnUpdateSeriesStatus(true);
}

// Clears models in a first pass, because Clear3DModelOf asks a series for its reconstructions and
// so needs it alive. Unlike CloseSeries it sends the views neither RemoveSeries nor
// OnSeriesChanged.
void CDicomDoc::CloseAllSeries()
{
    for (CDicomSeries* pSeries : m_vOpenSeries)
        Clear3DModelOf(pSeries);
    for (CDicomSeries* pSeries : m_vOpenSeries)
        delete pSeries;
    m_vOpenSeries.clear();
    m_nActiveSeries = -1;
    // With no series open every directory counts as unused, so this deletes them all.
    FreeUnusedDirs();
}

// While the MPR view is active, this is the series of its active tile, which can be a
// reconstruction that is not in m_vOpenSeries. Otherwise it is the entry at m_nActiveSeries.
// Callers have to expect null.
CDicomSeries* CDicomDoc::GetActiveSeries() const
{
    if (m_pActiveView && m_pActiveView->GetViewKind() == CDicomDocView::Kind::MPR)
        return m_pActiveView->GetActiveTileSeries();
    return GetSeries(m_nActiveSeries);
}

// Accepts -1 to select no series; the index already active and one past the end are ignored.
// bRelayout reaches only the status callback, while the views are told of a full change in either
// case.
void CDicomDoc::SetActiveSeries(int nIndex, bool bRelayout)
{
    if (nIndex == m_nActiveSeries || nIndex >= GetSeriesCount() || nIndex < -1) return;
    m_nActiveSeries = nIndex;
    using Kind = CDicomDocView::Kind;
    for (CDicomDocView* pView : m_vViews)
        if (pView->GetViewKind() == Kind::MPR) pView->OnSeriesChanged(true);
    for (CDicomDocView* pView : m_vViews)
        pView->OnSeriesChanged(true);
    ShowActiveFrame();
    if (m_fnUpdateSeriesStatus) m_fnUpdateSeriesStatus(bRelayout);
}

void CDicomDoc::CreateOrientationVolumes(bool bRebuild)
{
    using Kind = CDicomDocView::Kind;
    if (!m_pActiveView || m_pActiveView->GetViewKind() != Kind::MPR) return;
    // Uses the index and not GetActiveSeries, which under the MPR view could return a
    // reconstruction instead of the series to cut it from.
    CDicomSeries* pSeries = GetSeries(m_nActiveSeries);
    if (!pSeries) return;
    // The window opens only when reconstructions are really built, not on every switch to the MPR tab.
    std::unique_ptr<IProgress> pProgress;
    pSeries->CreateCoronalAndSagittalSeries(
        bRebuild,
        [&](unsigned long nDone, unsigned long nCount)
        {
            if (!pProgress && m_fnBeginProgress)
                pProgress =
                    m_fnBeginProgress(CString(u"Creating Orientation Volumes"), static_cast<int>(nCount));
            if (pProgress) pProgress->SetStep(static_cast<int>(nDone));
        });
    // Ends the progress display before the views lay out the new volumes.
    pProgress.reset();
    for (CDicomDocView* pView : m_vViews)
        if (pView->GetViewKind() == Kind::MPR) pView->OnSeriesChanged(true);
}

void CDicomDoc::SetActiveSeriesByID(uint64_t nID, bool bRelayout)
{
    const int nIndex = FindSeriesIndex(nID);
    if (nIndex >= 0) SetActiveSeries(nIndex, bRelayout);
}

namespace
{

// Two series count as alike when the orientation at all four image edges matches. Frame
// synchronisation uses this to leave, say, a sagittal series alone while an axial one is scrolled.
bool SameOrientation(const CDicomSeries& a, const CDicomSeries& b)
{
    for (int edge = 0; edge < 4; ++edge)
        if (a.GetOrientation(edge) != b.GetOrientation(edge)) return false;
    return true;
}

} // namespace

// Goes to an absolute frame, counted from 0; a number outside the active series is ignored. The
// sign is tested before the cast, since a negative value would become a large unsigned one.
void CDicomDoc::SetActiveFrame(int nFrame)
{
    CDicomSeries* pActive = GetActiveSeries();
    if (!pActive || nFrame < 0 || static_cast<unsigned long>(nFrame) >= pActive->GetFrameCount()) return;
    pActive->SetActiveFrame(static_cast<unsigned long>(nFrame));
    // Synchronised series take the same frame number if they have it: going to frame 30 leaves a
    // series of 20 frames where it is.
    if (m_bSynchronizeFrames)
        for (CDicomSeries* p : m_vOpenSeries)
            if (p && p != pActive && SameOrientation(*p, *pActive) &&
                static_cast<unsigned long>(nFrame) < p->GetFrameCount())
                p->SetActiveFrame(static_cast<unsigned long>(nFrame));
    ShowActiveFrame();
}

// Applies one step to the active series and, when synchronising, to the others of the same
// orientation. Each of them steps from its own position, unlike SetActiveFrame, which gives them
// all one number. The step is a plain function pointer, so the lambdas passed in cannot capture
// anything.
void CDicomDoc::StepFrame(void (*step)(CDicomSeries&))
{
    CDicomSeries* pActive = GetActiveSeries();
    if (!pActive) return;
    step(*pActive);
    if (m_bSynchronizeFrames)
        for (CDicomSeries* p : m_vOpenSeries)
            if (p && p != pActive && SameOrientation(*p, *pActive)) step(*p);
    ShowActiveFrame();
}

void CDicomDoc::FirstFrame()
{
    StepFrame([](CDicomSeries& s) { s.FirstFrame(); });
}

void CDicomDoc::PreviousFrame()
{
    StepFrame([](CDicomSeries& s) { s.PreviousFrame(); });
}

void CDicomDoc::NextFrame()
{
    StepFrame([](CDicomSeries& s) { s.NextFrame(); });
}

void CDicomDoc::LastFrame()
{
    StepFrame([](CDicomSeries& s) { s.LastFrame(); });
}

// nHow is 0 for the first volume, 1 for the previous, 2 for the next and anything else for the
// last. Steps stop at the ends and do not wrap.
void CDicomDoc::StepVolume(int nHow)
{
    CDicomSeries* pActive = GetActiveSeries();
    // The test for zero volumes also protects the unsigned subtraction below, which would wrap to
    // a huge last index.
    if (!pActive || pActive->GetVolumeCount() == 0) return;
    const unsigned long nLast = pActive->GetVolumeCount() - 1;
    const unsigned long nCurrent = pActive->GetCurrentVolume();
    unsigned long nVolume = nCurrent;
    switch (nHow)
    {
    case 0:
        nVolume = 0;
        break;
    case 1:
        nVolume = nCurrent > 0 ? nCurrent - 1 : 0;
        break;
    case 2:
        nVolume = std::min(nCurrent + 1, nLast);
        break;
    default:
        nVolume = nLast;
        break;
    }
    // At an end nothing changes, for example "previous" on volume 0, and an existing 3D model is
    // spared a needless rebuild.
    if (nVolume == nCurrent) return;
    // The model shows the volume the series leaves: it goes, and comes back for the new volume while
    // its tab is the one shown.
    const bool bModelled = Clear3DModelOf(pActive);
    pActive->SetCurrentVolume(nVolume);
    ShowActiveFrame();
    if (m_fnUpdateSeriesStatus) m_fnUpdateSeriesStatus(false);
    C3DViewBase* p3DView = Get3DView();
    // Rebuilds only if the cleared model belonged to this series and the 3D view is in front. On
    // another tab the model stays cleared.
    if (bModelled && p3DView && m_pActiveView == p3DView) OnCreate3DModel();
}

// Clears the 3D model if it was built from this series or from one of its two reconstructions, and
// tells whether it did. A model of another series is left alone and gives false. Call it before
// the series is deleted or changes volume.
bool CDicomDoc::Clear3DModelOf(CDicomSeries* pSeries)
{
    C3DViewBase* p3DView = Get3DView();
    // The test for a null m_pSeries matters for the comparison below: a series without
    // reconstructions returns null there, which would otherwise match a view without a model.
    if (!pSeries || !p3DView || !p3DView->m_pSeries) return false;
    CDicomSeries* pModel = p3DView->m_pSeries;
    if (pModel != pSeries && pModel != pSeries->GetXZSeries() && pModel != pSeries->GetYZSeries())
        return false;
    // The pointer is dropped first, so anything that runs during OnClear no longer finds the old
    // series.
    p3DView->m_pSeries = nullptr;
    p3DView->OnClear();
    return true;
}

void CDicomDoc::FirstVolume()
{
    StepVolume(0);
}

void CDicomDoc::PreviousVolume()
{
    StepVolume(1);
}

void CDicomDoc::NextVolume()
{
    StepVolume(2);
}

void CDicomDoc::LastVolume()
{
    StepVolume(3);
}

// Scrolls the image views so that the active frame is among their tiles, and has the other views
// only update their images. It finishes with the status callback, so callers need that callback
// themselves only to pass a different flag.
void CDicomDoc::ShowActiveFrame()
{
    CDicomSeries* pActive = GetActiveSeries();
    for (CDicomDocView* pView : m_vViews)
    {
        if (pView->GetViewKind() != CDicomDocView::Kind::Image)
        {
            pView->UpdateTileImageSizes(false);
            continue;
        }
        if (pActive && pActive->GetFrameCount() > 0 && pView->GetTileCount() > 0)
        {
            // An active frame of -1 counts as 0. The arithmetic is signed and wide, because the
            // getters mix signed and unsigned types.
            const long long a = std::max(pActive->GetActiveFrame(), 0);
            const long long d = pView->GetTileCount() - 1;
            const long long nLast = static_cast<long long>(pActive->GetFrameCount()) - 1;
            long long b = pView->GetFirstVisible();
            // Here a is the active frame, b the first visible one and d the tile count less one.
            // With 4 tiles d is 3: from b = 0, frame 5 lies past 3, so b becomes 2 and tiles show
            // 2 to 5; from b = 4, frame 1 gives b = 1. A frame already visible moves nothing. The
            // last of 10 frames gives b = 6, putting it in the last tile; if there are fewer
            // frames than tiles, b stays.
            if (a == 0)
                b = 0;
            else if (a != nLast)
            {
                if (a > b + d)
                    b = a - d;
                else if (a < b)
                    b = a;
            }
            else if (a >= d)
                b = a - d;
            pView->SetFirstVisible(static_cast<unsigned>(b));
        }
        pView->UpdateTileImageSizes(false);
    }
    if (m_fnUpdateSeriesStatus) m_fnUpdateSeriesStatus(false);
}

// Sets centre and width on all open series when windows are synchronised, otherwise on the active
// one alone. The redraw and the callback follow in both cases, even when no series is active.
void CDicomDoc::ChangeWindowLevel(int nCentre, int nWidth)
{
    if (m_bSynchronizeWindow)
    {
        for (CDicomSeries* p : m_vOpenSeries)
            if (p) p->UpdateWindow(nCentre, nWidth, true, true);
    }
    else if (CDicomSeries* pActive = GetActiveSeries())
        pActive->UpdateWindow(nCentre, nWidth, false, true);
    RedrawImageViews(false);
    if (m_fnWindowLevelChanged) m_fnWindowLevelChanged();
}

// Passes through ChangeWindowLevel, so with synchronised windows the active series' defaults are
// applied to the other open series too, not each one's own.
void CDicomDoc::ResetWindowLevel()
{
    CDicomSeries* pActive = GetActiveSeries();
    if (!pActive) return;
    ChangeWindowLevel(pActive->GetDefaultCenter(), pActive->GetDefaultWidth());
}

// Registers a view without owning it. A view added twice is kept once, or it would be notified
// twice for each change.
void CDicomDoc::AddView(CDicomDocView* pView)
{
    if (pView && std::find(m_vViews.begin(), m_vViews.end(), pView) == m_vViews.end())
        m_vViews.push_back(pView);
}

// A view has to be removed before it is destroyed. Clearing m_pActiveView matters as much as
// leaving the list, because GetActiveSeries calls through that pointer.
void CDicomDoc::RemoveView(CDicomDocView* pView)
{
    std::erase(m_vViews, pView);
    if (m_pActiveView == pView) m_pActiveView = nullptr;
}

// Leaves out views of Kind::Other, to which the 3D view belongs, so a palette or window change
// does not touch the model.
void CDicomDoc::RedrawImageViews(bool bErase)
{
    for (CDicomDocView* pView : m_vViews)
        if (pView->GetViewKind() != CDicomDocView::Kind::Other) pView->UpdateTileImageSizes(bErase);
}

void CDicomDoc::ReleaseFrameBitmaps()
{
    for (CDicomSeries* p : m_vOpenSeries)
        for (unsigned long i = 0; p && i < p->GetFrameCount(); ++i)
            if (CDicomFrame* pFrame = p->GetFrame(i)) pFrame->DiscardUIImage();
}

void CDicomDoc::ApplyPalette(int nPalette)
{
    CDicomSeries* pSeries = GetActiveSeries();
    if (!pSeries) return;
    pSeries->SetPalette(nPalette);
    // Frames whose image is not decoded yet keep a bitmap the new number has not reached.
    for (unsigned long i = 0; i < pSeries->GetFrameCount(); ++i)
        if (CDicomFrame* pFrame = pSeries->GetFrame(i)) pFrame->DiscardUIImage();
    RedrawImageViews(false);
}

// True when frame operations are limited to a range and the active frame lies outside it. Both
// bounds are inside: with a range of 3 to 7, frames 2 and 8 are out, 3 and 7 are not. The bounds
// are cast to signed, so an active frame of -1 compares as below the range.
bool CDicomDoc::IsActiveFrameOutOfRange() const
{
    CDicomSeries* pSeries = GetActiveSeries();
    if (!m_bApplyToRange || !pSeries || pSeries->GetFrameCount() < 2) return false;
    const long nActive = pSeries->GetActiveFrame();
    return nActive < static_cast<long>(pSeries->GetFrameRangeFrom()) ||
           nActive > static_cast<long>(pSeries->GetFrameRangeTo());
}

void CDicomDoc::OnMouseToolChanged()
{
    for (CDicomDocView* pView : m_vViews)
        pView->CancelMouseTool();
}

// Appends to two parallel lists: entry i of vFrames is a frame number within entry i of vSeries.
// Content 0 takes the active series, 1 the open series of its study, anything else those of its
// patient. The lists are not emptied first.
void CDicomDoc::CollectPrintSeries(int nContent, std::vector<int>& vFrames,
                                   std::vector<CDicomSeries*>& vSeries) const
{
    CDicomSeries* pActive = GetActiveSeries();
    if (!pActive) return;
    const auto collect = [&](CDicomSeries* p)
    {
        for (unsigned long i = 0; i < p->GetFrameCount(); ++i)
            if (p->GetFrame(i))
            {
                vFrames.push_back(static_cast<int>(i));
                vSeries.push_back(p);
            }
    };
    if (nContent == 0)
    {
        collect(pActive);
        return;
    }
    for (CDicomSeries* p : m_vOpenSeries)
        if (p && p->GetFrameCount() > 0 &&
            (nContent == 1 ? p->IsTheSameStudy(*pActive) : p->IsTheSamePatient(*pActive)))
            collect(p);
}

// Builds one block of label and value lines per frame, with CRLF line ends and an empty line after
// each block. Frames without a DICOM file are left out; no active series gives an empty text.
CString CDicomDoc::GetFileInformationText() const
{
    CDicomSeries* pSeries = GetActiveSeries();
    if (!pSeries) return CString();
    const auto label = [](const char16_t* key) { return CString(CLocale::LoadText(key)) + u": "; };
    const auto narrow = [](const CStringA& s)
    {
        CStringA t = s;
        t.Trim();
        return CString(t);
    };
    CString text;
    for (unsigned long i = 0; i < pSeries->GetFrameCount(); ++i)
    {
        CDicomFrame* pFrame = pSeries->GetFrame(i);
        CDicomFile* pFile = pFrame ? pFrame->GetDicomFile() : nullptr;
        if (!pFile) continue;
        // Paths are UTF-8 on this system.
        text += label(u"File") + CString::FromUtf8(pFile->GetPathFileName().GetString()) + u"\r\n";
        // Frame numbers count from 0 and are shown from 1. The file's frame count is raised to at
        // least 1, so frame 0 of a file with a count of 0 reads "1 of 1".
        const std::string frame = std::to_string(pFrame->GetFrameNumber() + 1) + " ";
        const std::string count = " " + std::to_string(std::max(pFile->m_nFrames, 1));
        const CString strFrame =
            CString::FromUtf8(frame) + CString(CLocale::LoadText(u"of")) + CString::FromUtf8(count);
        text += label(u"Frame") + strFrame + u"\r\n";
        text += label(u"SOP Class UID") + narrow(pFile->GetSOPClassUID()) + u"\r\n";
        text += label(u"SOP Instance UID") + narrow(pFile->GetSOPInstanceUID()) + u"\r\n";
        text += label(u"Transfer Syntax") + narrow(pFile->GetTransferSyntax()) + u"\r\n";
        const CString size =
            CString::FromUtf8(std::to_string(pFile->m_nRows) + " x " + std::to_string(pFile->m_nColumns));
        text += label(u"Rows x Columns") + size + u"\r\n";
        text +=
            label(u"Photometric Interpretation") + narrow(pFile->GetPhotometricInterpretation()) + u"\r\n";
        text += u"\r\n";
    }
    return text;
}

namespace
{
// The file behind the active frame, or null if there is no series, frame or file. An active frame
// of -1 falls back to the first frame, which the count test has shown to be a valid index.
CDicomFile* ActiveFile(CDicomSeries* pSeries)
{
    if (!pSeries || pSeries->GetFrameCount() == 0) return nullptr;
    CDicomFrame* pFrame =
        pSeries->GetFrame(static_cast<unsigned long>(std::max(pSeries->GetActiveFrame(), 0)));
    return pFrame ? pFrame->GetDicomFile() : nullptr;
}
} // namespace

// The result belongs to the active frame's file: do not delete it or keep it beyond the life of
// that file. Null also greys the ID_SET_ACTIVE_US_REGION command.
CUSRegions* CDicomDoc::GetActiveUSRegions() const
{
    CDicomFile* pFile = ActiveFile(GetActiveSeries());
    return pFile && pFile->HasUSRegions() ? &pFile->GetUSRegions() : nullptr;
}

void CDicomDoc::OnEditUndo()
{
    StepUndo(false);
}

void CDicomDoc::OnEditRedo()
{
    StepUndo(true);
}

// Undoes or redoes one step on the active series and finds out whether that changed the image
// size, by measuring the same frame's bitmap before and after.
void CDicomDoc::StepUndo(bool bRedo)
{
    CDicomSeries* pSeries = GetActiveSeries();
    if (!pSeries) return;
    const unsigned long nFrame = pSeries->GetActiveFrame();
    const int nOverlays = g_DisplaySwitches.bShowOverlays ? 1 : 0;
    // Fetches the bitmap anew on each call and keeps only its dimensions, since a pointer taken
    // before the step might not outlive it. No bitmap counts as 0 by 0.
    auto size = [&]()
    {
        const GfxBitmap* pBitmap = GetFrameBitmap(pSeries, nFrame, nOverlays);
        return pBitmap ? std::pair(pBitmap->GetWidth(), pBitmap->GetHeight()) : std::pair(0, 0);
    };
    const auto before = size();
    if (bRedo)
        pSeries->Redo();
    else
        pSeries->Undo();
    // A step that resized the image (a resize, crop or rotation undone) changes the tiles' layout.
    const bool bResized = size() != before;
    RedrawImageViews(bResized);
    if (m_fnUpdateSeriesStatus) m_fnUpdateSeriesStatus(bResized);
}

// Computes the physical box of a model of pActive, where series is the open series that supplies
// header, spacing and depth. No header leaves pSeries null; a header without usable spacing sets
// pSeries but keeps the default box, so the caller can tell the two apart.
C3DModelExtents CDicomDoc::Get3DModelExtents(CDicomSeries& series, CDicomSeries* pActive)
{
    C3DModelExtents extents;
    CDicomFrame* pFirst = series.GetFrame(0UL);
    CDicomFile* pFile = pFirst ? pFirst->GetDicomFile() : nullptr;
    if (!pFile) return extents;
    extents.pSeries = &series;
    const double g = series.GetVolumeDepth();
    double px = 0, py = 0;
    // The physical box: a spacing that is missing, zero or not a number, or no depth, leaves the unit box.
    if (!pFile->GetPixelSpacing(0UL, px, py) || !(px > 0) || !(py > 0) || !std::isfinite(px) ||
        !std::isfinite(py) || !(g > 0) || !std::isfinite(g))
        return extents;
    // Take 512 columns by 256 rows at 0.5 spacing and a depth of 100: w is 256, h is 128 and g is
    // 100. The series itself gets 256 x 128 x 100, its XZ reconstruction 256 x 100 x 128 and its
    // YZ reconstruction 128 x 100 x 256.
    const double w = static_cast<double>(pFile->m_nColumns) * px;
    const double h = static_cast<double>(pFile->m_nRows) * py;
    if (pActive == &series)
    {
        extents.x = static_cast<float>(w);
        extents.y = static_cast<float>(h);
        extents.z = static_cast<float>(g);
    }
    else if (pActive && pActive == series.GetXZSeries())
    {
        extents.pSeries = pActive;
        extents.x = static_cast<float>(w);
        extents.y = static_cast<float>(g);
        extents.z = static_cast<float>(h);
    }
    else if (pActive && pActive == series.GetYZSeries())
    {
        extents.pSeries = pActive;
        extents.x = static_cast<float>(h);
        extents.y = static_cast<float>(g);
        extents.z = static_cast<float>(w);
    }
    return extents;
}

// Brings the 3D tab to the front and asks its view for the model. False means there was no series
// or no 3D view; true says only that the model was requested.
bool CDicomDoc::Create3DModel(const C3DModelExtents& extents)
{
    C3DViewBase* p3DView = Get3DView();
    if (!extents.pSeries || !p3DView) return false;
    Show3DModelTab();
    p3DView->CreateModel(extents.pSeries, extents.x, extents.y, extents.z);
    return true;
}

// Builds the model of whatever series is active. That series is read once at the start, because
// showing the 3D tab changes what GetActiveSeries returns.
void CDicomDoc::OnCreate3DModel()
{
    CDicomSeries* pActive = GetActiveSeries();
    if (!pActive) return;
    // A reconstruction the MPR view shows is modelled in the box of the series it was cut from.
    CDicomSeries* pSource = pActive;
    for (CDicomSeries* pOpen : m_vOpenSeries)
        if (pOpen && (pOpen->GetXZSeries() == pActive || pOpen->GetYZSeries() == pActive)) pSource = pOpen;
    C3DModelExtents extents = Get3DModelExtents(*pSource, pActive);
    // Without a header there is nothing to model.
    if (!extents.pSeries) return;
    // When the box could not be computed, the extents still name the source series; the model must
    // come from the active one, reconstruction or not.
    extents.pSeries = pActive;
    Create3DModel(extents);
}

// Found by its type, because Kind::Other does not single it out. The first one registered is
// returned, and null if there is none.
C3DViewBase* CDicomDoc::Get3DView() const
{
    for (CDicomDocView* pView : m_vViews)
        if (auto* p3DView = dynamic_cast<C3DViewBase*>(pView)) return p3DView;
    return nullptr;
}

void CDicomDoc::Show3DModelTab()
{
    C3DViewBase* p3DView = Get3DView();
    if (!p3DView || m_pActiveView == p3DView || !m_fnShow3DModelTab) return;
    m_fnShow3DModelTab();
    // From here on GetActiveSeries goes by m_nActiveSeries and no longer by an MPR tile.
    m_pActiveView = p3DView;
}
