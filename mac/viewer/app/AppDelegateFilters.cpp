// The Filter menu, which runs one image operation of the series on the active frame or the frame
// range (asking first for the parameters of those that take any), and selection by histogram.
#include "AppDelegate.h"

#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "FrontEndServices.h"
#include "MCRegion.h"
#include "NSAdjustEdgeEnhancement.h"
#include "NSHistogramPanel.h"
#include "NSSelectRadius.h"
#include "NSSelectRadiusAmountThreshold.h"
#include "NSSelectRadiusThreshold.h"
#include "NSSimpleMask.h"
#include "NSSubtraction.h"
#include "NSUserOptions.h"
#include "NSWaitProgressCancel.h"

#include <memory>

namespace
{
// Gives null when there is no document, no current series or no series in its wrapper. The menu
// handlers below test for it and then do nothing.
CDicomSeries* ActiveSeriesOf(DICOMDocument* doc)
{
    DICOMSeries* wrapper = doc ? doc->getSeries() : nullptr;
    return wrapper ? wrapper->getDICOMSeries() : nullptr;
}

// From this many frames a run over the range shows its progress: a shorter one ends before the
// window would be seen.
constexpr unsigned long kProgressFrames = 8;

// The progress window of a filter run over the frame range, with Cancel, for as long as it lives;
// nothing for a run on one frame or a short range.
class FilterProgress
{
  public:
    // The constructor decides once whether this run gets a window. On each early return m_session
    // stays null, no callback is installed, and the destructor then leaves the series alone, which
    // also covers a null series.
    explicit FilterProgress(CDicomSeries* series) : m_series(series)
    {
        const unsigned long n = series ? series->GetFrameCount() : 0;
        if (n <= 1 || !GetApplyProcessingToRange()) return;
        const unsigned long from = series->GetFrameRangeFrom(), to = series->GetFrameRangeTo();
        const long active = series->GetActiveFrame();
        // The range includes both ends, so 10 to 17 is 8 frames and shows the window, while 10 to
        // 16 is 7 and does not. An active frame outside the range, or a range whose end lies
        // before its start, gets no window either. The order test has to come first, as the
        // unsigned subtraction would wrap on a reversed range.
        if (to < from || active < long(from) || active > long(to) || to - from + 1 < kProgressFrames) return;
        const unsigned long total = to - from + 1;
        m_session = std::make_unique<NSWaitProgressSession>(Message(0, total), total);
        // The callback captures this object by address, so it must not stay on the series after
        // the object is gone; the destructor takes it off.
        series->SetRangeProgress(
            [this](unsigned long done, unsigned long all)
            {
                m_session->step(Message(done, all), double(done));
                // False tells the series that Cancel was pressed. The window is stepped first, so
                // the answer is read after its update.
                return !m_session->isCanceled();
            });
    }
    ~FilterProgress()
    {
        // The destructor body runs before the members are destroyed, so the callback is cleared
        // while the session it uses still exists.
        if (m_session) m_series->SetRangeProgress({});
    }
    // A copy would leave the callback pointing at the first object, and both destructors would
    // clear it.
    FilterProgress(const FilterProgress&) = delete;
    FilterProgress& operator=(const FilterProgress&) = delete;

  private:
    static NSString Message(unsigned long done, unsigned long total)
    {
        return LoadLocaleText(QStringLiteral("Filtering frames: %1 of %2 done")).arg(done).arg(total);
    }
    // Not owned; the series has to outlive this object, because the destructor calls it.
    CDicomSeries* m_series;
    std::unique_ptr<NSWaitProgressSession> m_session;
};
} // namespace

