// The Edit menu's small commands on the active series: undo and redo of image edits, the frame range and
// the switches that make actions cover it, copying the picture or the patient's data, removing frames of
// a multi-frame file and emptying the pasteboard.
#include "AppDelegate.h"

#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "NSDicomString.h"
#include "NSImage.h"
#include "NSPasteboard.h"
#include "NSSelectFrames.h"
#include "NSSetFrameRange.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"

#include <QWidget>
#include <algorithm>

namespace
{
// YYYYMMDD becomes YYYY.MM.DD; a date that holds a dot already, or is empty, stays as it is.
NSString DottedDate(NSString date)
{
    if (date.isEmpty() || date.contains(QLatin1Char('.'))) return date;
    if (date.size() >= 4) date.insert(4, QLatin1Char('.'));
    if (date.size() >= 7) date.insert(7, QLatin1Char('.'));
    return date;
}

// A value as the file stores it, read in the file's character set (no trimming beyond the getter's).
NSString StoredText(const CDicomFile& file, const CStringA& value, const char* vr)
{
    if (value.IsEmpty()) return {};
    return QString::fromUtf8(
        NSDicomString::getString_ofCodepage(value.GetString(), file.GetCodePageString().GetString(), vr)
            .GetString());
}

void CloseWindow(NSWindowController& panel)
{
    panel.close();
    if (QWidget* window = panel.window()) window->hide();
}
} // namespace

void AppDelegate::onMenuEditUndo(NSObject*)
{
    if (!theDoc) return;
    theDoc->undo();
    calculateTileSizesAndScales(1);
    onSeriesChanged(false);
}

void AppDelegate::onMenuEditRedo(NSObject*)
{
    if (!theDoc) return;
    theDoc->redo();
    calculateTileSizesAndScales(1);
    onSeriesChanged(false);
}

void AppDelegate::onMenuEditSetFrameRange(NSObject*)
{
    CDicomSeries* series = activeDICOMSeries();
    if (!series) return;
    NSSetFrameRange panel;
    panel.setSeries(series);
    panel.runModal();
    CloseWindow(panel);
    onFrameChanged();
    onSeriesChanged(true);
}

// Processing and selection always cover the same frames: a pixel operation inside a selection must
// find that selection on every frame it changes. Each action therefore ends with both switches equal.
void AppDelegate::onMenuEditApplyToFrameRangeProcessingActions(NSObject*)
{
    onMenuSelectionDeselect(this);
    const bool value = !GetApplyProcessingToRange();
    SetApplyProcessingToRange(value);
    if (GetApplySelectionToRange() != value) onMenuEditApplyToFrameRangeSelectionActions(this);
}

void AppDelegate::onMenuEditApplyToFrameRangeSelectionActions(NSObject*)
{
    onMenuSelectionDeselect(this);
    const bool value = !GetApplySelectionToRange();
    SetApplySelectionToRange(value);
    if (GetApplyProcessingToRange() != value) onMenuEditApplyToFrameRangeProcessingActions(this);
}

void AppDelegate::onMenuEditApplyToFrameRangeAnnotationActions(NSObject*)
{
    SetApplyAnnotationsToRange(!GetApplyAnnotationsToRange());
}

void AppDelegate::onMenuEditApplyToFrameRangeZoomActions(NSObject*)
{
    SetApplyZoomToRange(!GetApplyZoomToRange());
}

void AppDelegate::onMenuEditCopyImage(NSObject*)
{
    DICOMSeries* series = theDoc ? theDoc->getSeries() : nullptr;
    NSImage* picture = series ? series->getImage() : nullptr;
    if (!picture) return;
    NSPasteboard& board = NSPasteboard::generalPasteboard();
    board.clearContents();
    board.writeImage(*picture);
}

