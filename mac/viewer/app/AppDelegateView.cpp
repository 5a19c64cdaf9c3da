// The View menu: the floating panels, the series view's synchronisation and lines, the ultrasound regions
// and volumes of the active series, rulers, grid and the layer switches, the hexadecimal viewer, file
// information and deleting every annotation; and the Options menu's tiles layout window.
#include "AppDelegate.h"

#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "NSApplication.h"
#include "NSDicomHeaderHEXViewer.h"
#include "NSFileInformation.h"
#include "NSLevelWindowPanel.h"
#ifndef OSTRANE
#include "NSSelectionTolerance.h"
#endif
#include "NSTilesLayout.h"
#include "NSTool.h"
#include "NSUserOptions.h"
#include "NSViewFrames.h"
#include "NSViewMPR.h"
#include "NSViewSeries.h"
#include "NSViewUSRegionDetails.h"
#include "Utility.h"

#include <QFile>
#include <QWidget>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Visibility is asked of the window itself on each call, so a panel the user closed by its own
// button opens again at the next command. A null panel is ignored, and a controller that has no
// window yet counts as not visible and goes to showWindow().
void TogglePanel(NSWindowController* panel)
{
    if (!panel) return;
    QWidget* window = panel->window();
    if (window && window->isVisible())
        panel->close();
    else
        panel->showWindow();
}

// "%04d.%02d.%02d %02d:%02d" of a time in local time.
CStringA LocalStamp(const char* label, time_t when)
{
    // Zero-initialised, so that the fields printed below hold defined values even if the
    // conversion fails.
    struct tm local
    {
    };
    localtime_r(&when, &local);
    CStringA text;
    // struct tm counts years from 1900 and months from 0: tm_year 124 with tm_mon 0 prints as
    // 2024.01. The line break is part of the stamp, so callers append stamps one after another
    // without a separator.
    text.Format("%s%04d.%02d.%02d %02d:%02d\r\n", label, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min);
    return text;
}
} // namespace

// Null when there is no document, no active series, or an active series without a CDicomSeries
// behind it. Callers have to test the result before using it.
CDicomSeries* AppDelegate::activeDICOMSeries() const
{
    DICOMSeries* active = theDoc ? theDoc->getSeries() : nullptr;
    return active ? active->getDICOMSeries() : nullptr;
}

// ---------------------------------------------------------------------------- panels and synchronisation

#ifndef OSTRANE
void AppDelegate::onMenuViewSelectionTolerancePanel(NSObject*)
{
    TogglePanel(panelSelectionTolerance);
}
#endif

void AppDelegate::onMenuViewLevelWindowPanel(NSObject*)
{
    TogglePanel(panelLevelWindow);
}

void AppDelegate::onMenuViewSyncronizedSeriesFrames(NSObject*)
{
    if (viewSeries) viewSeries->setSynchronizedSeriesFrames(!viewSeries->getSynchronizedSeriesFrames());
}

void AppDelegate::onMenuViewSynchronizedSeriesLevelWindow(NSObject*)
{
    if (viewSeries)
        viewSeries->setSynchronizedSeriesLevelWindow(!viewSeries->getSynchronizedSeriesLevelWindow());
}

void AppDelegate::onMenuViewSynchronizeFieldOfView(NSObject*)
{
    if (viewSeries) viewSeries->synchronizeFieldOfView();
}

void AppDelegate::onMenuViewAllLocalizerLines(NSObject*)
{
    // The MPR view holds this switch, so without that view there is nothing to toggle.
    if (!viewMPR) return;
    const bool shown = viewMPR->getShowAllLocalizerLines();
    if (viewSeries) viewSeries->update();
    viewMPR->setShowAllLocalizerLines(!shown);
}

void AppDelegate::onMenuViewCrossReferenceLines(NSObject*)
{
    if (!viewSeries) return;
    // The series view's setting decides. The MPR view is given the resulting value instead of
    // inverting its own, so the two agree after the command even if they differed before.
    const bool draw = !viewSeries->getDrawCrossReferenceLines();
    viewSeries->setDrawCrossReferenceLines(draw);
    if (viewMPR) viewMPR->setDrawCrossReferenceLines(draw);
}

