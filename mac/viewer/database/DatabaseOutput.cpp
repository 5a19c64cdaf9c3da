/*
 * Takes lists of stored series and turns them into staged zip content, folder copies or store
 * jobs. The zip and the send look up file paths by the series' row key through GetSeriesFileNames,
 * while the folder copy walks the series folder on disk. Both zip and copy name patient folders
 * through PatientFolderName. Series and file positions count from 1 in the zip and the send, so
 * their lists are read at k - 1 and j - 1. The copy and send loops deliver pending events between
 * steps so that windows can repaint.
 */
#include "DatabaseOutput.h"

#include "CDicomFile.h"
#include "DatabaseImport.h"
#include "DicomNetLib.h"
#include "DicomNetSettings.h"
#include "FolderCopy.h"
#include "MCNetJob.h"
#include "MCStoreSCU.h"
#include "NSAlert.h"
#include "NSApplication.h"
#include "NSOpenPanel.h"
#include "NSSQLServer.h"
#include "NSSelectCStoreSCP.h"
#include "NSTransferSeries.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"
#include "StagedSeriesWriting.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QUrl>
#include <QWidget>
#include <algorithm>
#include <memory>

namespace
{
constexpr const char* kExplicitLittle = "1.2.840.10008.1.2.1";

NSString Text(const CStringA& bytes)
{
    return QFile::decodeName(QByteArray(bytes.GetString()));
}

std::string Bytes(const NSString& text)
{
    return QFile::encodeName(text).toStdString();
}

// "/data" becomes "/data/" and "/data/" stays. An empty text would become "/", the root folder, so
// callers turn an empty path away first.
NSString WithSlash(const NSString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

CStringA Trimmed(CStringA uid)
{
    // DICOM pads a UID of odd length with a NUL, so "1.2.3" followed by a NUL comes back as
    // "1.2.3". Trailing blanks go in the same loop, in any mix with NULs.
    while (!uid.IsEmpty() && (uid[uid.GetLength() - 1] == '\0' || uid[uid.GetLength() - 1] == ' '))
        uid = uid.Left(uid.GetLength() - 1);
    uid.Trim();
    return uid;
}

// Every file below the folder, '/'-separated and relative to it; links are not followed, so a copy
// never reaches outside the stored series.
std::vector<std::string> FilesBelow(const NSString& folder)
{
    std::vector<std::string> names;
    const QDir root(folder);
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext())
        names.push_back(Bytes(root.relativeFilePath(it.next())));
    // The iterator promises no order. Sorting by bytes gives the same copy order on each run, with
    // "File10" ahead of "File2".
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace

bool GetSeriesFileNames(std::vector<CStringA>& names, long long seriesKey)
{
    NSSQLServer server;
    // A failed open leaves names as it was passed in, so callers hand over an empty list.
    if (!server.Open(DNL_GetDBFile(), DNL_GetImageFolder())) return false;
    server.GetSeriesFileNames(seriesKey, names);
    server.Close();
    return !names.empty();
}

NSString PatientFolderName(const NSDBSeries& series)
{
    return GetPatientNameText(series.GetPatientName(), series.record.strCharacterSet);
}

// ---------------------------------------------------------------- zip file

void CreateZipOfDatabaseSeries(const std::vector<NSDBSeries>& series,
                               const std::function<void(const NSString&)>& removeAtQuit)
{
    if (series.empty()) return;
    const NSString staging = NSUtilities::createTemporaryZipFolder();
    if (staging.isEmpty()) return;

    // Shared by two of the lambdas below: fileCount fills it for series k and writeFile reads
    // entry j - 1, so fileCount must run first for the same series. The lambdas refer to locals of
    // this function, so the job must not outlive the call.
    std::vector<CStringA> files;
    StagedSeriesJob job;
    job.seriesCount = series.size();
    job.seriesFolder = [&](unsigned long k) -> NSString
    {
        const NSString name = PatientFolderName(series[k - 1]);
        const NSString patient = WithSlash(staging) + name + QLatin1Char('/');
        if (!MakeOneFolder(patient))
        {
            NSUtilities::showWarningMessage(
                LoadLocaleText(QStringLiteral("The folder for patient %1 could not be created")).arg(name));
            return NSString();
        }
        // Series of one patient share the patient folder, as do patients whose names come out
        // equal. A free numbered folder for each series keeps their equally named files apart.
        const NSString folder = FirstFreeSeriesFolder(patient);
        if (!MakeOneFolder(folder))
        {
            NSUtilities::showWarningMessage(
                LoadLocaleText(QStringLiteral("The folder %1 could not be created")).arg(folder));
            return NSString();
        }
        return folder;
    };
    job.fileCount = [&](unsigned long k)
    {
        // Without the clear, a failed open would leave the previous series' paths here and they
        // would be copied again as this series. With it the count is 0.
        files.clear();
        GetSeriesFileNames(files, series[k - 1].record.nSeriesPrKey);
        return (unsigned long)files.size();
    };
    job.writeFile = [&](unsigned long, unsigned long j, const NSString& folder)
    {
        // The number has at least four digits: file 7 becomes File0007.dcm and file 12345 becomes
        // File12345.dcm.
        return CopyFileReplacing(files[j - 1].GetString(),
                                 Bytes(folder + QStringLiteral("File%1.dcm").arg(j, 4, 10, QLatin1Char('0'))));
    };
    FinishZipOfStagedSeries(staging, WriteStagedSeries(job), removeAtQuit);
}

// ---------------------------------------------------------------- copy to a folder

void CopyDatabaseSeriesToFolder(const std::vector<NSDBSeries>& series, bool seriesWindowMessages)
{
    NSOpenPanel panel = NSUtilities::folderPanel(QStringLiteral("Select Destination Folder"), true);
    const NSModalResponse response = panel.runModal();
    panel.close();
    panel.orderOut();
    const NSString chosen = panel.URL().toLocalFile();
    if (response != NSModalResponseOK || chosen.isEmpty()) return;
    const NSString destination = WithSlash(chosen);

    unsigned long copiedSeries = 0, failedFiles = 0, allFiles = 0;
    for (const NSDBSeries& one : series)
    {
        const NSString name = PatientFolderName(one);
        const NSString patient = destination + name + QLatin1Char('/');
        if (!MakeOneFolder(patient))
        {
            NSUtilities::showWarningMessage(
                LoadLocaleText(QStringLiteral("The folder for patient %1 could not be created")).arg(name));
            return;
        }
        // The target is a new folder: nothing that lay there before is replaced.
        const NSString target = FirstFreeSeriesFolder(patient);
        // The content comes from the folder recorded for the series and not from its image rows,
        // so files without a row are copied too.
        const NSString source = Text(one.record.strSeriesPath);
        CopyToFolderJob copy;
        copy.source = Bytes(source);
        copy.destination = Bytes(target);
        copy.names = FilesBelow(source);
        allFiles += copy.names.size();
        if (!MakeOneFolder(target))
        {
            // Without a target folder all files of the series count as failed, and the loop goes
            // on with the next series.
            failedFiles += copy.names.size();
            continue;
        }
        const CopyToFolderReport report = CopyToFolder(copy);
        // With 12 names and 10 copied this adds 2 to the failures that the closing message sets
        // against allFiles.
        failedFiles += copy.names.size() - report.copied;
        if (report.result == CopyToFolderResult::Copied) ++copiedSeries;
        NSApp->sendPendingEvents();
    }
    if (failedFiles > 0)
    {
        NSUtilities::showWarningMessage(LoadLocaleText(QStringLiteral("%1 of %2 files could not be copied!"))
                                            .arg(failedFiles)
                                            .arg(allFiles));
        return;
    }
    NSUtilities::showInformationMessage(
        seriesWindowMessages && copiedSeries != 1
            ? LoadLocaleText(QStringLiteral("Series were copied successfully!"))
            : LoadLocaleText(QStringLiteral("The series was copied successfully!")));
}

// ---------------------------------------------------------------- send to a node

bool HaveDicomNodes()
{
    std::vector<_SERVERLIST> nodes;
    DNL_GetServerList(nodes);
    if (!nodes.empty()) return true;
    NSAlert alert;
    alert.setMessageText(QStringLiteral("There is no DICOM nodes"));
    alert.setInformativeText(QStringLiteral("Please configure the network clients/servers"));
    alert.addButtonWithTitle(QStringLiteral("OK"));
    alert.setAlertStyle(NSAlertStyleWarning);
    alert.runModal();
    return false;
}

std::vector<MCPresentationContext> StoreContextsFor(const std::vector<MCNetFile>& files)
{
    // The ultrasound multi-frame class also offers JPEG lossless, after JPEG baseline.
    std::vector<MCPresentationContext> contexts;
    MCStoreSCU::AddContexts(contexts, files, false, true);
    return contexts;
}

void SendDatabaseSeriesToCStore(const std::vector<NSDBSeries>& series)
{
    if (series.empty()) return;
    NSSelectCStoreSCP dialog;
    const NSModalResponse response = dialog.runModal();
    if (response == 0) return;
    // This index belongs to the list the dialog showed. The list is read again below, so the index
    // is checked against the new one before use.
    const NSInteger chosen = dialog.getSelectedSCP();
    dialog.close();
    if (QWidget* window = dialog.window()) window->hide();
    std::vector<_SERVERLIST> nodes;
    DNL_GetServerList(nodes);
    if (chosen < 0 || size_t(chosen) >= nodes.size()) return;
    const _SERVERLIST node = nodes[size_t(chosen)];

    NSTransferSeries window;
    window.showWindow();
    if (QWidget* shown = window.window()) shown->raise();
    window.setSeriesMaxValue(series.size());
    NSApp->sendPendingEvents();
    for (size_t k = 1; k <= series.size(); ++k)
    {
        window.setSeriesPosition(k);
        window.setSeriesText(
            LoadLocaleText(QStringLiteral("Sending series %1 from %2...")).arg(k).arg(series.size()));
        NSApp->sendPendingEvents();
        std::vector<CStringA> names;
        GetSeriesFileNames(names, series[k - 1].record.nSeriesPrKey);
        window.setFileMaxValue(names.size());
        window.setFilePosition(0);
        std::vector<MCNetFile> entries;
        for (size_t j = 1; j <= names.size(); ++j)
        {
            window.setFilePosition(j);
            window.setFileText(LoadLocaleText(QStringLiteral("Writing temporary file %1 from %2..."))
                                   .arg(j)
                                   .arg(names.size()));
            NSApp->sendPendingEvents();
            // The unique_ptr frees a file that does not read and is skipped. A readable one is
            // released into its entry as a plain pointer, which travels on with the job.
            auto file = std::make_unique<CDicomFile>();
            if (!file->ReadFileForSerialization(names[j - 1], true)) continue;
            MCNetFile entry;
            entry.m_strSOPClassUID = Trimmed(file->GetSOPClassUID());
            entry.m_strSOPInstanceUID = Trimmed(file->GetSOPInstanceUID());
            entry.m_strTransferSyntax = Trimmed(file->GetTransferSyntax());
            entry.m_pFile = file.release();
            entries.push_back(entry);
        }
        window.setFileMaxValue(1);
        window.setFilePosition(0);
        window.setFileText(QString());
        NSApp->sendPendingEvents();
        // Sending stops at the first series with nothing readable; the jobs added for earlier
        // series stay queued.
        if (entries.empty()) break;
        auto job = std::make_unique<MCNetJob>();
        job->m_nKind = MCNetJob::kStore;
        // The title and the host are fixed-size arrays that may be full without a closing NUL, so
        // the length is capped at the array's size.
        job->m_strPeerAETitle = CStringA(node.m_szAETitle, strnlen(node.m_szAETitle, sizeof node.m_szAETitle));
        job->m_strHost = CStringA(node.m_szHost, strnlen(node.m_szHost, sizeof node.m_szHost));
        job->m_nPort = node.m_nPort;
        job->m_bTLS = node.m_bTLS != 0;
        // The contexts are worked out from entries, so this has to come before the move on the
        // next line.
        job->m_vContexts = StoreContextsFor(entries);
        job->m_vFiles = std::move(entries);
        // The queue owns the job and its file objects from here on.
        DNL_AddNetJob(job.release());
    }
    // Reached after the last series or the early stop. The files are read and queued by now, which
    // does not mean that the node has received them.
    window.close();
}
