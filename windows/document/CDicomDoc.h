// The viewer's document: the open series in thumbnail order, the active series and frame, and the views that
// show them.
#pragma once

#include "CDicomDocView.h"
#include "CDocument.h"
#include "CString.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class C3DViewBase;
class CDicomDir;
class CDicomSeries;
class CUSRegions;

// The series a 3D model is built from and the physical width, height and depth of its box.
struct C3DModelExtents
{
    CDicomSeries* pSeries = nullptr;
    float x = 1, y = 1, z = 1;
};

class CDicomDoc : public CDocument
{
  public:
    CDicomDoc();
    ~CDicomDoc() override;

    // ---- open series ----
    // Takes the series over and appends it; the first series opened becomes active.
    int AddSeries(CDicomSeries* pSeries);
    int GetSeriesCount() const { return static_cast<int>(m_vOpenSeries.size()); }
    CDicomSeries* GetSeries(int nIndex) const;
    CDicomSeries* FindSeriesByID(uint64_t nID) const;
    int FindSeriesIndex(uint64_t nID) const;
    // Closes one series; directories no open series refers to any longer are freed.
    void CloseSeries(int nIndex);
    void CloseAllSeries();
    // Directories opened for the series; freed once no open series uses them.
    void AddDicomDir(CDicomDir* pDir);

    // ---- active series and frame ----
    CDicomSeries* GetActiveSeries() const;
    int GetActiveSeriesIndex() const { return m_nActiveSeries; }
    void SetActiveSeries(int nIndex, bool bRelayout);
    void SetActiveSeriesByID(uint64_t nID, bool bRelayout);
    void SetActiveFrame(int nFrame);
    void FirstFrame();
    void PreviousFrame();
    void NextFrame();
    void LastFrame();
    void FirstVolume();
    void PreviousVolume();
    void NextVolume();
    void LastVolume();
    // Moves every image view's first visible frame just far enough to show the active frame, then repaints.
    void ShowActiveFrame();
    // "&Undo" and "&Redo": every frame of the active series steps back or forward through its image and
    // header edits. When the active frame's bitmap changed its size the views lay their tiles out anew.
    void OnEditUndo();
    void OnEditRedo();
    // Applies a window (display units) to the active series, or to every open series while windows are
    // synchronised; repaints and refreshes the level/window dialog.
    void ChangeWindowLevel(int nCentre, int nWidth);
    // The same with the active series' default window.
    void ResetWindowLevel();
    // One block of text per frame of the active series: its file, its place in the file, SOP class and
    // instance, transfer syntax, size and photometric interpretation. Empty without an active series.
    CString GetFileInformationText() const;

    // The ultrasound regions of the active frame's file; null when it has none.
    CUSRegions* GetActiveUSRegions() const;

    // ---- views ----
    void AddView(CDicomDocView* pView);
    void RemoveView(CDicomDocView* pView);
    const std::vector<CDicomDocView*>& GetViews() const { return m_vViews; }
    void SetActiveView(CDicomDocView* pView) { m_pActiveView = pView; }
    CDicomDocView* GetActiveView() const { return m_pActiveView; }
    // While the MPR view is the active view, builds the coronal and sagittal reconstructions of the
    // active series that are missing (all of them anew with bRebuild) and lays the MPR views out again.
    void CreateOrientationVolumes(bool bRebuild);
    void RedrawImageViews(bool bErase);
    // Frees the cached display bitmap of every frame of every open series; the next paint makes new ones.
    void ReleaseFrameBitmaps();
    void OnMouseToolChanged();
    // Shows the active series through display palette nPalette (0 Grayscale ... 11 Slope): its frames'
    // cached bitmaps go and the views repaint.
    void ApplyPalette(int nPalette);

    // Appends (series, frame) for every frame of: 0 the active series, 1 the open series of its study,
    // 2 the open series of its patient. The vectors are not cleared.
    void CollectPrintSeries(int nContent, std::vector<int>& vFrames,
                            std::vector<CDicomSeries*>& vSeries) const;

    // True when processing applies to the range, the active series has more than one frame and its
    // active frame lies outside its frame range: the filters refuse to run then.
    bool IsActiveFrameOutOfRange() const;