// ---------------------------------------------------------------------------- ultrasound regions

CDicomFile* AppDelegate::activeUltrasoundFile() const
{
    // Null for any series that is not ultrasound as well as for a missing one. The four region
    // commands below rely on this single test and do nothing on null.
    CDicomSeries* series = activeDICOMSeries();
    return series && series->IsUSModality() ? series->GetDicomFile() : nullptr;
}

void AppDelegate::onMenuRegionFirstRegion(NSObject*)
{
    CDicomFile* file = activeUltrasoundFile();
    if (!file) return;
    file->SetCurrentUSRegion(0);
    redrawViews();
}

void AppDelegate::onMenuRegionPreviousRegion(NSObject*)
{
    CDicomFile* file = activeUltrasoundFile();
    if (!file) return;
    // Region indices start at 0, so the first region stays current here instead of the index going
    // below zero.
    if (file->GetCurrentUSRegion() != 0) file->SetCurrentUSRegion(file->GetCurrentUSRegion() - 1);
    redrawViews();
}

void AppDelegate::onMenuRegionNextRegion(NSObject*)
{
    CDicomFile* file = activeUltrasoundFile();
    if (!file) return;
    // The count is tested before one is taken from it, because with no regions the subtraction
    // would not give a usable limit. With three regions the last index is 2: from 1 the command
    // moves to 2, and from 2 it stays there.
    if (file->GetUSRegionCount() > 0 && file->GetCurrentUSRegion() < file->GetUSRegionCount() - 1)
        file->SetCurrentUSRegion(file->GetCurrentUSRegion() + 1);
    redrawViews();
}

void AppDelegate::onMenuRegionLastRegion(NSObject*)
{
    CDicomFile* file = activeUltrasoundFile();
    if (!file) return;
    // A file without regions has no last one (the count less one would wrap round).
    if (file->GetUSRegionCount() > 0) file->SetCurrentUSRegion(file->GetUSRegionCount() - 1);
    redrawViews();
}

void AppDelegate::onMenuRegionViewUSRegionDetails(NSObject*)
{
    CDicomSeries* series = activeDICOMSeries();
    if (!series) return;
    NSViewUSRegionDetails details;
    details.setSeries(series);
    // The distance tool makes the frames view draw the regions, the current one marked.
    const int tool = NSTool::getTool();
    // The tool is shared by the whole application, so it is changed only while the details window
    // runs. runModal() returns once that window is done; then the user's own tool is put back and
    // a second redraw shows the views under it again.
    NSTool::setTool(13);
    redrawViews();
    details.runModal();
    NSTool::setTool(tool);
    redrawViews();
}

// ---------------------------------------------------------------------------- volumes

void AppDelegate::changeVolume(long step, bool toEnd)
{
    // Only the sign of step counts, not its size: negative goes back, anything else forward. With
    // four volumes and volume 2 current, (1, false) and (1, true) both select 3. From 3, (1,
    // false) returns without refreshing, while (1, true) selects 3 again and refreshes.
    CDicomSeries* series = activeDICOMSeries();
    if (!series) return;
    const unsigned long count = series->GetVolumeCount();
    const unsigned long current = series->GetCurrentVolume();
    if (toEnd)
    {
        // First and last always refresh, also when the volume stays.
        if (step < 0)
            series->SetCurrentVolume(0);
        else if (count > 0)
            series->SetCurrentVolume(count - 1);
    }
    else if (step < 0)
    {
        if (current == 0) return;
        series->SetCurrentVolume(current - 1);
    }
    else
    {
        // The test for zero comes first: count is unsigned, so count - 1 would wrap to a huge
        // number and let the step through.
        if (count == 0 || current >= count - 1) return;
        series->SetCurrentVolume(current + 1);
    }
    // Reached after a single step that changed the volume, and after every jump to an end, even
    // one in a series with no volumes.
    onFrameChanged();
    onSeriesChanged(true);
}

void AppDelegate::onMenuVolumeFirstVolume(NSObject*)
{
    changeVolume(-1, true);
}

