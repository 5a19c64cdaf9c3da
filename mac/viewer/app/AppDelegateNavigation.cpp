// The main window's controls follow the active series and its active frame; the view switch.
#include "AppDelegate.h"

#include "NSLevelWindowPanel.h"
#ifndef OSTRANE
#include "NSSelectionTolerance.h"
#endif

#include "DICOMDIRWindows.h"

#include "CDicomSeries.h"
#include "DICOMSeries.h"
#include "NSColor.h"
#include "NSSelectFrame.h"
#include "NSUserOptions.h"
#include "NSPopUpButton.h"
#include "NSSegmentedControl.h"
#include "NSSlider.h"
#include "NSToolbar.h"
#include "NSViewFrames.h"
#include "NSViewMPR.h"
#include "NSViewPane.h"
#include "NSViewSeries.h"
#include "NSWindow.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextEdit>

namespace
{
// Changes only the text colour: the label's palette is copied, altered and set back, so its other
// colours stay. A missing label is ignored.
void SetLabelColor(QLabel* label, double red, double green, double blue)
{
    if (!label) return;
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText,
                     NSColor::colorWithCalibratedRed_green_blue_alpha(red, green, blue, 1).toQColor());
    label->setPalette(palette);
}

// Lets callers set texts without asking whether the label exists.
void SetText(QLabel* label, const QString& text)
{
    if (label) label->setText(text);
}

// A field the user types into keeps the keys.
bool TakesTypedText(const QWidget* widget)
{
    if (!widget) return false;
    // A combo box that only offers a list does not count as a text field; an editable one does.
    if (const auto* combo = qobject_cast<const QComboBox*>(widget)) return combo->isEditable();
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget);
}
} // namespace

// The view not explicitly hidden, asked in a fixed order; null when all are hidden or missing.
// isHidden() is false for a view whose window is not on screen yet, so a caller that needs it
// really showing must also ask isVisible().
NSViewFrames* AppDelegate::visibleView() const
{
    if (viewFrames && !viewFrames->isHidden()) return viewFrames;
    if (viewSeries && !viewSeries->isHidden()) return viewSeries;
    if (viewMPR && !viewMPR->isHidden()) return viewMPR;
    return nullptr;
}

