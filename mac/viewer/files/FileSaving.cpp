/*
 * Writes files back through the series that holds them: the current file to its own path or a
 * chosen one, or whole series in place. Save and Save As share one helper that adds the frame
 * index the series' write call takes, and Save hands over to Save As while the file's first-save
 * flag is set. No state is kept here between calls; it lives in the series and its files.
 */
#include "FileSaving.h"

#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "NSAlert.h"
#include "NSPopUpHUD.h"
#include "NSSavePanel.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"
#include "Utility.h"

#include <QFileInfo>

namespace
{
bool WriteCurrentFile(CDicomSeries* series, CDicomFile* file, const CStringA& path)
{
    return series->WriteFile(file, path, FileSaving::firstFrameOf(series, file));
}

NSString Utf8(const CStringA& s)
{
    return QString::fromUtf8(s.GetString());
}
} // namespace

CDicomFile* FileSaving::currentFile(CDicomSeries* series)
{
    return series ? series->GetDicomFile() : nullptr;
}

// Walks the frames in order and stops at the first match: if frames 0 to 2 belong to file A and 3
// to 4 to file B, B gives 3. A result of 0 is therefore no proof of a match, since a null series
// or a foreign file gives it too.
unsigned long FileSaving::firstFrameOf(CDicomSeries* series, const CDicomFile* file)
{
    const unsigned long count = series ? series->GetFrameCount() : 0;
    for (unsigned long i = 0; i < count; ++i)
        if (series->GetDicomFileFromFrame(i) == file) return i;
    return 0;
}

// The file must not be null; the callers here check that first. A file without a path is treated
// as "Untitled" before the first-save prefix is added.
NSString FileSaving::proposedName(const CDicomFile* file)
{
    CStringA path = file->GetPathFileName();
    if (path.IsEmpty()) path = "Untitled";
    NSString name = Utf8(GetFilenameFromFullName(path));
    if (file->GetFirstSave()) name = CopyOfName(name);
    return name;
}

void FileSaving::saveCurrentFile(CDicomSeries* series)
{
    CDicomFile* file = currentFile(series);
    if (!file) return;
    // Going on to the write below would replace the file the user opened, so a first save has to
    // ask for a path.
    if (file->GetFirstSave())
    {
        saveCurrentFileAs(series);
        return;
    }
    // A failed write is told as Save As tells it: the user must not believe the file is on disk.
    if (!WriteCurrentFile(series, file, file->GetPathFileName()))
        NSUtilities::showWarningMessage(QStringLiteral("The file could not be saved."));
}

void FileSaving::saveCurrentFileAs(CDicomSeries* series)
{
    CDicomFile* file = currentFile(series);
    if (!file) return;
    const CStringA own = file->GetPathFileName();
    NSSavePanel panel = NSSavePanel::savePanel();
    panel.setNameFieldStringValue(proposedName(file));
    if (!own.IsEmpty()) panel.setDirectoryURL(QUrl::fromLocalFile(QFileInfo(Utf8(own)).absolutePath()));
    panel.setAllowedFileTypes({QStringLiteral("dcm")});
    if (panel.runModal() != NSModalResponseOK) return;
    panel.close();
    const QString chosen = panel.URL().toLocalFile();
    // A URL that is not a local file converts to an empty path, which ends the command without a
    // write.
    if (chosen.isEmpty()) return;
    if (WriteCurrentFile(series, file, CStringA(chosen.toUtf8().constData())))
        NSPopUpHUD::showWithDelay_andMessage_andAlpha(2, QStringLiteral("The file was saved successfully"), 1.0);
    else
        NSUtilities::showWarningMessage(QStringLiteral("The file could not be saved."));
}

bool FileSaving::saveSeries(const std::vector<CDicomSeries*>& scope)
{
    NSAlert question;
    question.setWindowTitle(g_nsApplication);
    question.setMessageText(QStringLiteral("ATTENTION"));
    question.setInformativeText(QStringLiteral("This function will overwrite all the files.\nAre you sure?"));
    question.setAlertStyle(NSAlertStyleInformational);
    question.addButtonWithTitle(QStringLiteral("YES"));
    question.addButtonWithTitle(QStringLiteral("NO"));
    // AppKit numbers alert buttons from 1000 in the order they were added, so 1001 is NO here and
    // CANCEL in the failure alert below. Changing the order of the buttons would swap the answers.
    if (question.runModal() == 1001) return false;
    for (CDicomSeries* series : scope)
    {
        if (!series) continue;
        // The file list, not the visible files: a file whose frames are all hidden is saved too, and the
        // index names the same file for the write and for its message.
        const unsigned long count = series->GetFileListCount();
        for (unsigned long p = 0; p < count; ++p)
        {
            if (series->WriteFile(p)) continue;
            const CStringA path = series->GetDicomFileName(p);
            NSAlert failure;
            failure.setWindowTitle(g_nsApplication);
            // The text is looked up with its %1 still in place and the path is put in afterwards,
            // because a text that already held a path would match no translation.
            failure.setMessageText(
                path.IsEmpty()
                    ? QStringLiteral("The file could not be written")
                    : LoadLocaleText(QStringLiteral("The file %1 could not be written")).arg(Utf8(path)));
            failure.setAlertStyle(NSAlertStyleInformational);
            failure.addButtonWithTitle(QStringLiteral("OK"));
            failure.addButtonWithTitle(QStringLiteral("CANCEL"));
            // Files written before CANCEL stay written; OK goes on with the next file.
            if (failure.runModal() == 1001) return false;
        }
    }
    // True means the user did not stop the command, not that every file was written.
    return true;
}
