#include "StagedSeriesWriting.h"

#include "NSApplication.h"
#include "NSFileManager.h"
#include "NSSavePanel.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"
#include "NSWriteSeries.h"
#include "ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

bool MakeOneFolder(const NSString& path)
{
    NSFileManager& fm = NSFileManager::defaultManager();
    fm.createDirectoryAtPath_withIntermediateDirectories(path, false);
    bool isDir = false;
    return fm.fileExistsAtPath(path, &isDir) && isDir;
}

NSString FirstFreeSeriesFolder(const NSString& parent)
{
    for (long m = 1;; ++m)
    {
        const NSString folder = parent + QStringLiteral("Series%1/").arg(m, 4, 10, QLatin1Char('0'));
        // A dangling link takes the name too: nothing is ever written through it.
        if (!QFileInfo(folder).exists() && !QFileInfo(folder.chopped(1)).isSymLink()) return folder;
    }
}

StagedSeriesResult WriteStagedSeries(const StagedSeriesJob& job)
{
    StagedSeriesResult result;
    NSWriteSeries progress;
    QWidget* window = progress.window();
    NSModalSession session = window ? NSApp->beginModalSessionForWindow(window) : nullptr;
    if (session) NSApp->runModalSession(session);
    progress.setSeriesMaxValue(job.seriesCount);
    progress.setSeriesPosition(0);
    for (unsigned long k = 1; k <= job.seriesCount; ++k)
    {
        if (progress.getCancel()) break;
        progress.setSeriesPosition(k);
        progress.setSeriesText(
            LoadLocaleText(QStringLiteral("Writing series %1 of %2...")).arg(k).arg(job.seriesCount));
        const NSString folder = job.seriesFolder ? job.seriesFolder(k) : NSString();
        if (folder.isEmpty())
        {
            result.stopped = true;
            break;
        }
        const unsigned long files = job.fileCount ? job.fileCount(k) : 0;
        if (!MakeOneFolder(folder))
        {
            result.failed += files;
            continue;
        }
        for (unsigned long j = 1; j <= files; ++j)
        {
            if (progress.getCancel()) break;
            progress.setFilePosition(j);
            progress.setFileText(
                LoadLocaleText(QStringLiteral("Writing file %1 of %2...")).arg(j).arg(files));
            if (session) NSApp->runModalSession(session);
            if (job.writeFile && job.writeFile(k, j, folder))
                ++result.written;
            else
                ++result.failed;
        }
    }
    result.canceled = progress.getCancel();
    if (session) NSApp->endModalSession(session);
    progress.close();
    return result;
}

void FinishZipOfStagedSeries(const NSString& staging, const StagedSeriesResult& result,
                             const std::function<void(const NSString&)>& removeAtQuit)
{
    if (result.canceled || result.stopped)
    {
        QDir(staging).removeRecursively();
        return;
    }
    NSUtilities::createDICOMDIRAtPath_inUpperLevel_useSubfolders(staging, false, true);
    // A zip that lacks files must not pass as complete.
    if (result.failed > 0)
        NSUtilities::showWarningMessage(
            LoadLocaleText(
                QStringLiteral("%1 of %2 files could not be written; the zip file will not hold them."))
                .arg(result.failed)
                .arg(result.failed + result.written));
    NSSavePanel panel = NSSavePanel::savePanel();
    panel.setNameFieldStringValue(QStringLiteral("Compressed.zip"));
    panel.setDirectoryURL(QUrl::fromLocalFile(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)));
    panel.setAllowedFileTypes({QStringLiteral("zip")});
    if (panel.runModal() != NSModalResponseOK || panel.URL().toLocalFile().isEmpty())
    {
        panel.orderOut();
        panel.close();
        QDir(staging).removeRecursively();
        return;
    }
    if (PackZipFolder(QFile::encodeName(staging).toStdString(), QFile::encodeName(panel.URL().toLocalFile()).toStdString()))
        NSUtilities::showInformationMessage(QStringLiteral("The zip file was created successfully"));
    else
        NSUtilities::showWarningMessage(QStringLiteral("The zip file could not be created"));
    if (removeAtQuit)
        removeAtQuit(staging);
    else
        QDir(staging).removeRecursively();
}