// The meeting point after a series is opened, closed, edited or shown in another view: views
// first, then keyboard focus, then the controls, all read afresh from the document. reset is
// handed to the views and also decides whether the view takes the keys; pass false to leave the
// focus alone.
void AppDelegate::onSeriesChanged(bool reset)
{
    // Edits end here: what their data sets say is taken again.
    forgetDataSetFacts();
    // A series opened or closed from a panel or a timer comes with no input the toolbar would follow.
    if (toolbar) toolbar->scheduleRefresh();
    // Returns early without an active series, which is why the views are told separately below.
    onFrameChanged();
    if (viewMPR) viewMPR->onSeriesChanged(reset);
    if (viewSeries) viewSeries->onSeriesChanged(reset);
    if (viewFrames) viewFrames->onSeriesChanged(reset);
    redrawPane();
    // A series shown anew takes the keys of its window, so that the arrow keys step its frames without a
    // click on it first; a field being typed into and other windows keep theirs.
    if (reset && theDoc && theDoc->getSeries())
        if (NSViewFrames* view = visibleView(); view && view->isVisible())
        {
            QWidget* focus = QApplication::focusWidget();
            // Focus is taken when nobody has it, or when it lies in this same window on something
            // other than a text field.
            if (!focus || (focus->window() == view->window() && !TakesTypedText(focus)))
                view->setFocus(Qt::OtherFocusReason);
        }

    DICOMSeries* active = theDoc ? theDoc->getSeries() : nullptr;
    CDicomSeries* series = active ? active->getDICOMSeries() : nullptr;
    // Both calls are made with a null series too, so their panels also learn that nothing is open.
    onToleranceChanged(series);
    onWindowChanged(series);
    if (buttonEnableLUT)
    {
        // The button can be used only if the series has a VOI LUT, and is checked only if that LUT
        // is also switched on.
        buttonEnableLUT->setEnabled(series && series->HasVOILUT());
        buttonEnableLUT->setChecked(series && series->HasVOILUT() && series->IsVOILUTEnabled());
    }
    if (active && series)
    {
        const bool hasFrames = active->getFrameCount() != 0;
        if (hasFrames)
        {
            SetText(textFieldStudyFrames,
                    LoadLocaleText(QStringLiteral("Study Frames: %1")).arg(theDoc->getStudyFrames()));
            SetText(textFieldSeriesFrames,
                    LoadLocaleText(QStringLiteral("Series Frames: %1")).arg(series->GetFrameCount()));
            // Blue marks a slider label in use, grey one without frames to choose from.
            SetLabelColor(textFieldSlider, 0.125, 0.125, 0.8);
        }
        else
        {
            SetText(textFieldStudyFrames, LoadLocaleText(QStringLiteral("Study Frames:")));
            SetText(textFieldSeriesFrames, LoadLocaleText(QStringLiteral("Series Frames:")));
            SetLabelColor(textFieldSlider, 0.66, 0.66, 0.66);
        }
        if (sliderFrame)
        {
            sliderFrame->setEnabled(hasFrames);
            // The MPR view steps through the frames of the volume, which need not start at 0, so
            // the slider takes the volume's limits there.
            if (viewMPR && !viewMPR->isHidden())
            {
                sliderFrame->setMinValue(series->GetVolumeStartFrame());
                sliderFrame->setMaxValue(series->GetVolumeEndFrame());
            }
            else
            {
                sliderFrame->setMinValue(0);
                // Frames count from 0, so 120 frames give a range of 0 to 119. The cast comes
                // before the subtraction: an empty series gives -1 instead of a huge unsigned
                // number.
                sliderFrame->setMaxValue(double(active->getFrameCount()) - 1);
            }
            sliderFrame->setIntValue(active->getActiveFrame());
        }
        if (buttonActiveFrame)
        {
            buttonActiveFrame->setEnabled(hasFrames);
            buttonActiveFrame->setText(
                LoadLocaleText(QStringLiteral("Active Frame: %1")).arg(active->getActiveFrame()));
        }
        if (menuPalettes) menuPalettes->setEnabled(true);
        if (panelDICOMDIRContents) panelDICOMDIRContents->setDICOMDIR(series ? series->GetDicomDir() : nullptr);
    }
    else
    {
        // Nothing is open: the controls are disabled and their texts lose the numbers, so none of
        // the last series remains on show.
        if (sliderFrame)
        {
            sliderFrame->setEnabled(false);
            sliderFrame->setIntValue(0);
        }
        SetLabelColor(textFieldSlider, 0.66, 0.66, 0.66);
        if (buttonActiveFrame)
        {
            buttonActiveFrame->setEnabled(false);
            buttonActiveFrame->setText(LoadLocaleText(QStringLiteral("Active Frame:")));
        }
        SetText(textFieldStudyFrames, LoadLocaleText(QStringLiteral("Study Frames:")));
        SetText(textFieldSeriesFrames, LoadLocaleText(QStringLiteral("Series Frames:")));
        if (menuPalettes)
        {
            menuPalettes->setEnabled(false);
            menuPalettes->selectItemWithTag(5150);
        }
        if (panelDICOMDIRContents) panelDICOMDIRContents->setDICOMDIR(nullptr);
    }
}

// Passes the series on to the tolerance panel if there is one; null is passed on as well.
void AppDelegate::onToleranceChanged(CDicomSeries* series)
{
#ifndef OSTRANE
    if (panelSelectionTolerance) panelSelectionTolerance->setSeries(series);
#else
    (void)series; // the disc viewer has no selections
#endif
}