    // ---- cine ----
    // How the Play commands step: Play to the last frame, Reverse to the first, Loop wrapping round, Sweep
    // turning at both ends, Fast Forward to the last frame as fast as the frames paint.
    enum class CineMode
    {
        Play,
        Reverse,
        Loop,
        Sweep,
        FastForward
    };
    // Makes the mouse tool the cine tool and steps the active series (and the series synchronised with
    // it) while the tool stays and no quit waits, turning the message pump in between. A run that ends by
    // itself gives the previous tool back.
    void PlayCine(CineMode mode);
    // Milliseconds between two frames: the Frame Time of the active frame's file, 66.7 without one.
    double GetCineInterval() const;
    // Told after each frame the cine shows.
    std::function<void()> m_fnCineFrameShown;

    // ---- 3D models ----
    // The box of the model of a series: columns x column spacing, rows x row spacing and the current
    // volume's depth, turned for the series' coronal (XZ) or sagittal (YZ) reconstruction when that is the
    // active series, which the model is then built from. 1, 1, 1 without spacing or depth, or when
    // neither the series nor one of its reconstructions is active. No series without a first frame file.
    static C3DModelExtents Get3DModelExtents(CDicomSeries& series, CDicomSeries* pActive);
    // Hands the model to the 3D view, switching to its tab; false while the document has no 3D view.
    bool Create3DModel(const C3DModelExtents& extents);
    // "Create &3D Model": the model of the active series (or of the reconstruction the MPR view shows).
    void OnCreate3DModel();
    // The first of the document's views that is a 3D view; null when there is none.
    C3DViewBase* Get3DView() const;
    // Switches the tab view to the 3D Model tab and makes its view the active view; nothing while the
    // 3D view is not in a tab view.
    void Show3DModelTab();
    // The tab view's switch to the 3D Model tab; empty while the 3D view lies in no tab view.
    std::function<void()> m_fnShow3DModelTab;

    // Range and synchronisation switches; m_bApplyToRange is the one of processing.
    bool m_bApplyToRange = false;
    bool m_bApplyZoomToRange = true;
    bool m_bApplyAnnotationsToRange = false;
    bool m_bSynchronizeFrames = false;
    bool m_bSynchronizeWindow = false;

    // The application's current mouse tool, which the region command borrows; empty without an application.
    std::function<int()> m_fnGetMouseTool;
    std::function<void(int)> m_fnSetMouseTool;

    // The main window's refresh of thumbnails, counters and frame selector; empty without a main window.
    std::function<void(bool bRelayout)> m_fnUpdateSeriesStatus;
    // Frees the records of the application's finished series loads and answers true; answers false and
    // keeps them while any still runs. Empty: nothing loads.
    std::function<bool()> m_fnReleaseSeriesLoads;
    // The main window's refresh of its level/window dialog after a window was applied; empty without one.
    std::function<void()> m_fnWindowLevelChanged;

    // A progress window over a long step of the document: it shows steps done of a count and closes when
    // destroyed.
    class IProgress
    {
      public:
        virtual ~IProgress() = default;
        virtual void SetStep(int nStep) = 0;
    };
    // Opens the main window's progress window with a title and a step count; empty without a main window.
    std::function<std::unique_ptr<IProgress>(const CString& strTitle, int nCount)> m_fnBeginProgress;

  private:
    void StepUndo(bool bRedo);
    void StepFrame(void (*step)(CDicomSeries&));
    void StepVolume(int nHow);
    // Clears the 3D model when it was built from the series or from one of its reconstructions;
    // true when it did.
    bool Clear3DModelOf(CDicomSeries* pSeries);
    void FreeUnusedDirs();

    std::vector<CDicomSeries*> m_vOpenSeries;
    std::vector<CDicomDir*> m_vDirs;
    std::vector<CDicomDocView*> m_vViews;
    CDicomDocView* m_pActiveView = nullptr;
    int m_nActiveSeries = -1;
};

// The one document; null before it exists.
extern std::atomic<CDicomDoc*> g_pDicomDoc;