void AppDelegate::onMenuVolumePreviousVolume(NSObject*)
{
    changeVolume(-1, false);
}

void AppDelegate::onMenuVolumeNextVolume(NSObject*)
{
    changeVolume(1, false);
}

void AppDelegate::onMenuVolumeLastVolume(NSObject*)
{
    changeVolume(1, true);
}

// ---------------------------------------------------------------------------- rulers, grid and layers

void AppDelegate::onMenuViewShowRulers(NSObject*)
{
    // The two flags are inverted separately, so they stay in step as long as they start equal. The
    // check marks are not set here: validationState() reads these flags when the items are
    // validated.
    bShowHorizontalRuler = !bShowHorizontalRuler;
    bShowVerticalRuler = !bShowVerticalRuler;
    // Comes before the views are told, so that they respond with sizes already worked out for the
    // new ruler setting.
    calculateTileSizesAndScales(1);
    if (viewFrames) viewFrames->onSeriesChanged(true);
    if (viewSeries) viewSeries->onSeriesChanged(true);
}

void AppDelegate::onMenuViewShowGrid(NSObject*)
{
    // Unlike the rulers, the grid needs no new tile sizes here; a repaint of both views is enough.
    bShowGrid = !bShowGrid;
    if (viewFrames) viewFrames->update();
    if (viewSeries) viewSeries->update();
}

void AppDelegate::onMenuViewAnnotations(NSObject*)
{
    bViewAnnotations = !bViewAnnotations;
    redrawViews();
}

void AppDelegate::onMenuViewTextsAndArrows(NSObject*)
{
    bViewTextAndArrows = !bViewTextAndArrows;
    redrawViews();
}

void AppDelegate::onMenuViewMeasurements(NSObject*)
{
    bViewMeasurements = !bViewMeasurements;
    redrawViews();
}

void AppDelegate::onMenuViewSelections(NSObject*)
{
    bViewSelections = !bViewSelections;
    redrawViews();
}

void AppDelegate::onMenuViewKeptSelections(NSObject*)
{
    bViewKeptSelections = !bViewKeptSelections;
    redrawViews();
}

void AppDelegate::onMenuViewRegionsOfInterest(NSObject*)
{
    bViewRegionsOfInterest = !bViewRegionsOfInterest;
    redrawViews();
}

void AppDelegate::onMenuViewOverlays(NSObject*)
{
    // Switched before the pictures are discarded and the views redrawn, so that pictures made
    // afterwards follow the new setting.
    bViewOverlays = !bViewOverlays;
    // Overlays are burnt into the frames' platform pictures: they are made again.
    if (theDoc)
        if (DICOMSeries* active = theDoc->getSeries()) active->discardUIImages();
    redrawViews();
}

// ---------------------------------------------------------------------------- files and annotations

void AppDelegate::onMenuViewHexadecimalViewer(NSObject*)
{
    DICOMSeries* active = theDoc ? theDoc->getSeries() : nullptr;
    NSDicomHeaderHEXViewer viewer;
    viewer.initialize();
    // The viewer opens even when there is no active file; it is then handed null.
    viewer.setDicomFile(active ? active->getActiveDicomFile() : nullptr);
    viewer.runModal();
}