// Scrolls the frames view only as far as needed to bring the active frame into its tiles, then
// redraws. It follows the document's active series even when the frame that moved belongs to an
// MPR tile.
void AppDelegate::onFrameChanged()
{
    DICOMSeries* active = theDoc ? theDoc->getSeries() : nullptr;
    CDicomSeries* series = active ? active->getDICOMSeries() : nullptr;
    if (!series) return;
    if (viewFrames)
    {
        // Keeps the active frame inside the frames view's tiles (unsigned comparisons).
        const unsigned long a = (unsigned long)series->GetActiveFrame();
        const unsigned long n = (unsigned long)viewFrames->getTilesCount();
        const unsigned long f = viewFrames->getFirstVisibleFrame();
        const unsigned long c = (unsigned long)series->GetFrameCount();
        // Tested first, so that a series with a single frame, whose first frame is also its last,
        // starts at tile 0.
        if (a == 0)
            viewFrames->setFirstVisibleFrame(0);
        else if (a == c - 1)
        {
            // The last frame goes into the last tile: with 20 frames and 4 tiles, frame 19 makes
            // 16 the first one shown. With fewer frames than tiles there is nothing to scroll.
            if (a >= n - 1) viewFrames->setFirstVisibleFrame(a - n + 1);
        }
        else if (a > f + n - 1)
            viewFrames->setFirstVisibleFrame(a - n + 1);
        else if (a < f)
            viewFrames->setFirstVisibleFrame(a);
    }
    redrawViews();
}

// The light counterpart of onSeriesChanged: texts and slider position only. Range, enabled state
// and the views are left alone, so it does not suffice after a change of series.
void AppDelegate::updateFrameSlider()
{
    DICOMSeries* active = theDoc ? theDoc->getSeries() : nullptr;
    CDicomSeries* series = active ? active->getDICOMSeries() : nullptr;
    if (!active || !series) return;
    if (active->getFrameCount() != 0)
    {
        SetText(textFieldStudyFrames,
                LoadLocaleText(QStringLiteral("Study Frames: %1")).arg(theDoc->getStudyFrames()));
        SetText(textFieldSeriesFrames,
                LoadLocaleText(QStringLiteral("Series Frames: %1")).arg(series->GetFrameCount()));
    }
    else
    {
        SetText(textFieldStudyFrames, LoadLocaleText(QStringLiteral("Study Frames:")));
        SetText(textFieldSeriesFrames, LoadLocaleText(QStringLiteral("Series Frames:")));
    }
    if (sliderFrame) sliderFrame->setIntValue(active->getActiveFrame());
    if (buttonActiveFrame)
        buttonActiveFrame->setText(
            LoadLocaleText(QStringLiteral("Active Frame: %1")).arg(active->getActiveFrame()));
}

void AppDelegate::redrawPane()
{
    if (viewPane) viewPane->update();
}

// Only the visible view is redrawn. update() queues a paint event in Qt and merges repeated
// requests, so calling this several times in one command costs little.
void AppDelegate::redrawViews()
{
    if (NSViewFrames* view = visibleView()) view->update();
    redrawPane();
}

// Hidden views are calculated too, so each has its sizes when its tab is chosen. Any value of fit
// other than 0 asks for fitting.
void AppDelegate::calculateTileSizesAndScales(int fit)
{
    if (viewFrames) viewFrames->calculateTileSizesAndScales(fit != 0);
    if (viewSeries) viewSeries->calculateTileSizesAndScales(fit != 0);
    if (viewMPR) viewMPR->calculateTileSizesAndScales(fit != 0);
}

void AppDelegate::sliderFrameValueChanged(QObject* sender)
{
    onSliderChanged(sender);
}

// The series that the slider and the frame chooser act on. With the MPR view showing it is that of
// the active tile, and null without one: there is no falling back to the active series, whose
// frames are not those of the tile.
CDicomSeries* AppDelegate::frameTargetSeries() const
{
    if (viewMPR && !viewMPR->isHidden())
    {
        const int tile = viewMPR->getActiveTile();
        return tile < 0 ? nullptr : viewMPR->getDicomSeriesOfTile(uint32_t(tile));
    }
    DICOMSeries* active = theDoc ? theDoc->getSeries() : nullptr;
    return active ? active->getDICOMSeries() : nullptr;
}

void AppDelegate::onSliderChanged(QObject*)
{
    if (!sliderFrame) return;
    if (CDicomSeries* series = frameTargetSeries()) setActiveFrame_ofSeries(sliderFrame->intValue(), series);
}