NSString AppDelegate::patientDataText(const DICOMSeries& series, const CDicomFile& file)
{
    // Values are appended, never used as a format: a "%" in an ID is just a character.
    // The labels in the user's language, as the program shows them.
    const auto label = [](const char* key) { return LoadLocaleText(QString::fromUtf8(key)); };
    NSString text = label("Patient's name:") + series.getPatientName() + QStringLiteral("\t\r\n");
    text += label("Patient ID:") + QStringLiteral("\t") + StoredText(file, file.GetPatientID(), "LO") +
            QStringLiteral("\r\n");
    text += label("Birth Date:") + QStringLiteral("\t") +
            DottedDate(StoredText(file, file.GetPatientBirthDate(), "DA")) + QStringLiteral("\r\n");
    text += label("Study Date:") + QStringLiteral("\t") + DottedDate(StoredText(file, file.GetStudyDate(), "DA")) +
            QStringLiteral("\r\n");
    NSString description = StoredText(file, file.GetSeriesDescription(), "LO");
    if (description.isEmpty()) description = StoredText(file, file.GetStudyDescription(), "LO");
    if (!description.isEmpty()) text += label("Description:") + QStringLiteral("\t") + description;
    return text;
}

void AppDelegate::onMenuEditCopyPatientData(NSObject*)
{
    DICOMSeries* series = theDoc ? theDoc->getSeries() : nullptr;
    CDicomFile* file = series ? series->getActiveDicomFile() : nullptr;
    if (!file) return;
    NSPasteboard& board = NSPasteboard::generalPasteboard();
    board.clearContents();
    board.writeObjects({patientDataText(*series, *file)});
}

std::vector<unsigned long> AppDelegate::framePositionsOfFile(CDicomSeries* series, const CDicomFile* file,
                                                             const std::vector<signed char>& marks,
                                                             bool* allOfFile)
{
    std::vector<unsigned long> positions;
    unsigned long kept = 0;
    const unsigned long count = series ? series->GetFrameVectorCount() : 0;
    for (unsigned long p = 0; p < count; ++p)
    {
        const CDicomFrame* frame = series->GetFrameAt(p);
        if (!frame || frame->GetDicomFile() != file) continue;
        const int number = frame->GetFrameNumber();
        if (number >= 0 && size_t(number) < marks.size() && marks[size_t(number)])
            positions.push_back(p);
        else
            ++kept;
    }
    if (allOfFile) *allOfFile = !positions.empty() && kept == 0;
    return positions;
}

void AppDelegate::onMenuEditRemoveFrames(NSObject*)
{
    DICOMSeries* wrapper = theDoc ? theDoc->getSeries() : nullptr;
    CDicomSeries* series = wrapper ? wrapper->getDICOMSeries() : nullptr;
    CDicomFile* file = wrapper ? wrapper->getActiveDicomFile() : nullptr;
    if (!series || !file || file->m_nFrames < 2) return;
    // The panel lists the frames of the file the series still shows: frames removed earlier are gone
    // from the series though the file keeps them until it is written.
    std::vector<int> shown;
    // Frames Show/Hide Frames hid are listed too, marked, so that none is removed unseen.
    std::vector<char> hidden;
    for (unsigned long p = 0; p < series->GetFrameVectorCount(); ++p)
        if (const CDicomFrame* frame = series->GetFrameAt(p); frame && frame->GetDicomFile() == file)
        {
            shown.push_back(frame->GetFrameNumber());
            hidden.push_back(series->IsVisibleFrame(p) ? 0 : 1);
        }
    if (shown.size() < 2) return;
    NSSelectFrames panel;
    panel.setDicomFile(file);
    panel.setFrameNumbers(shown);
    panel.setHiddenRows(hidden);
    for (;;)
    {
        panel.vSelected.assign(size_t(file->m_nFrames), 0);
        const NSModalResponse answer = panel.runModal();
        CloseWindow(panel);
        if (answer == 0) return;
        // The marks count within the file; the series lists the frames of all its files, so they are
        // found by file and frame number. A file must keep at least one frame: a file without frames
        // cannot be written back.
        bool allOfFile = false;
        const std::vector<unsigned long> positions = framePositionsOfFile(series, file, panel.vSelected, &allOfFile);
        if (allOfFile)
        {
            NSUtilities::showWarningMessage(QStringLiteral("They cannot be removed all the frames"));
            continue;
        }
        if (positions.empty()) return;
        onMenuSelectionDeselect(this);
        series->RemoveFrames(positions);
        createCoronalAndSagittalSeries();
        onSeriesChanged(false);
        calculateTileSizesAndScales(1);
        redrawViews();
        return;
    }
}

void AppDelegate::onMenuEditEmptyPasteboard(NSObject*)
{
    NSPasteboard::generalPasteboard().clearContents();
}
