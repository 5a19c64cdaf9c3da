// The File menu's new DICOMDIR for a folder and the zip file of chosen open series.
#include "AppDelegate.h"

#include "CDicomDir.h"
#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "ConformingCopyOffer.h"
#include "DICOMSeries.h"
#include "FileSetPath.h"
#include "FolderCopy.h"
#include "NSAlert.h"
#include "NSNewDICOMDIR.h"
#include "NSSelectSeries.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"
#include "StagedSeriesWriting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <memory>

namespace
{
// Blocks until the user dismisses the alert. It has one button, so the result of runModal is not
// read. An empty informative text leaves the alert with its message alone.
void Tell(NSAlertStyle style, const NSString& message, const NSString& informative = QString())
{
    NSAlert alert;
    alert.addButtonWithTitle(QStringLiteral("OK"));
    alert.setMessageText(message);
    if (!informative.isEmpty()) alert.setInformativeText(informative);
    alert.setAlertStyle(style);
    alert.runModal();
}

// Converts a Qt string to the 8-bit form the system uses for file names, which the byte-string
// file functions here take. The result is a temporary at most call sites, so a c_str() taken from
// it is valid only until the end of that statement.
std::string Bytes(const NSString& text)
{
    return QFile::encodeName(text).toStdString();
}
} // namespace

// Returns nullopt when there is no document, no series with files, or the window was not
// confirmed. A confirmed window with no rows selected gives an empty vector instead, so callers
// must tell the two apart. The pointers are borrowed from the open document and must not be
// deleted.
std::optional<std::vector<CDicomSeries*>> AppDelegate::chooseOpenSeries()
{
    DICOMDocument* doc = getDocument();
    if (!doc || doc->getSeriesCount() == 0) return std::nullopt;
    std::vector<CDicomSeries*> open;
    for (uint64_t i = 0; i < doc->getSeriesCount(); ++i)
        if (DICOMSeries* wrapper = doc->getSeries(i))
            // A series with no file (one whose files did not read) has nothing to write: no empty row.
            if (CDicomSeries* series = wrapper->getDICOMSeries(); series && series->GetDicomFileCount() > 0)
                open.push_back(series);
    if (open.empty()) return std::nullopt;
    NSSelectSeries chooser;
    // The chooser gets the address of this vector, so the vector is declared first and outlives
    // it.
    chooser.setSeries(&open);
    const NSModalResponse response = chooser.runModal();
    chooser.close();
    if (QWidget* window = chooser.window()) window->hide();
    if (response != 1) return std::nullopt;
    std::vector<CDicomSeries*> chosen;
    // Rows index the filtered list, not the document. If the second of three series has no files,
    // row 1 is the document's third series. A row outside the list, such as -1, is dropped.
    for (long row : chooser.vSelected)
        if (row >= 0 && size_t(row) < open.size()) chosen.push_back(open[size_t(row)]);
    return chosen;
}

void AppDelegate::onMenuFileNewDICOMDIR(NSObject*)
{
    NSNewDICOMDIR panel;
    const NSModalResponse response = panel.runModal();
    // The answers are copied out before the panel is closed, and the response is tested only once
    // the window is gone, so cancelling hides it too.
    const NSString chosen = panel.getFolder();
    const long destination = panel.getDestination();
    const bool subfolders = panel.includeSubFolders();
    panel.close();
    if (QWidget* window = panel.window()) window->hide();
    if (response != 1 || chosen.isEmpty()) return;

    // cleanPath removes doubled and trailing slashes, so "/a/b//" becomes "/a/b" and then "/a/b/".
    // The root keeps its own slash and gets no second one.
    NSString folder = QDir::cleanPath(chosen);
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    CDicomDir dir;
    dir.CreateFromPath(CStringA(Bytes(folder).c_str()), subfolders, CStringA(), destination == 1);
    if (dir.GetPatientCount() == 0)
    {
        Tell(NSAlertStyleWarning, LoadLocaleText(QStringLiteral("Nothing to do")),
             LoadLocaleText(QStringLiteral("There are no DICOM files in this folder.")));
        return;
    }
    // For destination 1 the DICOMDIR goes beside the folder. With "/a/b/" the last slash is cut
    // and the parent "/a" gives "/a/". Without the cut, QFileInfo would answer "/a/b" again.
    const NSString place = destination == 1 ? QFileInfo(folder.chopped(1)).absolutePath() + QLatin1Char('/') : folder;
    const NSString dicomdir = place + QStringLiteral("DICOMDIR");
    // Becomes true only if a former DICOMDIR existed and its copy succeeded, so the alert mentions
    // DICOMDIR.old only then.
    bool backup = false;
    // The former DICOMDIR is copied aside; the writer then replaces it only with a complete new one.
    if (QFileInfo(dicomdir).isFile())
        backup = CopyFileReplacing(Bytes(dicomdir), Bytes(place + QStringLiteral("DICOMDIR.old")));
    // The user's files keep their names; the alert says which of them a strict reader may refuse.
    CDicomDirWriteReport report;
    if (CDicomDir::CreateDICOMDIRFile(dir, true, &report))
        TellDicomdirWritten(
            dir, report, LoadLocaleText(QStringLiteral("The DICOMDIR was created successfully")),
            backup ? LoadLocaleText(QStringLiteral("The old DICOMDIR has been renamed to DICOMDIR.old."))
                   : QString());
    else
        Tell(NSAlertStyleWarning, LoadLocaleText(QStringLiteral("The DICOMDIR file could not be created")));
}

void AppDelegate::onMenuFileCreateZipFile(NSObject*)
{
    const std::optional<std::vector<CDicomSeries*>> chosen = chooseOpenSeries();
    if (!chosen) return;
    const std::vector<CDicomSeries*>& series = *chosen;
    // The folder is made after the choice, so a cancelled window leaves no temporary folder
    // behind.
    const NSString staging = NSUtilities::createTemporaryZipFolder();
    if (staging.isEmpty()) return;

    // The archive is a file set: its DICOMDIR names SER0001/FILE0001 and on, as DICOM allows.
    StagedSeriesJob job;
    job.seriesCount = series.size();
    // The callbacks count from 1 while the series and their files count from 0. For k = 2 and j =
    // 3, file index 2 of series[1] is written as FILE0003 in SER0002. They capture locals by
    // reference, so the job must not be used after this method returns.
    job.seriesFolder = [&](unsigned long k)
    {
        return staging + QLatin1Char('/') +
               QString::fromLatin1(FileSetPath::NumberedFolderID(k).GetString()) + QLatin1Char('/');
    };
    job.fileCount = [&](unsigned long k) { return series[k - 1]->GetDicomFileCount(); };
    job.writeFile = [&](unsigned long k, unsigned long j, const NSString& folder)
    {
        // The copy is owned here and freed after each file. A null copy counts as a failed write.
        std::unique_ptr<CDicomFile> copy(series[k - 1]->CreateTempFile((unsigned long)(j - 1), false));
        const CStringA target((Bytes(folder) + FileSetPath::NumberedFileID(j).GetString()).c_str());
        return copy && copy->WriteFile(target);
    };
    // The staged files are all dealt with before the zip step starts, because WriteStagedSeries is
    // evaluated as its argument.
    FinishZipOfStagedSeries(staging, WriteStagedSeries(job), [this](const NSString& path) { addPathToRemove(path); });
}