// Keeps the slider and the button on the same number, which counts from 0 in both.
void AppDelegate::showActiveFrame(int frame)
{
    if (sliderFrame) sliderFrame->setIntValue(frame);
    if (buttonActiveFrame)
        buttonActiveFrame->setText(LoadLocaleText(QStringLiteral("Active Frame: %1")).arg(frame));
}

// Moves the frames without drawing or touching the controls; the callers do that afterwards.
// target must not be null, and a negative frame is ignored.
void AppDelegate::moveToFrame(CDicomSeries* target, int frame)
{
    if (frame < 0) return;
    target->SetActiveFrame((unsigned long)frame);
    // While the series view keeps frames in step, every other open series of the same orientation
    // goes to the same number (a series ignores one outside its frames).
    if (!viewSeries || !viewSeries->getSynchronizedSeriesFrames() || !theDoc) return;
    for (uint64_t i = 0; i < theDoc->getSeriesCount(); ++i)
    {
        DICOMSeries* open = theDoc->getSeries(i);
        CDicomSeries* other = open ? open->getDICOMSeries() : nullptr;
        // The target has already moved and is passed over. Series of another orientation stay put,
        // since the same number there means an unrelated slice.
        if (other && other != target && other->HasTheSameOrientation(*target))
            other->SetActiveFrame((unsigned long)frame);
    }
}

void AppDelegate::setActiveFrame(int frame)
{
    DICOMSeries* active = theDoc ? theDoc->getSeries() : nullptr;
    CDicomSeries* series = active ? active->getDICOMSeries() : nullptr;
    if (!series) return;
    moveToFrame(series, frame);
    // The number is read back instead of using the one asked for: a series of 20 frames asked for
    // frame 25 stays where it was, and the controls must show that.
    showActiveFrame(active->getActiveFrame());
    onFrameChanged();
}

// As setActiveFrame, but for a given series, such as a reconstruction in an MPR tile, so the
// controls show the number of that series.
void AppDelegate::setActiveFrame_ofSeries(int frame, CDicomSeries* series)
{
    if (!series) return;
    moveToFrame(series, frame);
    showActiveFrame(series->GetActiveFrame());
    onFrameChanged();
}

void AppDelegate::onSeriesPreviousImage(CDicomSeries* series)
{
    // Stops at the first frame without wrapping round; a negative number, meaning no active frame,
    // stops here too.
    if (!series || series->GetActiveFrame() <= 0) return;
    setActiveFrame_ofSeries(series->GetActiveFrame() - 1, series);
}

void AppDelegate::onSeriesNextImage(CDicomSeries* series)
{
    // With 20 frames and frame 19 active, 20 >= 20 stops the step. An active frame of -1 becomes 0
    // in the unsigned sum, so a series with frames then goes to its first one.
    if (!series || (unsigned long)series->GetActiveFrame() + 1 >= series->GetFrameCount()) return;
    setActiveFrame_ofSeries(series->GetActiveFrame() + 1, series);
}

// Gives -1 without a series view or a series; loadSeries takes a result of 0 or more to mean that
// the series is already on show.
int AppDelegate::getSeriesTile(DICOMSeries* series) const
{
    if (!viewSeries || !series || !series->getDICOMSeries()) return -1;
    return int(viewSeries->getDicomSeriesTile(series->getDICOMSeries()));
}

bool AppDelegate::isTheActiveSeries(DICOMSeries* series) const
{
    return theDoc && theDoc->isTheActiveSeries(series);
}

// Drops the series again even if a tile already shows it, unlike loadSeries, which leaves such a
// series alone.
void AppDelegate::loadSeriesOfID(unsigned long id)
{
    DICOMSeries* series = theDoc ? theDoc->getSeriesOfID(id) : nullptr;
    if (!series || !viewSeries) return;
    viewSeries->dropSeries_RedropInNewTile(series, false);
    onSeriesChanged(true);
}

void AppDelegate::loadSeries(DICOMSeries* series)
{
    if (!series || !viewSeries || getSeriesTile(series) >= 0) return;
    viewSeries->dropSeries_RedropInNewTile(series, false);
    onSeriesChanged(true);
}

void AppDelegate::discardUIImages(CDicomSeries* series)
{
    DICOMSeries::discardUIImagesOf(series);
}