// Defines one handler for an operation without parameters. The inner braces end the progress
// object, and with it the window and the callback, before the derived series are rebuilt and the
// views redrawn. Both of those steps also follow a cancelled run, since some frames may have been
// filtered by then.
#define QM_FILTER(Name, Operation)                                                                           \
    void AppDelegate::Name(NSObject*)                                                                        \
    {                                                                                                        \
        CDicomSeries* series = ActiveSeriesOf(theDoc.get());                                                 \
        if (!series) return;                                                                                 \
        {                                                                                                    \
            FilterProgress progress(series);                                                                 \
            series->Operation();                                                                             \
        }                                                                                                    \
        createCoronalAndSagittalSeries();                                                                    \
        redrawViews();                                                                                       \
    }
QM_FILTER(onMenuFilterBlur, FilterBlur)
QM_FILTER(onMenuFilterBlurMore, FilterBlurMore)
QM_FILTER(onMenuFilterGaussianBlur, FilterGaussianBlur)
QM_FILTER(onMenuFilterSharpen, FilterSharpen)
QM_FILTER(onMenuFilterSharpenMore, FilterSharpenMore)
QM_FILTER(onMenuFilterEnhanceFocus, FilterEnhanceFocus)
QM_FILTER(onMenuFilterEdgeDetectionLaplacian, FilterLaplacian)
QM_FILTER(onMenuFilterEdgeDetectionLaplacianOfGaussian, FilterLaplacianOfGaussian)
QM_FILTER(onMenuFilterEdgeDetectionPrewitt, FilterPrewitt)
QM_FILTER(onMenuFilterEdgeDetectionSobel, FilterSobel)
QM_FILTER(onMenuFilterEdgeDetectionKirsch, FilterKirsch)
QM_FILTER(onMenuFilterEdgeEnhancementLaplacian, FilterEdgeEnhancementLaplacian)
QM_FILTER(onMenuFilterEdgeEnhancementPrewitt, FilterEdgeEnhancementPrewitt)
QM_FILTER(onMenuFilterEdgeEnhancementSobel, FilterEdgeEnhancementSobel)
QM_FILTER(onMenuFilterEdgeEnhancementKirsch, FilterEdgeEnhancementKirsch)
#undef QM_FILTER

namespace
{
// Runs the dialog on the series; after OK the operation runs with the dialog's parameters. The dialog
// has given the frame its unfiltered image back whichever way it ended.
template <class Dialog, class Apply>
bool RunFilterDialog(CDicomSeries* series, Dialog& dialog, const char* anchor, Apply apply)
{
    // The help anchor and the series are both set before the dialog runs. A null anchor leaves the
    // dialog's help as it is.
    if (anchor) dialog.setHelpAnchor(QString::fromLatin1(anchor));
    dialog.setSeries(series);
    if (dialog.runModal() == 0) return false;
    // Created only after the dialog has closed, so the progress window never competes with it, and
    // destroyed on return, before the caller rebuilds and redraws.
    FilterProgress progress(series);
    apply(dialog);
    // True means that OK was given and the operation was called, not that it ran through all
    // frames: a run stopped with Cancel also returns true, so the derived series are rebuilt for
    // it too.
    return true;
}
} // namespace

// Type is a statement run on the new dialog before it is shown, with (void)0 where there is
// nothing to set. Body is the operation, and reads the parameters from the closed dialog as d. The
// derived series are rebuilt only after OK, but the views are redrawn either way, because the
// dialog has worked on the frame's image.
#define QM_FILTER_DIALOG(Name, Dialog, Type, Anchor, Body)                                                   \
    void AppDelegate::Name(NSObject*)                                                                        \
    {                                                                                                        \
        CDicomSeries* series = ActiveSeriesOf(theDoc.get());                                                 \
        if (!series) return;                                                                                 \
        Dialog dialog;                                                                                       \
        Type;                                                                                                \
        if (RunFilterDialog(series, dialog, Anchor, [series](Dialog& d) { Body; }))                          \
            createCoronalAndSagittalSeries();                                                                \
        redrawViews();                                                                                       \
    }