CStringA AppDelegate::fileInformationText(CDicomSeries* series)
{
    CStringA text;
    if (!series) return text;
    const CStringA equals(std::string(59, '=').c_str());
    const CStringA hyphens(std::string(102, '-').c_str());
    // One block per frame, numbered from 0. A file holding several frames is therefore reported
    // once for each of them.
    for (unsigned long n = 0; n < series->GetFrameCount(); ++n)
    {
        CDicomFile* file = series->GetDicomFileFromFrame(n);
        const CStringA path = file ? file->GetPathFileName() : CStringA();
        CStringA block;
        block.Format("%s\r\nFrame %lu\r\nFile Name:    %s\r\nFile Path:    %s\r\n%s\r\n\r\n", equals.GetString(), n,
                     GetFilenameFromFullName(path).GetString(), GetPathFromFullName(path).GetString(),
                     hyphens.GetString());
        // The heading is added before the file is examined, so a frame whose file has no path or
        // cannot be read by statx still appears, just without size, dates and permissions.
        text += block;
        struct statx status
        {
        };
        // The birth time is requested along with the basic fields, but the call can succeed
        // without supplying it. That is why stx_mask is checked before stx_btime is used.
        if (path.IsEmpty() ||
            statx(AT_FDCWD, path.GetString(), 0, STATX_BASIC_STATS | STATX_BTIME, &status) != 0)
            continue;
        CStringA size;
        // Converted to double so that the division keeps its fraction: 1572864 bytes give 1.50MB.
        // Exactly 1048576 bytes are not above the limit and show as 1024.00KB.
        const double bytes = double(status.stx_size);
        if (status.stx_size > 1048576)
            size.Format("File Size:    %.2f%s\r\n\r\n", bytes / 1048576.0, "MB");
        else
            size.Format("File Size:    %.2f%s\r\n\r\n", bytes / 1024.0, "KB");
        text += size;
        // A file system that keeps no birth time gives the last status change instead.
        const time_t created = (status.stx_mask & STATX_BTIME) ? time_t(status.stx_btime.tv_sec)
                                                               : time_t(status.stx_ctime.tv_sec);
        text += LocalStamp("Created:    ", created);
        text += LocalStamp("Modified:    ", time_t(status.stx_mtime.tv_sec));
        text += LocalStamp("Accessed:    ", time_t(status.stx_atime.tv_sec));
        text += "\r\n";
        const bool readable = access(path.GetString(), R_OK) == 0;
        const bool writable = access(path.GetString(), W_OK) == 0;
        // When neither access is granted, no permissions line is written at all.
        if (readable && writable)
            text += "Permissions:    Read-Write\r\n\r\n";
        else if (readable)
            text += "Permissions:    Read\r\n\r\n";
        else if (writable)
            text += "Permissions:    Write\r\n\r\n";
    }
    return text;
}

void AppDelegate::onMenuViewFileInformation(NSObject*)
{
    CDicomSeries* series = activeDICOMSeries();
    if (!series) return;
    NSFileInformation information;
    information.setFileInformation(QString::fromUtf8(fileInformationText(series).GetString()));
    if (QWidget* window = information.window()) NSApp->runModalForWindow(window);
}

void AppDelegate::onMenuDeleteAllAnnotations(NSObject*)
{
    CDicomSeries* series = activeDICOMSeries();
    if (!series) return;
    // Frame by frame, so that neither the processing range nor the range option changes.
    for (unsigned long n = 0; n < series->GetFrameCount(); ++n)
    {
        CDicomFrame* frame = series->GetFrame(n);
        if (!frame) continue;
        // Deletes the annotation at index 0 until none is left, since the rest move up: a frame
        // with three goes 3, 2, 1, 0. The count is read again after each deletion, and the loop
        // ends if it has not dropped, so an annotation that cannot be removed does not keep it
        // running for ever.
        for (unsigned long count = CDicomAnnotation::GetAnnotationCount(frame); count > 0;)
        {
            CAnnotation* first = CDicomAnnotation::GetAnnotation(frame, 0);
            if (!first) break;
            CDicomAnnotation::DeleteAnnotation(frame, unsigned(first->GetID()));
            const unsigned long left = CDicomAnnotation::GetAnnotationCount(frame);
            if (left >= count) break;
            count = left;
        }
        series->DeleteAllRois(n);
        series->DeleteAllPolylines(n);
    }
    redrawViews();
}

// ---------------------------------------------------------------------------- Options menu

void AppDelegate::onMenuOptionsTilesLayout(NSObject*)
{
    // The layout applies to the frames view while it is showing, otherwise to the series view. The
    // same flag tells the window which of the two it was given.
    const bool frames = viewFrames && !viewFrames->isHidden();
    NSViewFrames* view = frames ? viewFrames : static_cast<NSViewFrames*>(viewSeries);
    if (!view) return;
    NSTilesLayout layout(view);
    layout.initWithView(frames);
    // Any result other than 1 leaves the view without a repaint.
    if (layout.runModal() == 1) view->update();
}