// Sets the window in one of three ways: on the scout alone, on all open series when the series
// view keeps windows in step, or on the active series.
void AppDelegate::updateWindowCenter_andWidth(int center, int width)
{
    DICOMSeries* active = theDoc ? theDoc->getSeries() : nullptr;
    CDicomSeries* series = active ? active->getDICOMSeries() : nullptr;
    if (viewMPR && !viewMPR->isHidden() && series && series->GetScoutSeries())
    {
        const int tile = viewMPR->getActiveTile();
        CDicomSeries* shown = tile < 0 ? nullptr : viewMPR->getDicomSeriesOfTile(uint32_t(tile));
        // A scout in the active MPR tile gets the window by itself, and the early return keeps the
        // slices and the synchronized series from changing with it.
        if (shown && shown == series->GetScoutSeries())
        {
            shown->UpdateWindow(center, width, false, false);
            redrawViews();
            updateWindowControls();
            return;
        }
    }
    // The coronal and sagittal reconstructions are series of their own, so they must be given the
    // window too or they would look different from their source.
    auto apply = [&](CDicomSeries* target)
    {
        if (!target) return;
        target->UpdateWindow(center, width, GetApplyWindowToRange(), false);
        if (CDicomSeries* xz = target->GetXZSeries()) xz->UpdateWindow(center, width, GetApplyWindowToRange(), false);
        if (CDicomSeries* yz = target->GetYZSeries()) yz->UpdateWindow(center, width, GetApplyWindowToRange(), false);
    };
    if (viewSeries && viewSeries->getSynchronizedSeriesLevelWindow() && theDoc)
    {
        // Unlike the synchronized frames, this asks for no common orientation. The active series
        // needs no call of its own, being one of the document's series.
        for (uint64_t i = 0; i < theDoc->getSeriesCount(); ++i)
            if (DICOMSeries* open = theDoc->getSeries(i)) apply(open->getDICOMSeries());
    }
    else
        apply(series);
    updateWindowControls();
    onFrameChanged();
}

// Goes through the general path, so with synchronized windows the defaults of the active series
// reach the other open series as well.
void AppDelegate::setDefaultWindow()
{
    DICOMSeries* active = theDoc ? theDoc->getSeries() : nullptr;
    CDicomSeries* series = active ? active->getDICOMSeries() : nullptr;
    if (series) updateWindowCenter_andWidth(series->GetDefaultCenter(), series->GetDefaultWidth());
}

// Does nothing unless the MPR view is showing a CT series of more than one frame, so the commands
// that change frames can call it without checks of their own.
void AppDelegate::createCoronalAndSagittalSeries(bool rebuild)
{
    if (!viewMPR || viewMPR->isHidden()) return;
    DICOMSeries* active = theDoc ? theDoc->getSeries() : nullptr;
    CDicomSeries* series = active ? active->getDICOMSeries() : nullptr;
    if (!series || !series->IsCTModality() || series->GetFrameCount() <= 1) return;
    series->CreateCoronalAndSagittalSeries(rebuild);
    viewMPR->onSeriesChanged(true);
}

bool AppDelegate::getShowAllLocalizerLines()
{
    return viewMPR && viewMPR->getShowAllLocalizerLines();
}

// Another tile can show a series with other limits, so the range is set before the number is
// shown. A tile without a series leaves the controls as they are.
void AppDelegate::onMPRTileChanged()
{
    if (!viewMPR) return;
    const int tile = viewMPR->getActiveTile();
    CDicomSeries* series = tile < 0 ? nullptr : viewMPR->getDicomSeriesOfTile(uint32_t(tile));
    if (!series) return;
    const bool hasFrames = series->GetFrameCount() != 0;
    if (sliderFrame)
    {
        sliderFrame->setEnabled(hasFrames);
        sliderFrame->setMinValue(series->GetVolumeStartFrame());
        sliderFrame->setMaxValue(series->GetVolumeEndFrame());
    }
    if (buttonActiveFrame) buttonActiveFrame->setEnabled(hasFrames);
    showActiveFrame(series->GetActiveFrame());
    onFrameChanged();
    if (viewFrames) viewFrames->onSeriesChanged(false);
}