// One radius dialog serves four filters. The type number set here and the operation called in the
// same entry have to be kept matched by hand, as nothing checks one against the other.
QM_FILTER_DIALOG(onMenuFilterSmoothing, NSSelectRadius, dialog.setType(0), "filter_smoothing",
                 series->FilterSmoothing(d.getRadius()))
QM_FILTER_DIALOG(OnMenuFilterMinMask, NSSelectRadius, dialog.setType(1), "filter_min_mask",
                 series->FilterMinMask(d.getRadius()))
QM_FILTER_DIALOG(OnMenuFilterMaxMask, NSSelectRadius, dialog.setType(2), "filter_max_mask",
                 series->FilterMaxMask(d.getRadius()))
QM_FILTER_DIALOG(OnMenuFilterMedianMask, NSSelectRadius, dialog.setType(3), "filter_median_mask",
                 series->FilterMedianMask(d.getRadius()))
QM_FILTER_DIALOG(onMenuFilterLocalAveraging, NSSelectRadiusThreshold, dialog.setType(0),
                 "filter_local_averaging", series->FilterLocalAveraging(d.getRadius(), d.getThreshold()))
QM_FILTER_DIALOG(onMenuFilterDustAndScratches, NSSelectRadiusThreshold, dialog.setType(1),
                 "filter_dust_and_scratches", series->FilterDustAndScratches(d.getRadius(), d.getThreshold()))
QM_FILTER_DIALOG(onMenuFilterUnsharpMask, NSSelectRadiusAmountThreshold, (void)0, "filter_unsharp_mask",
                 series->FilterUnsharpMask(d.getRadius(), d.getAmount(), d.getThreshold()))
QM_FILTER_DIALOG(onMenuFilterAdjustEdgeEnhancement, NSAdjustEdgeEnhancement, (void)0,
                 "filter_adjust_edge_enhancement", series->FilterAdjustEdgeEnhancement(d.getAmount()))
QM_FILTER_DIALOG(onMenuFilterSubtraction, NSSubtraction, (void)0, "filter_subtraction",
                 series->FilterSubtraction(d.getMaskImage(), d.getOffsetX(), d.getOffsetY(),
                                           d.getInvert() == 1))
QM_FILTER_DIALOG(onMenuFilterSimpleMask, NSSimpleMask, (void)0, "filter_simple_mask",
                 series->FilterMask(d.clMaskList))
#undef QM_FILTER_DIALOG

void AppDelegate::onMenuSelectByHistogram(NSObject*)
{
    CDicomSeries* series = ActiveSeriesOf(theDoc.get());
    if (!series) return;
    NSHistogramPanel panel;
    panel.setDicomSeries(series);
    const NSModalResponse result = panel.runModal();
    panel.close();
    // The preview was made on the active frame alone: it is undone there, with the range switch off,
    // and cannot be redone.
    const bool toRange = GetApplySelectionToRange();
    // The switch is shared state outside this method, so its value is saved first and put back
    // below. It must be back before the final selection is made, which would otherwise run with
    // the range switched off.
    SetApplySelectionToRange(false);
    if (CDicomFrame* frame = series->GetFrame(); frame && panel.hasRange())
    {
        // Undo comes first, then the redo step it leaves is dropped. Without a range there is no
        // preview to take back, and undoing would remove an earlier selection of the user's.
        frame->UndoRegion();
        frame->GetRegion()->FreeExtraUndo();
    }
    SetApplySelectionToRange(toRange);
    // A handle's value is any stored value, -1 included; only an empty histogram has no range.
    if (result == 1 && panel.hasRange())
        theDoc->modifySelectionSimilarOfSeries_minValue_maxValue(series, panel.getMinValue(),
                                                                 panel.getMaxValue());
    // The timer follows the state of the region after everything above: it runs while a selection
    // exists, whether new or from before, and stops when there is none.
    series->RegionExists() ? startViewTimer() : stopViewTimer();
    redrawViews();
}