void AppDelegate::onButtonSelectFrame(QObject*)
{
    CDicomSeries* series = frameTargetSeries();
    if (!series) return;
    NSSelectFrame chooser;
    // A sheet of the main window: only that window waits for the answer.
    QWidget* sheet = chooser.window();
    // The sheet is begun before the modal run and ended straight after it, whatever the answer, so
    // no return below can leave the main window blocked.
    if (sheet) NSWindow::beginSheet(_mainWindow, sheet);
    chooser.initWithFrameCount_andActiveFrame(series->GetFrameCount(), series->GetActiveFrame());
    const NSModalResponse response = chooser.runModal();
    if (sheet) NSWindow::endSheet(_mainWindow, sheet);
    chooser.close();
    if (response != 1) return;
    const int frame = chooser.getSelectedFrame();
    // The answer is checked against the frame count once more; the sign is tested first because a
    // negative number would turn huge in the unsigned comparison.
    if (frame < 0 || (unsigned long)frame >= series->GetFrameCount()) return;
    series->SetActiveFrame((unsigned long)frame);
    showActiveFrame(series->GetActiveFrame());
    onFrameChanged();
    redrawViews();
}

void AppDelegate::onButtonEnableVoiLUT(QObject*)
{
    DICOMSeries* active = theDoc ? theDoc->getSeries() : nullptr;
    CDicomSeries* series = active ? active->getDICOMSeries() : nullptr;
    if (series && series->HasVOILUT())
    {
        series->EnableVOILUT(!series->IsVOILUTEnabled());
        // Images already made for display still show the old LUT state, so they are dropped before
        // the redraw.
        discardUIImages(series);
        // The button and the panel are set from the series, so both show its real state whatever
        // the click did to the button.
        if (buttonEnableLUT) buttonEnableLUT->setChecked(series->IsVOILUTEnabled());
        if (panelLevelWindow) panelLevelWindow->updateVoiLUTControl();
        redrawViews();
    }
}

// Hidden views are told as well, since any of them may be shown while the window is in its new
// state.
void AppDelegate::windowWillChangeFullScreen()
{
    for (NSViewFrames* view : {(NSViewFrames*)viewFrames, (NSViewFrames*)viewSeries, (NSViewFrames*)viewMPR})
        if (view) view->viewWillChangeFullScreen();
}

void AppDelegate::windowDidChangeFullScreen()
{
    for (NSViewFrames* view : {(NSViewFrames*)viewFrames, (NSViewFrames*)viewSeries, (NSViewFrames*)viewMPR})
        if (view) view->viewDidChangeFullScreen();
    // The pane's contents are filled in again once the window has its new size.
    if (viewPane && viewThumbnail) viewPane->updateContents(viewThumbnail);
}

void AppDelegate::updateWindowControls()
{
    if (panelLevelWindow) panelLevelWindow->updateWindowControls();
}

void AppDelegate::onTabClick(QObject* sender)
{
    auto* control = dynamic_cast<NSSegmentedControl*>(sender);
    if (!control) return;
    selectedTab = control->selectedSegment();
    // The order matches the segments: 0 is the series view, 1 the frames view and 2 the MPR view.
    // Changing one without the other would show the wrong view.
    NSViewFrames* views[3] = {viewSeries, viewFrames, viewMPR};
    if (selectedTab >= 0 && selectedTab <= 2)
    {
        // The other views are hidden before the chosen one is shown. visibleView returns the first
        // one not hidden, so a view left open could be taken for the chosen one.
        for (int i = 0; i < 3; ++i)
            if (views[i] && i != selectedTab) views[i]->hide();
        if (NSViewFrames* shown = views[selectedTab])
        {
            shown->show();
            shown->update();
        }
        // The active series is set again under its own index, and the MPR view starts anew only if
        // the document accepts it.
        if (selectedTab == 2 && theDoc && theDoc->setActiveSeries(theDoc->getActiveSeries()) && viewMPR)
            viewMPR->onSeriesChanged(true);
    }
    // The slider's range depends on which view is showing, so the controls are set again after the
    // switch; false leaves the keyboard focus where it is.
    onSeriesChanged(false);
}
